#!/usr/bin/env bash
# The device's hardware on a board under Xvfb: board/ctl, the home session of
# board/run (with a stand-in home program that starts one program and waits),
# the function keys, the radio's host sound (null output) and the display
# rule.
#
#   board_ctl.sh BUILD_DIR events      bad events and arguments, the battery's readings;
#                                      board/fb-png finds the build's board by itself
#   board_ctl.sh BUILD_DIR headphones  tunova ignores the socket; fm_radio mutes codec,
#                                      amplifier and its sound, and comes back
#   board_ctl.sh BUILD_DIR usb         the cable in starts usbwatch's connect script,
#                                      out its disconnect script
#   board_ctl.sh BUILD_DIR reset       RESET ends the updater on its last screen, the
#                                      home comes back; a stale pid is never killed
#   board_ctl.sh BUILD_DIR power_cut   cuts during tunova's saves leave a sealed file or
#                                      none, and the home starts again
#   board_ctl.sh BUILD_DIR keys        function keys reach board/ctl; the session ends
#                                      with the home
#   board_ctl.sh BUILD_DIR display     a display without a server, or one that goes:
#                                      status 1, SDL's or Xlib's error, never the terminal
set -euo pipefail
source "$(dirname "$0")/lib.sh"
scenario=${2:?usage: board_ctl.sh BUILD_DIR SCENARIO}
e2e_setup "$1" "board-ctl-$scenario"
CTL=$E2E_SRC/board/ctl
SESSION_PID=''

ctl() { VX31_BOARD=$E2E_BOARD VX31_BUILD=${FAKE_BUILD:-$E2E_BUILD} "$CTL" "$@"; }
hw() { head -c 32 "$E2E_BOARD$1" | tr -d '\0' | head -n 1; }
mixer_volume() { sed -n 's/^volume=//p' "$E2E_BOARD/board/mixer"; }

# A process that runs (not a zombie) with ARG in its command line.
running() {  # PID
  [ -e "/proc/$1" ] && [ "$(sed -E 's/^[0-9]+ \(.*\) (.).*/\1/' "/proc/$1/stat" 2> /dev/null)" != Z ]
}
# The radio's sound processes on this board: mplayer on a file of the board
# without -slave (the music player's engine has it).
radio_sounds() {
  pgrep -a -x mplayer 2> /dev/null | grep -F -- "$E2E_BOARD/" | grep -v -- ' -slave ' || true
}
no_radio_sound() { [ -z "$(radio_sounds)" ]; }
radio_sound_of() { radio_sounds | grep -qF -- "$1"; }

# --- The home session with a stand-in home: it starts the program named
# in board/fakehome.run on its first start only, logs when it is back, and
# ends when board/fakehome.quit appears.
fake_session() {
  FAKE_BUILD=$E2E_OUT/fakebuild
  mkdir -p "$FAKE_BUILD/board/home"
  ln -sf "$E2E_BUILD/board/vx31_keys" "$E2E_BUILD/board/vx31_power_cut" "$FAKE_BUILD/board/"
  cat > "$FAKE_BUILD/board/home/vx31_home" <<'HOME'
#!/usr/bin/env bash
log=$VX31_BOARD/board/fakehome.log
starts=$(grep -c '^start' "$log" 2> /dev/null || true)
echo "start $$ journal=${VX31_PAGE_JOURNAL:-} src=$VX31_SRC" >> "$log"
if [ "${starts:-0}" -eq 0 ] && [ -s "$VX31_BOARD/board/fakehome.run" ]; then
  mapfile -t program < "$VX31_BOARD/board/fakehome.run"
  status=0
  "$VX31_SRC/board/run" "${program[@]}" >> "$VX31_BOARD/board/fakehome.program.log" 2>&1 || status=$?
  echo "back $status" >> "$log"
fi
while [ ! -e "$VX31_BOARD/board/fakehome.quit" ]; do sleep 0.05; done
echo quit >> "$log"
HOME
  chmod +x "$FAKE_BUILD/board/home/vx31_home"
  printf '%s\n' "$@" > "$E2E_BOARD/board/fakehome.run"
  printf 'leak:libX11.so\n' > "$E2E_OUT/lsan.supp"
  LSAN_OPTIONS=suppressions=$E2E_OUT/lsan.supp:print_suppressions=0 \
    VX31_BOARD=$E2E_BOARD VX31_BUILD=$FAKE_BUILD SDL_AUDIODRIVER=dummy \
    "$E2E_SRC/board/run" >> "$E2E_OUT/session.log" 2>&1 &
  SESSION_PID=$!
  e2e_poll 10 grep -q '^start' "$E2E_BOARD/board/fakehome.log" 2> /dev/null \
    || e2e_fail "the home did not start: $(cat "$E2E_OUT/session.log")"
}
home_starts() { grep -c '^start' "$E2E_BOARD/board/fakehome.log" 2> /dev/null || true; }
has_starts() { [ "$(home_starts)" -ge "$1" ]; }
end_session() {
  touch "$E2E_BOARD/board/fakehome.quit"
  local status=0 i
  for i in $(seq 250); do kill -0 "$SESSION_PID" 2> /dev/null || break; sleep 0.02; done
  wait "$SESSION_PID" || status=$?
  SESSION_PID=''
  [ "$status" -eq 0 ] || e2e_fail "the session ended with status $status: $(cat "$E2E_OUT/session.log")"
  [ ! -e "$E2E_BOARD/board/home.pid" ] || e2e_fail "home.pid outlived the session"
}
# The window of a program started by the home (not by e2e_start).
wait_program_window() {  # PROGRAM
  local i w
  for i in $(seq 500); do
    w=$(xdotool search --onlyvisible --class "^$1\$" 2> /dev/null | head -n 1) || true
    if [ -n "$w" ]; then E2E_WIN=$w; return 0; fi
    sleep 0.02
  done
  e2e_fail "no window of $1: $(tail -n 20 "$E2E_BOARD/board/fakehome.program.log" 2> /dev/null)"
}
program_pid() { cat "$E2E_BOARD/board/program.pid" 2> /dev/null; }

events() {
  e2e_make_board
  local out status
  # Unknown events and bad arguments: a message, status 2, nothing changed.
  local before
  before=$(cat "$E2E_BOARD/proc/jz/battery" "$E2E_BOARD/proc/jz/hp_vx31" "$E2E_BOARD/proc/jz/tvout")
  for bad in "" "frobnicate" "headphones" "headphones sideways" "headphones in out" "battery 101" \
             "battery -5x" "battery 50%" "usb maybe" "tv" "nand-erase /dev/mtd0" "nand-erase mtd0;rm" \
             "reset now" "power-cut -1" "power-cut x"; do
    status=0
    # shellcheck disable=SC2086  # the words of each case
    out=$(ctl $bad 2>&1) || status=$?
    [ "$status" -eq 2 ] || e2e_fail "board/ctl $bad: status $status, expected 2 ($out)"
    [[ $out == board/ctl:* ]] || e2e_fail "board/ctl $bad: no message ($out)"
  done
  out=$(ctl frobnicate 2>&1) || true
  [[ $out == *'unknown event "frobnicate"'* ]] || e2e_fail "unknown event message: $out"
  [ "$(cat "$E2E_BOARD/proc/jz/battery" "$E2E_BOARD/proc/jz/hp_vx31" "$E2E_BOARD/proc/jz/tvout")" = "$before" ] \
    || e2e_fail "a refused event changed the board"
  grep -qx 'frobnicate -> refused' "$E2E_BOARD/board/ctl.log" || e2e_fail "refused events are not logged"

  # Cables: the kernel files as the programs read them (the leading number).
  ctl headphones out && [ "$(hw /proc/jz/hp_vx31)" = 0 ] || e2e_fail "headphones out"
  ctl headphones toggle && [ "$(hw /proc/jz/hp_vx31)" = 1 ] || e2e_fail "headphones toggle"
  ctl tv in && [ "$(hw /proc/jz/tvout)" = 1 ] || e2e_fail "tv in"
  ctl tv out && [ "$(hw /proc/jz/tvout)" = 0 ] || e2e_fail "tv out"

  # Battery: each percentage is a reading whose gauge shows its level
  # (mV = (reading & 0xFFFF) * 4 + 250; a negative reading is the charger).
  local p want r mv state
  for p in "0 0" "10 0" "17 0" "18 3" "30 3" "37 2" "50 2" "55 1" "70 1" "81 1" "82 5" "100 5"; do
    read -r p want <<< "$p"
    ctl battery "$p" || e2e_fail "battery $p"
    r=$(hw /proc/jz/battery)
    mv=$(( (r & 0xFFFF) * 4 + 250 ))
    if [ "$mv" -ge 4050 ]; then state=5; elif [ "$mv" -ge 3900 ]; then state=1; elif [ "$mv" -ge 3800 ]; then state=2
    elif [ "$mv" -ge 3700 ]; then state=3; else state=0; fi
    [ "$state" -eq "$want" ] || e2e_fail "battery $p %: reading $r ($mv mV) shows level $state, expected $want"
  done
  [ "$(hw /proc/jz/battery)" = 975 ] || e2e_fail "battery 100 %: reading $(hw /proc/jz/battery), expected 975 (4150 mV)"
  ctl battery charging
  r=$(hw /proc/jz/battery)
  [ "$r" -lt 0 ] && [ $((r & 0xFFFF)) -eq 975 ] || e2e_fail "charging: reading $r"
  ctl battery -10
  r=$(hw /proc/jz/battery)
  [ "$r" -lt 0 ] && [ $((r & 0xFFFF)) -eq "$(( (3600 + 550 * 90 / 100 - 250 + 3) / 4 ))" ] \
    || e2e_fail "battery -10 while charging: reading $r"
  ctl battery discharging
  [ "$(hw /proc/jz/battery)" -gt 0 ] || e2e_fail "discharging: reading $(hw /proc/jz/battery)"
  # The file is rewritten in place: a program keeps it open and rewinds it.
  local inode
  inode=$(stat -c %i "$E2E_BOARD/proc/jz/battery")
  ctl battery 5
  [ "$(stat -c %i "$E2E_BOARD/proc/jz/battery")" = "$inode" ] || e2e_fail "the battery file was replaced"
  [ "$(wc -l < "$E2E_BOARD/proc/jz/battery")" -eq 1 ] || e2e_fail "battery file: $(cat "$E2E_BOARD/proc/jz/battery")"

  # Without a running program, RESET has nothing to end; nand-erase needs
  # its tool.
  status=0
  out=$(ctl reset 2>&1) || status=$?
  [ "$status" -eq 1 ] && [[ $out == *"no program is running"* ]] || e2e_fail "reset without a program: $status $out"
  # The framebuffer's picture of the build's own board, named by nothing.
  mkdir -p "$E2E_OUT/otherbuild"
  ln -sfn "$E2E_BOARD" "$E2E_OUT/otherbuild/vboard"
  (unset VX31_BOARD; VX31_BUILD=$E2E_OUT/otherbuild "$E2E_SRC/board/fb-png" "$E2E_OUT/fb0.png") \
    || e2e_fail "board/fb-png without a board named"
  [ "$(identify -format %wx%h "$E2E_OUT/fb0.png")" = 480x272 ] || e2e_fail "fb-png made no 480x272 picture"
  if [ ! -e "$E2E_SRC/board/nand-erase" ]; then
    status=0
    out=$(ctl nand-erase mtd0 2>&1) || status=$?
    [ "$status" -eq 1 ] && [[ $out == *"nand-erase is missing"* ]] || e2e_fail "nand-erase without its tool: $status $out"
  fi
}

headphones() {
  e2e_make_board
  e2e_xvfb
  # tunova does not read the socket: the speaker plays on at its volume.
  e2e_start tunova "/mnt/sd/music/Evening Bells.ogg"
  e2e_wait_window
  e2e_poll 10 eval '[ -n "$(e2e_engines)" ]' || e2e_fail "tunova started no engine"
  # The volume it starts with reaches the mixer, then a key's step does.
  e2e_poll 5 grep -sq 'WRITE_VOLUME' "$E2E_BOARD/board/mixer.log" || e2e_fail "tunova set no volume"
  sleep 0.5
  local amp volume
  volume=$(mixer_volume)
  e2e_key Up
  e2e_poll 5 eval '[ "$(mixer_volume)" != "$volume" ]' || e2e_fail "the volume key did not reach the mixer"
  sleep 0.5
  amp=$(hw /proc/jz/amp) volume=$(mixer_volume)
  ctl headphones out
  sleep 1
  [ "$(hw /proc/jz/amp)" = "$amp" ] && [ "$(mixer_volume)" = "$volume" ] \
    || e2e_fail "tunova changed amplifier or mixer for the headphones: amp $(hw /proc/jz/amp), volume $(mixer_volume)"
  [ -n "$(e2e_engines)" ] || e2e_fail "the music stopped with the headphones"
  # A program started alone journals nothing.
  [ ! -e "$E2E_BOARD/board/pagecache" ] || e2e_fail "a plain run journals its saves"
  # RESET: the player killed at once, its engine with it.
  ctl reset
  e2e_wait_exit 5 || true
  e2e_wait_no_engine 5
  ctl headphones in

  # fm_radio plays a station (found by a search first) through the host's
  # sound; pulling the headphones mutes codec, amplifier and sound.
  e2e_start fm_radio
  e2e_wait_window
  sleep 0.3
  e2e_radio_start_search
  # A loaded machine (a sanitizer build among many runs) stretches the
  # 211 paced probes.
  e2e_poll 60 grep -q '^PROBE 1080' "$E2E_BOARD/board/tuner.log" || e2e_fail "the search did not end"
  sleep 1.6
  no_radio_sound || e2e_fail "a search made sound: $(radio_sounds)"
  e2e_key Up Up Control_L
  e2e_poll 5 radio_sound_of "$E2E_BOARD/board/radio/875.wav" || e2e_fail "87.5 MHz does not sound: $(radio_sounds)"
  radio_sounds | grep -q -- '-volume 60 ' || e2e_fail "not at the codec level 60: $(radio_sounds)"
  [ "$(hw /proc/jz/amp)" = 1 ] || e2e_fail "the amplifier is off while the radio plays"
  ctl headphones out
  e2e_poll 5 eval '[ "$(mixer_volume)" = 0 ]' || e2e_fail "mixer at $(mixer_volume) without headphones"
  [ "$(hw /proc/jz/amp)" = 0 ] || e2e_fail "the amplifier is on without headphones"
  e2e_poll 5 no_radio_sound || e2e_fail "the radio sounds without headphones: $(radio_sounds)"
  ctl headphones in
  e2e_poll 5 eval '[ "$(mixer_volume)" = 15420 ]' || e2e_fail "mixer at $(mixer_volume) with the headphones back, expected 60 on both channels"
  [ "$(hw /proc/jz/amp)" = 1 ] || e2e_fail "the amplifier stayed off"
  e2e_poll 5 radio_sound_of 875.wav || e2e_fail "the radio does not sound again"
  # The next station has a sound of its own.
  e2e_key Right
  e2e_poll 5 radio_sound_of "$E2E_BOARD/board/radio/901.wav" || e2e_fail "90.1 MHz does not sound: $(radio_sounds)"
  [ "$(radio_sounds | wc -l)" -eq 1 ] || e2e_fail "more than one sound: $(radio_sounds)"
  # Killed at once, the radio takes its sound along.
  ctl reset
  e2e_wait_exit 5 || true
  e2e_poll 5 no_radio_sound || e2e_fail "the sound outlived fm_radio: $(radio_sounds)"
}

usb() {
  e2e_make_board
  local cable=$E2E_BOARD/board/cable.log
  ctl usb in
  [ -e "$E2E_BOARD/dev/udc_cable" ] || e2e_fail "no cable node"
  e2e_poll 5 grep -sqx udc_connect "$cable" || e2e_fail "usbwatch did not run the connect script"
  local watcher
  watcher=$(cat "$E2E_BOARD/board/usbwatch.pid")
  running "$watcher" || e2e_fail "usbwatch does not watch the cable"
  # A second plug-in while it watches starts no second watcher.
  ctl usb in
  [ "$(cat "$E2E_BOARD/board/usbwatch.pid")" = "$watcher" ] || e2e_fail "a second usbwatch was started"
  sleep 3
  grep -q udc_disconnect "$cable" 2> /dev/null && e2e_fail "disconnected while the cable is in"
  ctl usb out
  [ ! -e "$E2E_BOARD/dev/udc_cable" ] || e2e_fail "the cable node stayed"
  e2e_poll 5 grep -qx udc_disconnect "$cable" || e2e_fail "usbwatch did not run the disconnect script"
  e2e_poll 3 eval '! running "$watcher"' || e2e_fail "usbwatch did not end"
  grep -q 'go out udc mode!' "$E2E_BOARD/board/usbwatch.log" || e2e_fail "usbwatch's output: $(cat "$E2E_BOARD/board/usbwatch.log")"
  [ "$(tr '\n' ' ' < "$cable")" = "udc_connect udc_disconnect " ] || e2e_fail "cable log: $(cat "$cable")"
}

reset() {
  e2e_make_board
  e2e_xvfb
  # The updater's last screen: every image written, no key read any more.
  e2e_updater_images 4096
  fake_session updater
  wait_program_window updater
  sleep 0.5
  e2e_key Control_L
  e2e_poll 20 grep -q -- "---- write cfgfs ---" "$E2E_BOARD/board/fakehome.program.log" || e2e_fail "the update did not end"
  sleep 1
  e2e_shot "$E2E_OUT/last-screen.png"
  local pid
  pid=$(program_pid)
  running "$pid" || e2e_fail "the updater is not running on its last screen"
  ctl reset
  running "$pid" && e2e_fail "the updater still runs after RESET"
  e2e_poll 2 grep -qx 'back 137' "$E2E_BOARD/board/fakehome.log" || e2e_fail "the home did not come back: $(cat "$E2E_BOARD/board/fakehome.log")"
  [ ! -e "$E2E_BOARD/board/program.pid" ] || e2e_fail "program.pid left behind"
  [ "$(home_starts)" -eq 1 ] || e2e_fail "RESET restarted the home"

  # A pid file naming a process of another board, or none, is left alone.
  sleep 30 & local stranger=$!
  echo "$stranger" > "$E2E_BOARD/board/program.pid"
  local status=0
  ctl reset 2> /dev/null || status=$?
  kill -0 "$stranger" 2> /dev/null || e2e_fail "RESET killed a process that is not the board's"
  kill "$stranger"
  [ "$status" -eq 1 ] || e2e_fail "RESET of a stranger: status $status"
  end_session
}

# Whether ap_attr.ini is absent (the defaults) or a whole sealed record.
attr_sealed_or_absent() {
  local file=$E2E_BOARD/usr/etc/ap/ap_attr.ini
  [ -e "$file" ] || return 0
  python3 - "$file" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
crc = 0
for b in data:
    crc ^= b
    for _ in range(8):
        crc = (crc >> 1) ^ (0xEDB88320 if crc & 1 else 0)
sys.exit(0 if len(data) == 24 and crc == 0 else "%d bytes, checksum %s" % (len(data), "bad" if crc else "good"))
PY
}

power_cut() {
  e2e_make_board
  e2e_xvfb
  fake_session tunova "/mnt/sd/music/Evening Bells.ogg"
  grep -q '^start .* journal=1 ' "$E2E_BOARD/board/fakehome.log" || e2e_fail "the home session does not journal"
  local seed starts=1 pid
  for seed in 0 7 12345; do
    wait_program_window tunova
    pid=$(program_pid)
    # Volume steps, each saved; the cut lands among them.
    e2e_key Up Down Up
    xdotool key --window "$E2E_WIN" Up 2> /dev/null || true
    [ -s "$E2E_BOARD/board/pagecache/journal" ] || e2e_fail "the saves are not journaled"
    ctl power-cut "$seed" || e2e_fail "power-cut $seed failed"
    running "$pid" && e2e_fail "tunova survived the power cut"
    [ ! -e "$E2E_BOARD/board/pagecache" ] || e2e_fail "the journal outlived the cut"
    attr_sealed_or_absent || e2e_fail "after the cut with seed $seed: ap_attr.ini is torn"
    starts=$((starts + 1))
    e2e_poll 10 has_starts "$starts" || e2e_fail "the home did not start again after the cut"
    e2e_poll 5 e2e_no_engine || e2e_fail "the engine outlived the cut"
    # The next round plays again, from a home started by hand.
    [ "$seed" = 12345 ] && break
    VX31_BOARD=$E2E_BOARD VX31_BUILD=$FAKE_BUILD SDL_AUDIODRIVER=dummy VX31_PAGE_JOURNAL=1 \
      "$E2E_SRC/board/run" tunova "/mnt/sd/music/Evening Bells.ogg" >> "$E2E_OUT/tunova.log" 2>&1 &
  done
  grep -c '^power-cut' "$E2E_BOARD/board/ctl.log" | grep -qx 3 || e2e_fail "the cuts are not logged"
  end_session
}

keys() {
  e2e_make_board
  e2e_xvfb
  fake_session calc
  wait_program_window calc
  local home_pid
  home_pid=$(cat "$E2E_BOARD/board/home.pid")
  running "$home_pid" || e2e_fail "home.pid names no running home"
  # One session a board.
  local status=0
  VX31_BOARD=$E2E_BOARD VX31_BUILD=$FAKE_BUILD "$E2E_SRC/board/run" > "$E2E_OUT/second.log" 2>&1 || status=$?
  [ "$status" -eq 2 ] && grep -q 'already runs' "$E2E_OUT/second.log" || e2e_fail "a second session: status $status"
  # The keys reach board/ctl while a program has the window.
  xdotool key F1
  e2e_poll 5 eval '[ "$(hw /proc/jz/hp_vx31)" = 0 ]' || e2e_fail "F1 did not pull the headphones"
  xdotool key F1 F3 F6 F2
  e2e_poll 5 test -e "$E2E_BOARD/dev/udc_cable" || e2e_fail "F2 did not plug the cable"
  [ "$(hw /proc/jz/hp_vx31)" = 1 ] && [ "$(hw /proc/jz/tvout)" = 1 ] && [ "$(hw /proc/jz/battery)" -lt 0 ] \
    || e2e_fail "F1 F3 F6: hp $(hw /proc/jz/hp_vx31) tv $(hw /proc/jz/tvout) battery $(hw /proc/jz/battery)"
  xdotool key F2
  ctl battery 50
  xdotool key F5
  e2e_poll 5 grep -qx 'battery +10' "$E2E_BOARD/board/ctl.log" || e2e_fail "F5 did not raise the battery"
  [ "$(hw /proc/jz/battery)" -eq "$(( -2147483648 + (3600 + 550 * 60 / 100 - 250 + 3) / 4 ))" ] \
    || e2e_fail "F5 from 50 % while charging: $(hw /proc/jz/battery)"
  # The program did not see the keys: calc still runs; F9 resets it.
  local pid
  pid=$(program_pid)
  running "$pid" || e2e_fail "calc ended under the function keys"
  xdotool key F9
  e2e_poll 5 eval '! running "$pid"' || e2e_fail "F9 did not reset calc"
  e2e_poll 2 grep -qx 'back 137' "$E2E_BOARD/board/fakehome.log" || e2e_fail "the home did not come back"
  local keys_pid
  keys_pid=$(pgrep -P "$SESSION_PID" -x vx31_keys | head -n 1) || true
  [ -n "$keys_pid" ] || e2e_fail "the session runs no key helper"
  end_session
  e2e_poll 2 eval '! running "$keys_pid"' || e2e_fail "the key helper outlived the session"
  grep -q 'F12  power cut' "$E2E_OUT/session.log" || e2e_fail "the session printed no key legend"

  # A session ended from outside takes the home's program along.
  rm -f "$E2E_BOARD/board/fakehome.quit" "$E2E_BOARD/board/fakehome.log"
  fake_session calc
  wait_program_window calc
  pid=$(program_pid)
  kill -TERM "$SESSION_PID"
  wait "$SESSION_PID" 2> /dev/null || true
  SESSION_PID=''
  e2e_poll 5 eval '! running "$pid"' || e2e_fail "calc outlived its session"
  [ ! -e "$E2E_BOARD/board/home.pid" ] || e2e_fail "home.pid outlived the session"
}

display() {
  e2e_make_board
  # A display number that no server of the machine has.
  local n=$((50000 + $$ % 10000)) status prog
  for prog in tunova calc updater recorder; do
    status=0
    DISPLAY=:$n VX31_BOARD=$E2E_BOARD VX31_BUILD=$E2E_BUILD SDL_AUDIODRIVER=dummy \
      timeout 20 "$E2E_SRC/board/run" "$prog" "/mnt/sd/music/Evening Bells.ogg" \
      > "$E2E_OUT/$prog.out" 2> "$E2E_OUT/$prog.err" || status=$?
    [ "$status" -eq 1 ] || e2e_fail "$prog without an X server: status $status"
    grep -q 'SDL: No available video device' "$E2E_OUT/$prog.err" || e2e_fail "$prog: no SDL error: $(cat "$E2E_OUT/$prog.err")"
    ! grep -q $'\e' "$E2E_OUT/$prog.out" || e2e_fail "$prog drew into the terminal"
  done
  # A server that goes away under a running program: status 1, no terminal.
  e2e_xvfb
  e2e_start calc
  e2e_wait_window
  kill "$E2E_XVFB_PID"
  wait "$E2E_XVFB_PID" 2> /dev/null || true
  E2E_XVFB_PID=''
  status=0
  e2e_wait_exit 10 || status=$?
  [ "$status" -eq 1 ] || e2e_fail "calc after its X server went: status $status"
  ! grep -q $'\e' "$E2E_OUT/calc.log" || e2e_fail "calc drew into the terminal after its X server went"
  status=0
  unset DISPLAY
  # Without a display: the dummy driver, a program that runs.
  DISPLAY= VX31_BOARD=$E2E_BOARD VX31_BUILD=$E2E_BUILD timeout 2 "$E2E_SRC/board/run" calc \
    > "$E2E_OUT/calc-dummy.out" 2>&1 || status=$?
  [ "$status" -eq 124 ] || e2e_fail "calc without a display ended with $status: $(cat "$E2E_OUT/calc-dummy.out")"
  ! grep -q $'\e' "$E2E_OUT/calc-dummy.out" || e2e_fail "calc without a display drew into the terminal"
}

cleanup_session() {
  [ -z "$SESSION_PID" ] || { touch "$E2E_BOARD/board/fakehome.quit"; kill "$SESSION_PID" 2> /dev/null; wait "$SESSION_PID" 2> /dev/null; }
  [ ! -s "$E2E_BOARD/board/usbwatch.pid" ] || kill -9 "$(cat "$E2E_BOARD/board/usbwatch.pid")" 2> /dev/null
  local pid
  for pid in $(radio_sounds | cut -d ' ' -f 1); do kill -9 "$pid" 2> /dev/null; done
  e2e_cleanup
}
trap 'set +e; cleanup_session' EXIT

"$scenario"
echo "board ctl $scenario: passed"
