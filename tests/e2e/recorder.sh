#!/usr/bin/env bash
# The voice recorder under Xvfb, the board's microphone at its real rate: a
# recording of about two seconds, stopped with the select key, the page
# counting meanwhile; the file is a WAV of the microphone's sound whose
# header tells its length; the next number is shown; leaving runs the exit
# steps.
#
#   recorder.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" recorder
e2e_make_board
e2e_xvfb

RECORD=$E2E_BOARD/mnt/memory/record
NAME=300x26+90+26
ELAPSED=80x24+85+177
ICON=24x36+80+187

e2e_start recorder
e2e_wait_window
sleep 0.3
e2e_shot "$E2E_OUT/idle.png"
[ -d "$RECORD" ] || e2e_fail "no record folder"
e2e_key Control_L
sleep 2.4
e2e_shot "$E2E_OUT/recording.png"
e2e_expect_changed "elapsed time" "$E2E_OUT/idle.png" "$E2E_OUT/recording.png" $ELAPSED
e2e_expect_changed "state icon" "$E2E_OUT/idle.png" "$E2E_OUT/recording.png" $ICON
cp "$E2E_OUT/recording.png" "$E2E_BUILD/e2e/recorder.png"
e2e_key Control_L
sleep 0.5
e2e_shot "$E2E_OUT/next.png"
e2e_expect_changed "the next file's name" "$E2E_OUT/idle.png" "$E2E_OUT/next.png" $NAME
e2e_expect_same "state icon" "$E2E_OUT/idle.png" "$E2E_OUT/next.png" $ICON

wav=$RECORD/record00000000.wav
[ -f "$wav" ] || e2e_fail "no record00000000.wav"
[ ! -e "$RECORD/record00000001.wav" ] || e2e_fail "a second file was made"
# The header against the length, the samples against the microphone's
# sound (looped from its start), the duration as sox reads it.
python3 - "$wav" "$E2E_BOARD/board/mic.raw" <<'PY' || e2e_fail "record00000000.wav is not what was recorded"
import struct, sys
wav = open(sys.argv[1], "rb").read()
mic = open(sys.argv[2], "rb").read()
riff, data = struct.unpack_from("<I", wav, 4)[0], struct.unpack_from("<I", wav, 40)[0]
head = b"RIFF" + struct.pack("<I", 36 + data) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 2, 44100, 176400, 4, 16) \
    + b"data" + struct.pack("<I", data)
assert wav[:44] == head, "header"
assert riff == len(wav) - 8 and data == len(wav) - 44, "sizes"
samples = wav[44:]
assert samples == (mic * (len(samples) // len(mic) + 1))[:len(samples)], "samples"
PY
seconds=$(sox --i -D "$wav")
python3 -c "import sys; s = float(sys.argv[1]); sys.exit(0 if 1.8 <= s <= 5 else 1)" "$seconds" \
  || e2e_fail "the recording lasts $seconds s, not about two seconds"

e2e_key Alt_L
e2e_expect_clean_exit "recorder"
[ "$(cat "$E2E_BOARD/proc/jz/lcd_flush")" = 0 ] || e2e_fail "the flush switch is not 0 after the exit"
grep -qx 'BLKFLSBUF /dev/mtdblock5' "$E2E_BOARD/board/mtdblock.log" || e2e_fail "no block cache flush at the exit"
[ "$(grep -c 'WRITE 1' "$E2E_BOARD/board/alt.log")" -eq 3 ] || e2e_fail "alt switch: $(cat "$E2E_BOARD/board/alt.log")"
grep -qx 'mic=61423' "$E2E_BOARD/board/mixer" || e2e_fail "no microphone level in the mixer"
echo "recorder: passed ($seconds s recorded)"
