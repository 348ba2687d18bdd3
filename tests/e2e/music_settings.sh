#!/usr/bin/env bash
# The music settings program under Xvfb: choose Shuffle and leave; the player
# started afterwards changes tracks in shuffle order.
#
#   music_settings.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" music-settings
e2e_make_board
e2e_xvfb

# The right-hand side of the main menu's play mode line: the stored mode.
MODE_NAME=200x27+280+27

e2e_start tunova_set
e2e_wait_window
e2e_steady_shot "$E2E_OUT/menu-before.png" 0.3
# Into the sub-menu, one line down from Order to Shuffle, choose it.
e2e_key Control_L Down Control_L
e2e_steady_shot_changed "$E2E_OUT/menu-before.png" "$E2E_OUT/menu-after.png" 0.3 "play mode name" $MODE_NAME
cp "$E2E_OUT/menu-after.png" "$E2E_BUILD/e2e/tunova_set.png"
e2e_key Alt_L
e2e_expect_clean_exit "tunova_set"
e2e_expect_attr 15 0 0 2 0

# SIGTERM in the sub-menu (a shutdown) ends the program with its save; the
# cursor moved there chose nothing.
e2e_start tunova_set
e2e_wait_window
e2e_key Control_L Down
sleep 0.3
kill -TERM "$E2E_PID"
e2e_expect_clean_exit "tunova_set after SIGTERM"
e2e_expect_attr 15 0 0 2 0

# The shuffle: r = rand() after srand(time in seconds), r modulo the track
# count places forward. The player calls the C library's generator, which
# Python reaches through ctypes; SECONDS are the seconds the change can have
# been decided in.
tracks=(a.wav b.wav c.wav d.wav e.wav f.wav g.wav)
shuffled() {  # FROM_TRACK SECONDS...
  python3 - "${tracks[*]}" "$@" <<'PY'
import ctypes, sys
libc = ctypes.CDLL(None)
tracks = sys.argv[1].split()
start = tracks.index(sys.argv[2])
for second in sys.argv[3:]:
    libc.srand(int(second))
    print(tracks[(start + libc.rand() % len(tracks)) % len(tracks)])
PY
}

# Waits for the next engine start after COUNT starts; checks that the track is
# one that the shuffle gives in a second from FIRST_SECOND to the start.
expect_shuffled() {  # COUNT FIRST_SECOND WHAT
  e2e_wait_spawns $(($1 + 1)) 10
  local last seen from choices
  last=$(date +%s)
  from=$(e2e_spawned_tracks | sed -n "${1}p")
  seen=$(e2e_spawned_tracks | sed -n "$(($1 + 1))p")
  # Taken whole first: grep -q leaves a pipe early, which pipefail counts
  # as a failure of the pipeline.
  # shellcheck disable=SC2046
  choices=$(shuffled "$from" $(seq "$2" "$last"))
  grep -qx -- "$seen" <<< "$choices" \
    || e2e_fail "$3: from $from the shuffle gives $(tr '\n' ' ' <<< "$choices")in seconds $2..$last, started $seen"
}

# A key press early in a second, so that the player's draw falls in it.
press_early_in_second() {  # KEY
  while [ "$(date +%N | cut -c1)" -ge 4 ]; do sleep 0.02; done
  date +%s
  e2e_key "$1"
}

e2e_short_tracks /mnt/sd/short ${#tracks[@]} 4
e2e_start tunova /mnt/sd/short/a.wav
e2e_wait_window
e2e_wait_spawns 1 5
# The track's end: the shuffle decides in the second it ended or the one
# before the next start is seen.
e2e_wait_spawns 2 10
expect_shuffled 1 $(( $(date +%s) - 1 )) "end of track"
# The next-track key follows the play mode too.
second=$(press_early_in_second Right)
expect_shuffled 2 "$second" "next-track key"
second=$(press_early_in_second Right)
expect_shuffled 3 "$second" "next-track key"

e2e_key Alt_L
e2e_expect_clean_exit "tunova"
[ -z "$(e2e_engines)" ] || e2e_fail "an engine is still running after tunova left"
echo "music settings: passed"
