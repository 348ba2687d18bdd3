#!/usr/bin/env bash
# The board's home under Xvfb: it starts every program of the suite through
# board/run and is back when the program ends; a track chosen in its file
# browser plays in the music player, and a folder of ten thousand files
# turns its pages at once; a language and a background chosen on its
# settings page are those of the next program's screen; a program missing from the
# board gives a message and the home goes on, and its gauge follows the
# battery; in the home session of
# board/run, RESET from board/ctl on the updater's last screen brings the
# home back, and a power cut after a save keeps the new pair. The screenshots of the home,
# its browser and its settings page are kept as e2e/home*.png.
#
#   home.sh BUILD_DIR programs|browser|language|missing|reset|power_cut
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "home-$2"

HOME_BIN=$E2E_BUILD/board/home/vx31_home
[ -x "$HOME_BIN" ] || e2e_fail "no home in $E2E_BUILD"
BAR=480x30+0+0
FOCUS=0

# The home on the board, as the board's supervisor starts it.
start_home() {  # [VX31_BUILD]
  E2E_PROG=vx31_home
  printf 'leak:libX11.so\n' > "$E2E_OUT/lsan.supp"
  LSAN_OPTIONS=suppressions=$E2E_OUT/lsan.supp:print_suppressions=0 \
    VX31_BOARD=$E2E_BOARD VX31_BUILD=${1:-$E2E_BUILD} VX31_SRC=$E2E_SRC SDL_AUDIODRIVER=dummy \
    "$HOME_BIN" >> "$E2E_OUT/vx31_home.log" 2>&1 &
  E2E_PID=$!
  HOME_PID=$E2E_PID
  e2e_wait_window
  HOME_WIN=$E2E_WIN
  e2e_steady_shot "$E2E_OUT/grid.png"
}

# The launcher's file and its checksum file match.
pair_checks() {
  python3 - "$E2E_BOARD/usr/etc/dmenu/dmenu.ini" "$E2E_BOARD/usr/etc/dmenu/crc_tmp.ini" <<'PY'
import sys
try:
    data = open(sys.argv[1], "rb").read() + open(sys.argv[2], "rb").read()
except OSError:
    sys.exit(1)
crc = 0
for b in data:
    crc ^= b
    for _ in range(8):
        crc = (crc >> 1) ^ (0xEDB88320 if crc & 1 else 0)
sys.exit(0 if crc == 0 and len(data) > 4 else 1)
PY
}

ctl() { VX31_BOARD=$E2E_BOARD VX31_BUILD=$E2E_BUILD "$E2E_SRC/board/ctl" "$@" >> "$E2E_OUT/ctl.log" 2>&1 || e2e_fail "board/ctl $* failed"; }

home_alive() { kill -0 "$HOME_PID" 2> /dev/null || e2e_fail "the home ended"; }

# The processes of PROGRAM that run on this board (their folder is under it).
board_procs() {  # PROGRAM
  local p
  for p in $(pgrep -x "$1" 2> /dev/null); do
    case $(readlink "/proc/$p/cwd" 2> /dev/null) in "$E2E_BOARD"/*) echo "$p" ;; esac
  done
}
no_procs() { [ -z "$(board_procs "$1")" ]; }
has_procs() { [ -n "$(board_procs "$1")" ]; }
no_window() { [ -z "$(xdotool search --onlyvisible --class "^$1\$" 2> /dev/null)" ]; }

wait_window_of() {  # CLASS
  local i w
  # board/run brings the board's programs up to date with the build first.
  for i in $(seq 1500); do
    w=$(xdotool search --onlyvisible --class "^$1\$" 2> /dev/null | head -n 1) || true
    if [ -n "$w" ]; then
      E2E_WIN=$w
      sleep 0.6
      return 0
    fi
    home_alive
    sleep 0.02
  done
  e2e_fail "the home did not start $1"
}

shows_power() {
  e2e_shot "$E2E_OUT/power.png"
  [ "$(e2e_region_diff "$E2E_SRC/apps/pwrshow/bootpic.png" "$E2E_OUT/power.png" 480x272+0+0)" -eq 0 ]
}

bar_is() {  # REFERENCE_SHOT
  e2e_shot "$E2E_OUT/now.png"
  [ "$(e2e_region_diff "$1" "$E2E_OUT/now.png" "$BAR")" -eq 0 ]
}

bar_differs() { ! bar_is "$1"; }

gauge_changed() {  # REFERENCE_SHOT
  e2e_shot "$E2E_OUT/now.png"
  [ "$(e2e_region_diff "$1" "$E2E_OUT/now.png" 32x22+440+4)" -gt 0 ]
}

# The program has ended and the home has drawn itself again. KEYS, given,
# are pressed again should the program still run after a while: a slow
# start under a loaded machine may have let the first ones go unread.
home_back() {  # PROGRAM [KEYS...]
  local prog=$1
  shift
  if [ $# -gt 0 ] && ! e2e_poll 8 no_procs "$prog"; then
    echo "home: $prog still runs, its keys again"
    e2e_key "$@"
  fi
  e2e_poll 15 no_procs "$prog" || e2e_fail "$prog still runs"
  e2e_poll 5 no_window "$prog" || e2e_fail "the window of $prog stays"
  E2E_WIN=$HOME_WIN
  e2e_poll 10 bar_is "$E2E_OUT/grid.png" || e2e_fail "the home did not come back after $prog"
  home_alive
}

# Moves the grid's focus to PLACE (0 music ... 15 help).
focus_on() {  # PLACE
  E2E_WIN=$HOME_WIN
  while [ "$FOCUS" -lt "$1" ]; do e2e_key Right; FOCUS=$((FOCUS + 1)); done
  while [ "$FOCUS" -gt "$1" ]; do e2e_key Left; FOCUS=$((FOCUS - 1)); done
}

# ... and presses A there.
choose() {  # PLACE
  focus_on "$1"
  e2e_key Control_L
}

programs() {
  e2e_make_board
  e2e_xvfb 480x800x24
  start_home
  e2e_shot_window "$E2E_OUT/home.png"
  # place, window class, leave keys
  local rows=(
    "0 tunova Alt_L"
    "1 tunova_set Alt_L"
    "2 fm_radio Alt_L"
    "3 fm_settings Alt_L"
    "4 vidset Alt_L"
    "5 recorder Alt_L"
    "6 tesli_demo Alt_L"
    "7 calc Escape"
    "8 watcher Escape"
    "9 watcher_countdown Escape"
    "12 updater Control_L"
  )
  local row place prog keys
  for row in "${rows[@]}"; do
    read -r place prog keys <<< "$row"
    choose "$place"
    wait_window_of "$prog"
    e2e_shot "$E2E_OUT/$prog.png"
    # shellcheck disable=SC2086
    e2e_key $keys
    # shellcheck disable=SC2086
    home_back "$prog" $keys
    echo "home: $prog started and left"
  done

  # The power picture draws into the framebuffer only: the home shows it.
  choose 10
  e2e_poll 10 shows_power || e2e_fail "no power picture after pwrshow"
  no_procs pwrshow || e2e_fail "pwrshow still runs"
  e2e_key Alt_L
  e2e_poll 5 bar_is "$E2E_OUT/grid.png" || e2e_fail "the picture stays after Alt"
  echo "home: pwrshow's picture shown"

  # The cable watcher has no screen: it runs behind the home until its
  # place is chosen again.
  choose 11
  e2e_poll 10 has_procs usbwatch || e2e_fail "usbwatch did not start"
  sleep 0.3
  e2e_shot "$E2E_OUT/usb-running.png"
  e2e_expect_changed "the running mark" "$E2E_OUT/grid.png" "$E2E_OUT/usb-running.png" "$BAR"
  # It is the board's watcher: the cable coming in starts no second one.
  [ "$(cat "$E2E_BOARD/board/usbwatch.pid")" = "$(board_procs usbwatch)" ] \
    || e2e_fail "board/usbwatch.pid does not name the home's usbwatch"
  ctl usb in
  sleep 0.5
  [ "$(board_procs usbwatch | wc -l)" -eq 1 ] || e2e_fail "a second usbwatch runs: $(board_procs usbwatch)"
  ctl usb out
  E2E_WIN=$HOME_WIN
  e2e_key Control_L
  e2e_poll 10 no_procs usbwatch || e2e_fail "usbwatch still runs after its place was chosen again"
  e2e_poll 5 bar_is "$E2E_OUT/grid.png" || e2e_fail "the running mark stays"
  [ ! -e "$E2E_BOARD/board/usbwatch.pid" ] || e2e_fail "board/usbwatch.pid stays after usbwatch ended"
  # Ended from outside, it is no longer marked, without a key.
  e2e_key Control_L
  e2e_poll 10 has_procs usbwatch || e2e_fail "usbwatch did not start again"
  e2e_poll 5 bar_differs "$E2E_OUT/grid.png" || e2e_fail "no running mark the second time"
  kill -TERM $(board_procs usbwatch)
  e2e_poll 5 bar_is "$E2E_OUT/grid.png" || e2e_fail "the running mark stays after usbwatch ended by itself"
  # One that board/ctl started when the cable came in is not started twice.
  ctl usb in
  e2e_poll 10 has_procs usbwatch || e2e_fail "board/ctl usb in started no usbwatch"
  E2E_WIN=$HOME_WIN
  e2e_key Control_L
  sleep 0.5
  e2e_shot "$E2E_OUT/usb-already.png"
  e2e_expect_changed "the message" "$E2E_OUT/grid.png" "$E2E_OUT/usb-already.png" 360x100+60+86
  [ "$(board_procs usbwatch | wc -l)" -eq 1 ] || e2e_fail "a second usbwatch runs: $(board_procs usbwatch)"
  e2e_key Alt_L
  kill -TERM $(board_procs usbwatch)
  ctl usb out
  echo "home: usbwatch ran in the background and ended"

  # The key legend, from its place and from Tab.
  choose 15
  sleep 0.3
  e2e_shot "$E2E_OUT/help.png"
  e2e_expect_changed "the key legend" "$E2E_OUT/grid.png" "$E2E_OUT/help.png" 480x200+0+40
  e2e_key Alt_L
  e2e_poll 5 bar_is "$E2E_OUT/grid.png" || e2e_fail "the key legend stays after Alt"
  e2e_key Tab
  sleep 0.3
  e2e_shot "$E2E_OUT/help-tab.png"
  e2e_expect_same "the key legend from Tab" "$E2E_OUT/help.png" "$E2E_OUT/help-tab.png" 480x272+0+0
  e2e_key Alt_L

  # SDL turns SIGTERM into a quit: the home frees all it holds and ends.
  kill -TERM "$HOME_PID"
  E2E_PID=$HOME_PID
  e2e_expect_clean_exit "the home"
  cp "$E2E_OUT/home.png" "$E2E_BUILD/e2e/home.png"
  echo "home programs: passed"
}

# The engine's command line names the track as one argument (pgrep joins
# them with spaces, so the name's own spaces stay as they are).
has_engine_on() { e2e_engines | grep -qF -- "$E2E_BOARD$1 "; }

browser() {
  e2e_make_board
  e2e_xvfb
  # A track whose name a shell would take apart, alone in its folder, which
  # sorts first on the card.
  local name="it's \"one\" -x \$(true).wav"
  mkdir -p "$E2E_BOARD/mnt/sd/a-tracks"
  sox -n -r 22050 -c 2 "$E2E_BOARD/mnt/sd/a-tracks/$name" synth 20 sine 440 vol 0.3
  # Ten thousand files in a folder that sorts last on the card.
  mkdir -p "$E2E_BOARD/mnt/sd/zz-big"
  (cd "$E2E_BOARD/mnt/sd/zz-big" && printf 'file%05d.mp3\0' $(seq 0 9999) | xargs -0 touch)
  start_home
  choose 13
  e2e_key Control_L  # the card
  sleep 0.3
  e2e_key Down
  e2e_key Control_L  # music
  sleep 0.4
  e2e_shot_window "$E2E_OUT/home_files.png"
  e2e_key Alt_L Up Control_L Control_L  # back up, then a-tracks and its track
  wait_window_of tunova
  e2e_wait_spawns 1 10
  e2e_poll 5 has_engine_on "/mnt/sd/a-tracks/$name" || e2e_fail "no engine on the chosen track: $(e2e_engines)"
  e2e_key Alt_L
  e2e_poll 15 no_procs tunova || e2e_fail "tunova still runs"
  e2e_wait_no_engine 10
  E2E_WIN=$HOME_WIN
  sleep 0.5
  e2e_shot "$E2E_OUT/after.png"
  home_alive
  # The browser is back on the same folder.
  e2e_key Alt_L Down Control_L
  sleep 0.4
  e2e_shot "$E2E_OUT/music-again.png"
  e2e_expect_same "the music folder" "$E2E_OUT/home_files.png" "$E2E_OUT/music-again.png" 480x272+0+0

  # The big folder opens and turns its pages at once.
  e2e_key Alt_L Down Control_L
  sleep 1
  e2e_shot "$E2E_OUT/big-1.png"
  e2e_key Right Right Right
  sleep 0.5
  e2e_shot "$E2E_OUT/big-4.png"
  home_alive
  e2e_expect_changed "the rows of page 4" "$E2E_OUT/big-1.png" "$E2E_OUT/big-4.png" 440x208+40+34
  e2e_expect_changed "the page number" "$E2E_OUT/big-1.png" "$E2E_OUT/big-4.png" 120x22+0+250
  e2e_key Left Left Left
  sleep 0.5
  e2e_shot "$E2E_OUT/big-back.png"
  e2e_expect_same "page 1 again" "$E2E_OUT/big-1.png" "$E2E_OUT/big-back.png" 480x272+0+0
  cp "$E2E_OUT/home_files.png" "$E2E_BUILD/e2e/home_files.png"
  echo "home browser: passed"
}

language() {
  e2e_make_board
  e2e_xvfb
  start_home
  choose 1
  wait_window_of tunova_set
  e2e_shot "$E2E_OUT/english.png"
  e2e_key Alt_L
  home_back tunova_set

  choose 14  # settings: the language one step on, English to Japanese
  sleep 0.3
  e2e_shot_window "$E2E_OUT/home_settings.png"
  e2e_key Right
  sleep 0.3
  e2e_shot "$E2E_OUT/settings-japanese.png"
  e2e_expect_changed "the page in the language chosen" "$E2E_OUT/home_settings.png" "$E2E_OUT/settings-japanese.png" \
    200x30+0+0
  e2e_key Alt_L
  e2e_poll 5 grep -q '^Theme = "zova_jap"$' "$E2E_BOARD/usr/etc/dmenu/dmenu.ini" || e2e_fail "no Japanese theme saved"
  pair_checks || e2e_fail "the saved pair does not check"
  e2e_steady_shot "$E2E_OUT/grid.png"  # the home speaks Japanese now
  choose 1
  wait_window_of tunova_set
  e2e_shot "$E2E_OUT/japanese.png"
  e2e_expect_changed "the title in the new language" "$E2E_OUT/english.png" "$E2E_OUT/japanese.png" 160x22+0+0
  e2e_expect_same "the battery" "$E2E_OUT/english.png" "$E2E_OUT/japanese.png" 40x22+440+0
  e2e_key Alt_L
  home_back tunova_set

  # The background picture: the next of the wallpapers, one the home put
  # beside the board's own.
  [ -f "$E2E_BOARD/usr/local/dmenu/wallpapers/vx31_dawn.png" ] || e2e_fail "the home's wallpapers are not on the board"
  choose 14
  sleep 0.3
  e2e_key Down Down Down Down Down Right Alt_L
  e2e_poll 5 grep -q '^Background = "/usr/local/dmenu/wallpapers/vx31_dawn.png"$' \
    "$E2E_BOARD/usr/etc/dmenu/dmenu.ini" || e2e_fail "no new background saved"
  e2e_steady_shot "$E2E_OUT/grid.png"
  choose 1
  wait_window_of tunova_set
  e2e_shot "$E2E_OUT/dawn.png"
  e2e_expect_changed "the background" "$E2E_OUT/japanese.png" "$E2E_OUT/dawn.png" 480x100+0+160
  e2e_key Alt_L
  home_back tunova_set
  cp "$E2E_OUT/home_settings.png" "$E2E_BUILD/e2e/home_settings.png"
  echo "home language: passed"
}

missing() {
  e2e_make_board
  e2e_xvfb
  # A build without the calculator: the runner finds it neither on the
  # board nor in the build.
  rm "$E2E_BOARD/usr/local/apps/calc/calc"
  mkdir -p "$E2E_OUT/empty-build"
  start_home "$E2E_OUT/empty-build"
  focus_on 7
  sleep 0.3
  e2e_shot "$E2E_OUT/before.png"
  e2e_key Control_L
  sleep 1
  e2e_shot "$E2E_OUT/message.png"
  home_alive
  e2e_expect_changed "the message" "$E2E_OUT/before.png" "$E2E_OUT/message.png" 360x100+60+86
  grep -q 'calc is not installed' "$E2E_OUT/vx31_home.log" || e2e_fail "the runner did not report calc as missing"
  e2e_key Alt_L
  sleep 0.3
  e2e_shot "$E2E_OUT/closed.png"
  e2e_expect_same "the grid after the message" "$E2E_OUT/before.png" "$E2E_OUT/closed.png" 480x272+0+0
  # A damaged launcher file: the home and the next program take the defaults.
  printf 'x' >> "$E2E_BOARD/usr/etc/dmenu/dmenu.ini"
  choose 1
  wait_window_of tunova_set
  e2e_key Alt_L
  e2e_poll 15 no_procs tunova_set || e2e_fail "tunova_set still runs"
  home_alive
  # Back home, the file read anew: the defaults' language (Chinese).
  E2E_WIN=$HOME_WIN
  e2e_steady_shot "$E2E_OUT/defaults.png"
  e2e_expect_changed "the title in the defaults' language" "$E2E_OUT/grid.png" "$E2E_OUT/defaults.png" 200x30+0+0
  # A battery running down shows on the home's gauge without a key.
  printf '700\n' > "$E2E_BOARD/proc/jz/battery"
  e2e_poll 8 gauge_changed "$E2E_OUT/defaults.png" || e2e_fail "the gauge does not show the low battery"
  echo "home missing: passed"
}

# board/run without a program: the home session, whose home is started
# again after a power cut.
start_session() {
  VX31_BOARD=$E2E_BOARD VX31_BUILD=$E2E_BUILD SDL_AUDIODRIVER=dummy \
    "$E2E_SRC/board/run" >> "$E2E_OUT/session.log" 2>&1 &
  SESSION_PID=$!
  E2E_PROG=vx31_home E2E_PID=$SESSION_PID
  session_home
}

# The session's home, once its window is there.
session_home() {
  e2e_wait_window 20
  HOME_WIN=$E2E_WIN
  HOME_PID=$(cat "$E2E_BOARD/board/home.pid")
  FOCUS=0
  e2e_steady_shot "$E2E_OUT/grid.png"
}

# The home session of board/run with RESET from board/ctl: the updater's last
# screen takes no key, and RESET brings the home back.
reset() {
  e2e_make_board
  e2e_xvfb
  e2e_updater_images 100000
  start_session
  choose 12
  wait_window_of updater
  e2e_key Control_L
  e2e_poll 30 grep -q -- "---- write cfgfs ---" "$E2E_OUT/session.log" || e2e_fail "the update did not end"
  sleep 1
  has_procs updater || e2e_fail "the updater left its last screen by itself"
  VX31_BOARD=$E2E_BOARD VX31_BUILD=$E2E_BUILD "$E2E_SRC/board/ctl" reset > "$E2E_OUT/ctl.log" 2>&1 \
    || e2e_fail "board/ctl reset failed: $(cat "$E2E_OUT/ctl.log")"
  home_back updater
  [ "$(cat "$E2E_BOARD/board/home.pid")" = "$HOME_PID" ] || e2e_fail "RESET started another home"
  echo "home reset: passed"
}

# A setting saved, then the battery pulled: the home of the session comes
# back with the new pair, which checks, and no leftover of the save.
power_cut() {
  e2e_make_board
  e2e_xvfb
  start_session
  local old_home=$HOME_PID
  choose 14
  sleep 0.3
  e2e_key Right Alt_L  # English to Japanese, saved
  e2e_poll 5 grep -q '^Theme = "zova_jap"$' "$E2E_BOARD/usr/etc/dmenu/dmenu.ini" || e2e_fail "no Japanese theme saved"
  ctl power-cut 0
  e2e_poll 20 new_home "$old_home" || e2e_fail "no home after the power cut"
  session_home
  grep -q '^Theme = "zova_jap"$' "$E2E_BOARD/usr/etc/dmenu/dmenu.ini" || e2e_fail "the saved theme was lost in the cut"
  pair_checks || e2e_fail "the pair does not check after the cut"
  [ ! -e "$E2E_BOARD/usr/etc/dmenu/dmenu.ini.new" ] && [ ! -e "$E2E_BOARD/usr/etc/dmenu/crc_tmp.ini.new" ] \
    || e2e_fail "a leftover of the save after the cut"
  echo "home power_cut: passed"
}

new_home() {  # OLD_PID
  local pid
  pid=$(cat "$E2E_BOARD/board/home.pid" 2> /dev/null) || return 1
  [ -n "$pid" ] && [ "$pid" != "$1" ] && kill -0 "$pid" 2> /dev/null
}

# Before lib.sh's cleanup: a home session ends its home itself when it is
# asked to leave, and a cable watcher runs in a session of its own.
end_session() {
  local pid
  if [ -n "${SESSION_PID:-}" ]; then
    # It ends with the status of the signal, which is no failure here.
    kill -TERM "$SESSION_PID" 2> /dev/null && wait "$SESSION_PID" 2> /dev/null || true
    SESSION_PID='' E2E_PID=''
  fi
  for pid in $(board_procs usbwatch); do kill -9 "$pid" 2> /dev/null || true; done
  return 0
}
trap 'end_session; e2e_cleanup' EXIT

"$2"
