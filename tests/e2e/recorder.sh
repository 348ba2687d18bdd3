#!/usr/bin/env bash
# The voice recorder under Xvfb, the board's microphone at its real rate: a
# recording of about two seconds, stopped with the select key, the page
# counting meanwhile; the file is a WAV of the microphone's sound whose
# header tells its length; the next number is shown; leaving runs the exit
# steps. Then a recording killed with kill -9 is a WAV of its sound up to its
# last second, and one ended by SIGTERM is finished as the back key finishes
# it.
#
#   recorder.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" recorder
e2e_make_board
# The microphone keeps what a loaded machine reads late: this run checks the
# file against the sound, and the overrun of a small buffer is the unit
# tests' (test_recorder, test_board_capture).
echo "buffer=0" >> "$E2E_BOARD/board/dsp"
e2e_xvfb

RECORD=$E2E_BOARD/mnt/memory/record
NAME=300x26+90+26
ELAPSED=80x24+85+177
ICON=24x36+80+187

e2e_start recorder
e2e_wait_window
e2e_steady_shot "$E2E_OUT/idle.png"
[ -d "$RECORD" ] || e2e_fail "no record folder"
e2e_key Control_L
# The times count from the file's creation: a loaded machine may take the
# key late.
e2e_wait_file /mnt/memory/record/record00000000.wav 10
sleep 2.4
e2e_shot "$E2E_OUT/recording.png"
e2e_expect_changed "elapsed time" "$E2E_OUT/idle.png" "$E2E_OUT/recording.png" $ELAPSED
e2e_expect_changed "state icon" "$E2E_OUT/idle.png" "$E2E_OUT/recording.png" $ICON
cp "$E2E_OUT/recording.png" "$E2E_BUILD/e2e/recorder.png"
e2e_key Control_L
e2e_steady_shot_changed "$E2E_OUT/idle.png" "$E2E_OUT/next.png" 0.5 "the next file's name" $NAME
e2e_expect_same "state icon" "$E2E_OUT/idle.png" "$E2E_OUT/next.png" $ICON

# The header against the length, the samples against the microphone's
# sound (looped from its start). "complete": the header counts every byte;
# "killed": it counts the samples of the last second or a later one, never
# more than the file holds.
check_recording() {  # WAV complete|killed
  [ -f "$1" ] || e2e_fail "no $(basename "$1")"
  python3 - "$1" "$E2E_BOARD/board/mic.raw" "$2" <<'PY' || e2e_fail "$(basename "$1") is not what was recorded"
import struct, sys
wav = open(sys.argv[1], "rb").read()
mic = open(sys.argv[2], "rb").read()
riff, data = struct.unpack_from("<I", wav, 4)[0], struct.unpack_from("<I", wav, 40)[0]
head = b"RIFF" + struct.pack("<I", 36 + data) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 2, 44100, 176400, 4, 16) \
    + b"data" + struct.pack("<I", data)
assert wav[:44] == head, "header"
written = len(wav) - 44
if sys.argv[3] == "complete":
    assert data == written, "sizes"
else:
    assert data <= written and written - data < 2 * 176400, "counted %d of %d" % (data, written)
samples = wav[44:44 + data]
assert samples == (mic * (len(samples) // len(mic) + 1))[:len(samples)], "samples"
PY
}

# sox's duration of a recording, within LOW..HIGH seconds.
expect_seconds() {  # WAV LOW HIGH
  local seconds
  seconds=$(sox --i -D "$1" 2> /dev/null)
  python3 -c "import sys; s = float(sys.argv[1]); sys.exit(0 if $2 <= s <= $3 else 1)" "$seconds" \
    || e2e_fail "$(basename "$1") lasts $seconds s, not $2 to $3 s"
  echo "$seconds"
}

wav=$RECORD/record00000000.wav
[ ! -e "$RECORD/record00000001.wav" ] || e2e_fail "a second file was made"
check_recording "$wav" complete
# Lower bounds loose: a loaded machine (a sanitizer build among many runs)
# reads the microphone late, and a recording holds what was read.
seconds=$(expect_seconds "$wav" 1 5)

e2e_key Alt_L
e2e_expect_clean_exit "recorder"
[ "$(cat "$E2E_BOARD/proc/jz/lcd_flush")" = 0 ] || e2e_fail "the flush switch is not 0 after the exit"
grep -qx 'BLKFLSBUF /dev/mtdblock5' "$E2E_BOARD/board/mtdblock.log" || e2e_fail "no block cache flush at the exit"
[ "$(grep -c 'WRITE 1' "$E2E_BOARD/board/alt.log")" -eq 3 ] || e2e_fail "alt switch: $(cat "$E2E_BOARD/board/alt.log")"
grep -qx 'mic=61423' "$E2E_BOARD/board/mixer" || e2e_fail "no microphone level in the mixer"

# kill -9 after about 2.6 s of recording: the file holds what its last
# checkpoint made durable.
e2e_start recorder
e2e_wait_window
sleep 0.3
e2e_key Control_L
e2e_wait_file /mnt/memory/record/record00000001.wav 10
sleep 2.6
kill -9 "$E2E_PID"
status=0
e2e_wait_exit 10 || status=$?
[ "$status" -eq 137 ] || e2e_fail "the killed recorder ended with status $status"
check_recording "$RECORD/record00000001.wav" killed
killed=$(expect_seconds "$RECORD/record00000001.wav" 0.2 5)

# SIGTERM during a recording: the file is finished, the exit steps run.
e2e_start recorder
e2e_wait_window
sleep 0.3
e2e_key Control_L
e2e_wait_file /mnt/memory/record/record00000002.wav 10
sleep 1.2
kill -TERM "$E2E_PID"
e2e_expect_clean_exit "recorder after SIGTERM"
check_recording "$RECORD/record00000002.wav" complete
expect_seconds "$RECORD/record00000002.wav" 0.05 5 > /dev/null
[ "$(cat "$E2E_BOARD/proc/jz/lcd_flush")" = 0 ] || e2e_fail "the flush switch is not 0 after SIGTERM"
[ "$(grep -c 'BLKFLSBUF /dev/mtdblock5' "$E2E_BOARD/board/mtdblock.log")" -eq 2 ] \
  || e2e_fail "block cache flushes: $(cat "$E2E_BOARD/board/mtdblock.log")"
echo "recorder: passed ($seconds s recorded, $killed s kept of a killed recording)"
