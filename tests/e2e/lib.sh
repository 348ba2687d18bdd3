# shellcheck shell=bash
# Shared steps of the end-to-end runs: a private X server, a fresh board under
# the build tree, the program started with board/run, keys through xdotool,
# screenshots and region checks with ImageMagick. Sourced by the scenario
# scripts; everything started here is stopped by the EXIT trap.
#
#   source lib.sh; e2e_setup BUILD_DIR NAME; e2e_make_board; e2e_xvfb; ...
#
# E2E_KEEP_BOARD=1 keeps the board after the run, for a look at its files.

e2e_setup() {  # BUILD_DIR NAME
  E2E_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  E2E_BUILD=$(cd "$1" && pwd)
  E2E_NAME=$2
  # The board lives under the build (never the host's /tmp); the screenshots
  # and logs stay after the run for a person to look at.
  E2E_BOARD=$E2E_BUILD/test-boards/$E2E_NAME.$$
  E2E_OUT=$E2E_BUILD/e2e/$E2E_NAME
  rm -rf "$E2E_OUT"
  mkdir -p "$E2E_OUT"
  E2E_XVFB_PID='' E2E_PID='' E2E_WIN=''
  trap e2e_cleanup EXIT
  # A test runner's timeout ends the run through the same cleanup.
  trap 'exit 143' TERM
  trap 'exit 130' INT
}

e2e_fail() {  # MESSAGE...
  echo "FAIL: $*" >&2
  if [ -n "${E2E_PROG:-}" ] && [ -f "$E2E_OUT/$E2E_PROG.log" ]; then
    echo "--- last lines of $E2E_PROG's output:" >&2
    tail -n 30 "$E2E_OUT/$E2E_PROG.log" >&2
  fi
  exit 1
}

# A fresh board laid out from the build; the engine plays into the null
# output so that the run is silent.
e2e_make_board() {  # [make-board options...]
  "$E2E_SRC/board/make-board" "$E2E_BOARD" --build "$E2E_BUILD" "$@" > "$E2E_OUT/make-board.log" 2>&1 \
    || { cat "$E2E_OUT/make-board.log" >&2; e2e_fail "make-board failed"; }
  printf 'ao=null\n' > "$E2E_BOARD/board/mplayer/config"
}

# A private X server of the device's screen size (or SCREEN, WxHxDEPTH);
# -displayfd picks a free display number, so parallel runs never collide.
# Without -noreset the server starts over whenever its last client leaves,
# and a program that connects meanwhile cannot open the display.
e2e_xvfb() {  # [SCREEN]
  local fdfile=$E2E_OUT/display
  : > "$fdfile"
  Xvfb -displayfd 3 -screen 0 "${1:-480x272x16}" -nolisten tcp -noreset 3> "$fdfile" > "$E2E_OUT/xvfb.log" 2>&1 &
  E2E_XVFB_PID=$!
  local i
  for i in $(seq 250); do
    if grep -q '^[0-9][0-9]*$' "$fdfile"; then
      DISPLAY=:$(cat "$fdfile")
      export DISPLAY
      return 0
    fi
    kill -0 "$E2E_XVFB_PID" 2> /dev/null || break
    sleep 0.02
  done
  cat "$E2E_OUT/xvfb.log" >&2
  e2e_fail "Xvfb did not start"
}

# Starts PROGRAM on the board as the launcher would, through board/run, in
# the background; its output goes to $E2E_OUT/PROGRAM.log (appended, so that
# a second start of the same program keeps the first run's lines).
e2e_start() {  # PROGRAM [ARGS...]
  E2E_PROG=$1
  # A sanitized build reports libX11's own allocations, which SDL's X11
  # driver never gets back, as leaks at exit; only those are let through.
  printf 'leak:libX11.so\n' > "$E2E_OUT/lsan.supp"
  # No sound device is needed: the key clicks go to SDL's dummy output.
  LSAN_OPTIONS=suppressions=$E2E_OUT/lsan.supp:print_suppressions=0 \
    VX31_BOARD=$E2E_BOARD VX31_BUILD=$E2E_BUILD SDL_AUDIODRIVER=dummy \
    "$E2E_SRC/board/run" "$@" >> "$E2E_OUT/$E2E_PROG.log" 2>&1 &
  E2E_PID=$!
  E2E_WIN=
}

# Waits until the program's window is mapped (keys sent before are lost).
# SDL names the window's class after the program.
e2e_wait_window() {  # [TIMEOUT_SECONDS]
  local tries=$(( ${1:-10} * 50 )) i w
  for i in $(seq "$tries"); do
    w=$(xdotool search --onlyvisible --class "^$E2E_PROG\$" 2> /dev/null | head -n 1) || true
    if [ -n "$w" ]; then
      E2E_WIN=$w
      return 0
    fi
    kill -0 "$E2E_PID" 2> /dev/null || e2e_fail "$E2E_PROG ended before showing its window"
    sleep 0.02
  done
  e2e_fail "no window of $E2E_PROG after ${1:-10} s"
}

# Presses and releases each key in turn (names: Up Down Left Right Tab Return
# Escape Control_L Alt_L). Sent to the window itself: focus follows the
# pointer and there is no window manager.
e2e_key() {  # KEY...
  local k
  for k in "$@"; do
    # The leave key may close the window before xdotool is done with it.
    xdotool key --window "$E2E_WIN" "$k" 2> /dev/null || true
    sleep 0.15
  done
}

# From fm_radio's main menu: "Updated station list", then "Auto Search".
e2e_radio_start_search() {
  e2e_key Down Down Control_L
  sleep 0.3
  e2e_key Down Control_L
}

e2e_shot() {  # FILE
  xwd -root -silent | convert xwd:- "$1" || e2e_fail "screenshot $1 failed"
}

# The program's window alone, for a screen smaller than the X server's.
e2e_shot_window() {  # FILE
  xwd -id "$E2E_WIN" -silent | convert xwd:- "$1" || e2e_fail "screenshot $1 failed"
}

# A screenshot once the screen has stopped changing: two in a row, INTERVAL
# seconds apart (0.2 by default; longer than the period of a screen that
# changes by itself, such as a clock's), alike. Fails when the screen keeps
# changing for 30 intervals. e2e_steady_shot_window shoots the window alone.
e2e_steady_shot() {  # FILE [INTERVAL]
  steady_shot_with e2e_shot "$@"
}
e2e_steady_shot_window() {  # FILE [INTERVAL]
  steady_shot_with e2e_shot_window "$@"
}
steady_shot_with() {  # SHOOT FILE [INTERVAL]
  local shoot=$1 file=$2 interval=${3:-0.2} again i
  again="${file%.png}.again.png"
  "$shoot" "$file"
  for i in $(seq 30); do
    sleep "$interval"
    "$shoot" "$again"
    if [ "$(e2e_region_diff "$file" "$again")" -eq 0 ]; then
      rm -f "$again"
      return 0
    fi
    mv "$again" "$file"
  done
  e2e_fail "the screen never settled for $(basename "$file")"
}

# Runs CMD every 20 ms until it succeeds: 0, or 1 when SECONDS have passed.
e2e_poll() {  # SECONDS CMD...
  local tries=$(( $1 * 50 )) i
  shift
  for i in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.02
  done
  return 1
}

# Waits until a file of the board exists (the programs save by renaming a
# finished temporary file, so it is then complete).
e2e_wait_file() {  # DEVICE_PATH TIMEOUT_SECONDS
  e2e_poll "$2" test -e "$E2E_BOARD$1" || e2e_fail "no $1 after $2 s"
}

# Waits for the program to end: its exit status, or 124 after the timeout.
e2e_wait_exit() {  # [TIMEOUT_SECONDS]
  local tries=$(( ${1:-10} * 50 )) i
  for i in $(seq "$tries"); do
    if ! kill -0 "$E2E_PID" 2> /dev/null; then
      local status=0
      wait "$E2E_PID" || status=$?
      E2E_PID=
      return "$status"
    fi
    sleep 0.02
  done
  return 124
}

# Waits up to 10 seconds for the program to end; fails unless it ends with
# status 0. NAME names it in the failure.
e2e_expect_clean_exit() {  # NAME
  local status=0
  e2e_wait_exit 10 || status=$?
  [ "$status" -eq 0 ] || e2e_fail "$1 ended with status $status"
}

# Pixels that differ by more than the colour fuzz between the same region of
# two screenshots; REGION is WxH+X+Y, the whole of them when not given.
e2e_region_diff() {  # SHOT_A SHOT_B [REGION]
  local out a=$1 b=$2
  [ -n "${3:-}" ] && a="$1[$3]" b="$2[$3]"
  out=$(compare -fuzz 3% -metric AE "$a" "$b" null: 2>&1) || true
  [[ $out =~ ^[0-9]+ ]] || e2e_fail "compare $1 $2 $3: $out"
  echo "${BASH_REMATCH[0]}"
}

e2e_expect_same() {  # WHAT SHOT_A SHOT_B REGION
  local n
  n=$(e2e_region_diff "$2" "$3" "$4")
  [ "$n" -eq 0 ] || e2e_fail "$1 ($4) changed between $(basename "$2") and $(basename "$3"): $n pixels"
}

e2e_expect_changed() {  # WHAT SHOT_A SHOT_B REGION
  local n
  n=$(e2e_region_diff "$2" "$3" "$4")
  [ "$n" -gt 0 ] || e2e_fail "$1 ($4) is the same in $(basename "$2") and $(basename "$3")"
}

# A steady screenshot (INTERVAL as e2e_steady_shot's) in which every REGION
# differs from BEFORE, then each REGION checked as e2e_expect_changed does.
# A loaded machine may draw a key's page long after the key: the screen is
# looked at again for up to 10 s while a REGION is as it was.
e2e_steady_shot_changed() {  # BEFORE FILE INTERVAL WHAT REGION [WHAT REGION...]
  local before=$1 file=$2 interval=$3 end=$((SECONDS + 10)) i unchanged
  shift 3
  while :; do
    e2e_steady_shot "$file" "$interval"
    unchanged=0
    for ((i = 2; i <= $#; i += 2)); do
      [ "$(e2e_region_diff "$before" "$file" "${!i}")" -gt 0 ] || unchanged=1
    done
    if [ "$unchanged" -eq 0 ] || [ "$SECONDS" -ge "$end" ]; then
      break
    fi
    sleep 0.2
  done
  while [ $# -ge 2 ]; do
    e2e_expect_changed "$1" "$before" "$file" "$2"
    shift 2
  done
}

# Number of white pixels in a region (the player draws its volume number and
# the current lyric line in white).
e2e_white_pixels() {  # SHOT REGION
  convert "$1[$2]" -fuzz 3% -fill black +opaque white -fill white -opaque white \
    -format '%[fx:round(mean*w*h)]\n' info:
}

# The engines running on this board, one "PID COMMAND LINE" line each (their
# command line names the track by its path under the board).
e2e_engines() {
  pgrep -a -x mplayer 2> /dev/null | grep -F -- "$E2E_BOARD/" || true
}

e2e_no_engine() { [ -z "$(e2e_engines)" ]; }

# Waits until no engine runs on the board; fails after the timeout.
e2e_wait_no_engine() {  # TIMEOUT_SECONDS
  e2e_poll "$1" e2e_no_engine || e2e_fail "an engine still runs after $1 s: $(e2e_engines)"
}

# --- The updater

# The five images that the updater writes, each SIZE random bytes, in the
# board's memory folder: an update runs through to its last screen.
e2e_updater_images() {  # SIZE
  local name
  for name in mbr-uboot-msc.bin uImage rootfs.ext3 appfs.ext3 configfs.ext3; do
    head -c "$1" /dev/urandom > "$E2E_BOARD/mnt/memory/$name"
  done
}

# --- The music programs

# Short tracks of a few seconds, one tone each, named a.wav, b.wav, ... in a
# folder of the board: track ends come quickly.
e2e_short_tracks() {  # DEVICE_DIR COUNT SECONDS
  local dir=$E2E_BOARD$1 names=(a b c d e f g h i j k l) i
  mkdir -p "$dir"
  for ((i = 0; i < $2; i++)); do
    sox -n -r 22050 -c 2 "$dir/${names[i]}.wav" synth "$3" sine $((300 + 60 * i)) vol 0.3
  done
}

# A sealed file in hex: VALUES packed by the struct FORMAT (a value starting
# with "/" as its bytes, any other as a number), then their CRC-32 (reflected
# 0xEDB88320, initial value 0, no final inversion), least significant byte
# first.
e2e_sealed_hex() {  # FORMAT VALUES...
  python3 - "$@" <<'PY'
import os, struct, sys
fmt, values = sys.argv[1], []
for v in sys.argv[2:]:
    values.append(os.fsencode(v) if v.startswith("/") else int(v))
data = struct.pack(fmt, *values)
crc = 0
for b in data:
    crc ^= b
    for _ in range(8):
        crc = (crc >> 1) ^ (0xEDB88320 if crc & 1 else 0)
print((data + struct.pack("<I", crc)).hex())
PY
}

# The 24 bytes of an attributes file in hex: five little-endian words, sealed.
e2e_attr_hex() {  # VOL EFFECT EQ PLAYMODE RESERVED
  e2e_sealed_hex "<5i" "$@"
}

e2e_write_attr() {  # VOL EFFECT EQ PLAYMODE RESERVED
  python3 -c 'import sys; sys.stdout.buffer.write(bytes.fromhex(sys.argv[1]))' "$(e2e_attr_hex "$@")" \
    > "$E2E_BOARD/usr/etc/ap/ap_attr.ini"
}

e2e_expect_attr() {  # VOL EFFECT EQ PLAYMODE RESERVED
  local file=$E2E_BOARD/usr/etc/ap/ap_attr.ini got want
  [ -f "$file" ] || e2e_fail "no attributes file"
  got=$(od -An -v -tx1 "$file" | tr -d ' \n')
  want=$(e2e_attr_hex "$@")
  [ "$got" = "$want" ] || e2e_fail "attributes file: expected $want ($*), got $got"
}

# The names of the tracks the engine was started on, in order, from the
# board's log of spawned commands.
e2e_spawned_tracks() {
  # The log quotes a path as a shell would, when it needs quotes.
  sed -n -E "s|^mplayer -slave (.*) -vo null .*|\\1|p" "$E2E_BOARD/board/commands.log" 2> /dev/null \
    | sed -E "s|^'(.*)'\$|\\1|; s|.*/||" || true
}

e2e_spawned_at_least() { [ "$(e2e_spawned_tracks | wc -l)" -ge "$1" ]; }

# Waits until the engine has been started COUNT times in all.
e2e_wait_spawns() {  # COUNT TIMEOUT_SECONDS
  e2e_poll "$2" e2e_spawned_at_least "$1" \
    || e2e_fail "expected $1 engine starts within $2 s, saw: $(e2e_spawned_tracks | tr '\n' ' ')"
}

e2e_cleanup() {
  local pid
  # Every step runs, whatever the one before it gave: under errexit a kill
  # of a program that has already ended would stop the cleanup there.
  set +e
  [ -n "$E2E_PID" ] && kill -9 "$E2E_PID" 2> /dev/null
  # An engine that outlived its player is stopped by its own id.
  for pid in $(e2e_engines | cut -d ' ' -f 1); do
    kill -9 "$pid" 2> /dev/null
  done
  [ -n "$E2E_XVFB_PID" ] && kill "$E2E_XVFB_PID" 2> /dev/null && wait "$E2E_XVFB_PID" 2> /dev/null
  [ -n "${E2E_KEEP_BOARD:-}" ] || rm -rf "$E2E_BOARD"
  return 0
}
