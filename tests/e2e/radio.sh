#!/usr/bin/env bash
# The radio programs on a board under Xvfb, with the board's tuner and keys
# from xdotool.
#
#   radio.sh BUILD_DIR search     fm_radio: the search finds the board's
#                                 stations, the list shows them, listening
#                                 tunes the tuner, the volume keys reach the
#                                 mixer, leaving writes both files sealed
#   radio.sh BUILD_DIR settings   fm_settings chooses Japan and High; fm_radio
#                                 then searches 76 to 90 MHz at threshold 3
#   radio.sh BUILD_DIR quit       a SIGTERM (a shutdown) ends fm_settings on a
#                                 sub-page and fm_radio during a search, each
#                                 with its normal save
set -euo pipefail
source "$(dirname "$0")/lib.sh"
scenario=${2:?usage: radio.sh BUILD_DIR search|settings|quit}
e2e_setup "$1" "radio-$scenario"
e2e_make_board
e2e_xvfb

TUNER_LOG=$E2E_BOARD/board/tuner.log
# The rows of the station list (27 pixels each from y 27), text part only.
list_row() { echo "200x27+0+$((27 * $1))"; }
# The frequency digits of the tuning pages.
DIGITS=200x56+140+118

tuner_lines() { grep -E "^$1" "$TUNER_LOG" 2> /dev/null || true; }
tuner_has() { grep -qx -- "$1" "$TUNER_LOG" 2> /dev/null; }
probed() { grep -qxE -- "$1( found)?" "$TUNER_LOG" 2> /dev/null; }

# The content of a sealed file in hex, after checking its size and checksum
# (CRC-32, reflected 0xEDB88320, initial value 0, no final inversion: the
# CRC over content and checksum is 0).
sealed_content() {  # DEVICE_PATH SIZE
  python3 - "$E2E_BOARD$1" "$2" <<'PY' || e2e_fail "$1 is not sealed"
import sys
data = open(sys.argv[1], "rb").read()
if len(data) != int(sys.argv[2]) + 4:
    sys.exit("%s: %d bytes" % (sys.argv[1], len(data)))
crc = 0
for b in data:
    crc ^= b
    for _ in range(8):
        crc = (crc >> 1) ^ (0xEDB88320 if crc & 1 else 0)
if crc:
    sys.exit("%s: checksum does not match" % sys.argv[1])
print(data[:-4].hex())
PY
}

# The frequencies (kHz) of the station file's non-empty slots, in slot order.
stations_in_file() {
  python3 - "$(sealed_content /usr/etc/fm/fm_list.ini 1280)" <<'PY'
import struct, sys
data = bytes.fromhex(sys.argv[1])
print(" ".join(str(f) for i in range(40) for f in struct.unpack_from("<i", data, 32 * i) if f))
PY
}

attributes_in_file() {
  python3 - "$(sealed_content /usr/etc/fm/fm_attr.ini 28)" <<'PY'
import struct, sys
print(" ".join(map(str, struct.unpack("<7i", bytes.fromhex(sys.argv[1])))))
PY
}

# The automatic search from the main menu; waits for the last probe of the
# band and the pause after it.
auto_search() {  # LAST_PROBE
  e2e_radio_start_search
  sleep 1.5
  e2e_shot "$E2E_OUT/searching.png"
  e2e_poll 20 probed "$1" || e2e_fail "the search never probed $1"
  sleep 1.6
}

search() {
  e2e_start fm_radio
  e2e_wait_window
  e2e_steady_shot "$E2E_OUT/main.png" 0.3
  auto_search "PROBE 1080"
  # The board's stations at threshold 2 (the default), in rising order.
  local found
  found=$(tuner_lines PROBE | grep -c . || true)
  [ "$found" -eq 211 ] || e2e_fail "211 channels probed, saw $found"
  [ "$(tuner_lines 'PROBE .* found' | cut -d ' ' -f 2 | tr '\n' ' ')" = "875 901 968 1053 " ] \
    || e2e_fail "stations found: $(tuner_lines 'PROBE .* found' | tr '\n' ' ')"

  # The list shows four rows and an empty fifth one.
  e2e_key Up Control_L
  e2e_steady_shot "$E2E_OUT/list.png" 0.3
  local row
  for row in 1 2 3 4; do
    [ "$(e2e_white_pixels "$E2E_OUT/list.png" "$(list_row $row)")" -gt 0 ] || e2e_fail "station list row $row is empty"
  done
  [ "$(e2e_white_pixels "$E2E_OUT/list.png" "$(list_row 5)")" -eq 0 ] || e2e_fail "station list has a fifth row"

  # Back; "Listen radio" plays the first station with the audio on.
  e2e_key Alt_L Up Control_L
  e2e_steady_shot "$E2E_OUT/listen-1.png" 0.3
  [ "$(tuner_lines SET_FREQ | tail -n 1)" = "SET_FREQ 875" ] || e2e_fail "not tuned to 87.5 MHz: $(tuner_lines SET_FREQ | tail -n 1)"
  [ "$(tuner_lines SET_AUDIO | tail -n 1)" = "SET_AUDIO 1" ] || e2e_fail "the tuner's audio is not on"
  # Next station: the digits change; two volume steps up reach the mixer.
  e2e_key Right
  e2e_steady_shot_changed "$E2E_OUT/listen-1.png" "$E2E_OUT/listen-2.png" 0.3 "frequency digits" $DIGITS
  [ "$(tuner_lines SET_FREQ | tail -n 1)" = "SET_FREQ 901" ] || e2e_fail "not tuned to 90.1 MHz: $(tuner_lines SET_FREQ | tail -n 1)"
  e2e_key Up Up
  # A loaded machine may take the second step late.
  e2e_poll 5 grep -qx 'volume=16962' "$E2E_BOARD/board/mixer" ||
    e2e_fail "mixer: $(cat "$E2E_BOARD/board/mixer"), expected 66 on both channels"
  e2e_steady_shot "$E2E_OUT/listen-3.png" 0.3
  cp "$E2E_OUT/listen-3.png" "$E2E_BUILD/e2e/fm_radio.png"

  e2e_key Alt_L Alt_L
  e2e_expect_clean_exit fm_radio
  [ "$(stations_in_file)" = "87500 90100 96800 105300" ] || e2e_fail "station file holds $(stations_in_file)"
  [ "$(attributes_in_file)" = "0 1 2 1 3 1 22" ] || e2e_fail "attributes file holds $(attributes_in_file)"
  tuner_has POWER_OFF || e2e_fail "the tuner was not powered off"
}

settings() {
  e2e_start fm_settings
  e2e_wait_window
  e2e_steady_shot "$E2E_OUT/settings-before.png" 0.3
  # Listening Area: Europe (the default) two rows down to Japan.
  e2e_key Down Control_L Down Down Control_L
  # Signal strength setting: High, the default, chosen again after down
  # (wrapping to Low) and up.
  e2e_key Up Control_L Down Up Control_L
  e2e_steady_shot_changed "$E2E_OUT/settings-before.png" "$E2E_OUT/settings-after.png" 0.3 "area word" 70x27+410+54
  cp "$E2E_OUT/settings-after.png" "$E2E_BUILD/e2e/fm_settings.png"
  e2e_key Alt_L
  e2e_expect_clean_exit fm_settings
  [ "$(attributes_in_file)" = "0 1 3 1 4 -1 20" ] || e2e_fail "attributes file holds $(attributes_in_file)"
  [ ! -e "$TUNER_LOG" ] || e2e_fail "fm_settings used the tuner"
  [ ! -e "$E2E_BOARD/usr/etc/fm/fm_list.ini" ] || e2e_fail "fm_settings wrote the station list"

  e2e_start fm_radio
  e2e_wait_window
  sleep 0.3
  tuner_has "SET_SIGNAL 3" || e2e_fail "threshold 3 not set: $(tuner_lines SET_SIGNAL)"
  auto_search "PROBE_JAPAN 900"
  [ "$(tuner_lines PROBE_JAPAN | head -n 1)" = "PROBE_JAPAN 760" ] || e2e_fail "the search did not start at 76 MHz"
  [ "$(tuner_lines PROBE | grep -c .)" -eq 141 ] || e2e_fail "141 channels probed, saw $(tuner_lines PROBE | grep -c .)"
  e2e_key Alt_L
  e2e_expect_clean_exit fm_radio
  [ "$(stations_in_file)" = "77600 87500" ] || e2e_fail "station file holds $(stations_in_file)"
  [ "$(attributes_in_file)" = "0 1 3 1 4 -1 20" ] || e2e_fail "attributes file holds $(attributes_in_file)"
}

quit() {
  e2e_start fm_settings
  e2e_wait_window
  sleep 0.3
  # Japan chosen, then the threshold page left open.
  e2e_key Down Control_L Down Down Control_L Up Control_L
  sleep 0.3
  kill -TERM "$E2E_PID"
  e2e_expect_clean_exit fm_settings
  [ "$(attributes_in_file)" = "0 1 3 1 4 -1 20" ] || e2e_fail "attributes file holds $(attributes_in_file)"

  e2e_start fm_radio
  e2e_wait_window
  sleep 0.3
  e2e_radio_start_search
  e2e_poll 20 probed "PROBE_JAPAN 800" || e2e_fail "the search never reached 80 MHz"
  kill -TERM "$E2E_PID"
  e2e_expect_clean_exit fm_radio
  [ "$(stations_in_file)" = "77600" ] || e2e_fail "station file holds $(stations_in_file)"
  tuner_has POWER_OFF || e2e_fail "the tuner was not powered off"
  local probes
  probes=$(tuner_lines PROBE | grep -c . || true)
  [ "$probes" -lt 60 ] || e2e_fail "the search went on after the quit: $probes channels probed"
}

"$scenario"
echo "radio $scenario: passed"
