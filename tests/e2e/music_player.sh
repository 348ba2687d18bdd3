#!/usr/bin/env bash
# The music player on a board under Xvfb with the real engine.
#
#   music_player.sh BUILD_DIR screen       the sample track: screen, volume
#                                          key, next track, pause, leave
#   music_player.sh BUILD_DIR end-mode-N   what a track's end starts in play
#                                          mode N (0, 1, 3, 4)
#   music_player.sh BUILD_DIR skip         ten quick next presses start one
#                                          engine, ten tracks on
#   music_player.sh BUILD_DIR sigterm      SIGTERM (a shutdown) ends the player
#                                          as the leave key does, volume saved
set -euo pipefail
source "$(dirname "$0")/lib.sh"
scenario=${2:?usage: music_player.sh BUILD_DIR screen|end-mode-N}
e2e_setup "$1" "music-$scenario"
e2e_make_board
e2e_xvfb

# Regions of the player screen (WxH+X+Y).
TRACK_NUMBER=64x20+45+28
VOLUME=20x18+458+28
FILE_NAME=480x19+0+50
CURRENT_LYRIC=480x40+0+70
CURRENT_LYRIC_SECOND_ROW=480x18+0+90
# The elapsed time's top rows: the progress knob (drawn from y 228) never
# reaches them.
ELAPSED_TIME=70x9+8+219
# Time, knob and progress bar together.
PROGRESS=480x50+0+219
PLAY_STATE=18x18+7+236

# Leaves with the leave key: status 0 and no engine left on the board.
leave() {
  e2e_key Alt_L
  e2e_expect_clean_exit tunova
  local left
  left=$(e2e_engines)
  [ -z "$left" ] || e2e_fail "an engine is still running after tunova left: $left"
}

# Takes a shot into FILE; true when the current lyric's second row is lit.
second_lyric_row_shown() {  # FILE
  e2e_shot "$1"
  [ "$(e2e_white_pixels "$1" $CURRENT_LYRIC_SECOND_ROW)" -gt 0 ]
}

screen() {
  local shots=$E2E_OUT
  e2e_start tunova "/mnt/sd/music/Morning Walk.ogg"
  e2e_wait_window
  e2e_wait_spawns 1 5
  sleep 1
  e2e_shot "$shots/playing-1.png"
  sleep 2
  e2e_shot "$shots/playing-2.png"
  # The time moves on; what names the track stays; the first lyric line is
  # drawn in white.
  e2e_expect_changed "elapsed time" "$shots/playing-1.png" "$shots/playing-2.png" $ELAPSED_TIME
  e2e_expect_same "track number" "$shots/playing-1.png" "$shots/playing-2.png" $TRACK_NUMBER
  e2e_expect_same "file name" "$shots/playing-1.png" "$shots/playing-2.png" $FILE_NAME
  local lyric
  lyric=$(e2e_white_pixels "$shots/playing-2.png" $CURRENT_LYRIC)
  [ "$lyric" -gt 0 ] || e2e_fail "no current lyric line on the screen"
  # From 4 s "Out the door before the town is awake", too wide for one row,
  # is shown in two, split at a space. A loaded machine starts the engine
  # late, so the screen is looked at until that line has come.
  e2e_poll 8 second_lyric_row_shown "$shots/playing-3.png" \
    || e2e_fail "the long lyric line is not shown in two rows"
  cp "$shots/playing-3.png" "$E2E_BUILD/e2e/tunova.png"

  # Up: one volume step more, saved at once with its checksum.
  [ ! -e "$E2E_BOARD/usr/etc/ap/ap_attr.ini" ] || e2e_fail "a fresh board already has an attributes file"
  e2e_key Up
  e2e_wait_file /usr/etc/ap/ap_attr.ini 3
  e2e_expect_attr 16 0 0 1 0
  e2e_steady_shot_changed "$shots/playing-3.png" "$shots/louder.png" 0.2 "volume step" $VOLUME

  # Tab pauses: the time and the knob stand still.
  e2e_key Tab
  # Steady over more than a second of the time shown: the pause has landed.
  e2e_steady_shot "$shots/paused-1.png" 1.2
  sleep 1.5
  e2e_shot "$shots/paused-2.png"
  e2e_expect_same "time while paused" "$shots/paused-1.png" "$shots/paused-2.png" $PROGRESS
  e2e_expect_changed "play state icon" "$shots/louder.png" "$shots/paused-1.png" $PLAY_STATE

  # Right: the next track, which wraps from the last to the first and has no
  # lyrics.
  e2e_key Right
  e2e_wait_spawns 2 5
  e2e_steady_shot_changed "$shots/paused-2.png" "$shots/next.png" 0.2 \
    "track number" $TRACK_NUMBER "file name" $FILE_NAME
  local played
  played=$(e2e_spawned_tracks | tr '\n' '|')
  [ "$played" = "Morning Walk.ogg|小路.ogg|" ] || e2e_fail "tracks started: $played"
  lyric=$(e2e_white_pixels "$shots/next.png" $CURRENT_LYRIC)
  [ "$lyric" -eq 0 ] || e2e_fail "a lyric line is shown for a track without lyrics"
  [ "$(e2e_engines | wc -l)" -eq 1 ] || e2e_fail "not exactly one engine after the track change: $(e2e_engines)"

  leave
}

# Starts on START in a folder of three 2-second tracks a, b, c with the play
# mode MODE stored, waits for the track ends, and checks the tracks the
# engine was started on; ENDED says whether playback then stops.
track_ends() {  # MODE START "TRACKS|" ENDED
  e2e_short_tracks /mnt/sd/short 3 2
  e2e_write_attr 15 0 0 "$1" 0
  e2e_start tunova "/mnt/sd/short/$2"
  e2e_wait_window
  e2e_wait_spawns 1 5
  sleep 0.7
  e2e_shot "$E2E_OUT/playing.png"
  local want=$3 count
  count=$(tr -cd '|' <<< "$want" | wc -c)
  e2e_wait_spawns "$count" 12
  if [ "$4" = ended ]; then
    # The last track runs out and nothing follows it.
    e2e_wait_no_engine 5
    e2e_steady_shot_changed "$E2E_OUT/playing.png" "$E2E_OUT/ended.png" 0.2 "play state icon" $PLAY_STATE
  fi
  local played
  played=$(e2e_spawned_tracks | head -n "$count" | tr '\n' '|')
  [ "$played" = "$want" ] || e2e_fail "play mode $1: expected $want, started $played"
  if [ "$4" = ended ]; then
    [ "$(e2e_spawned_tracks | wc -l)" -eq "$count" ] \
      || e2e_fail "play mode $1: a track started after the end: $(e2e_spawned_tracks | tr '\n' '|')"
    # The player stays on its screen, waiting for a key.
    kill -0 "$E2E_PID" 2> /dev/null || e2e_fail "tunova left when the playlist ended"
  fi
  leave
}

# Ten presses of the next key, all queued before the player reads the first
# (it is held stopped meanwhile, as a player busy starting an engine does not
# read keys): the engine is started once more, on the track ten places on.
# The keys come through XTest (the pointer is on the window, which has the
# focus), 10 ms apart: SDL takes a release and a press of one
# key at the same time for the X server's own key repeat, as which sent
# events (which carry no time) all count.
skip() {
  e2e_short_tracks /mnt/sd/many 12 30
  e2e_start tunova /mnt/sd/many/a.wav
  e2e_wait_window
  e2e_wait_spawns 1 5
  sleep 0.5
  xdotool mousemove --window "$E2E_WIN" 240 136
  kill -STOP "$E2E_PID"
  xdotool key --delay 10 Right Right Right Right Right Right Right Right Right Right
  kill -CONT "$E2E_PID"
  e2e_wait_spawns 2 5
  sleep 1.5  # time enough for any further start
  local played
  played=$(e2e_spawned_tracks | tr '\n' '|')
  [ "$played" = "a.wav|k.wav|" ] || e2e_fail "tracks started: $played"
  [ "$(e2e_engines | wc -l)" -eq 1 ] || e2e_fail "not exactly one engine after the presses: $(e2e_engines)"
  leave
}

# SIGTERM, which SDL turns into its quit event, as a shutdown sends it: the
# player ends with status 0, the volume chosen is in the file and no engine
# is left.
sigterm() {
  e2e_start tunova "/mnt/sd/music/Morning Walk.ogg"
  e2e_wait_window
  e2e_wait_spawns 1 5
  e2e_key Up
  # The step has landed (it is saved at once): SDL puts the quit of a
  # SIGTERM ahead of a key still waiting in the X connection.
  e2e_wait_file /usr/etc/ap/ap_attr.ini 5
  kill -TERM "$E2E_PID"
  e2e_expect_clean_exit tunova
  e2e_expect_attr 16 0 0 1 0
  [ -z "$(e2e_engines)" ] || e2e_fail "an engine is still running after SIGTERM: $(e2e_engines)"
}

case $scenario in
  screen) screen ;;
  end-mode-0) track_ends 0 c.wav "c.wav|a.wav|b.wav|" playing ;;  # Loop: after the last, the first
  end-mode-1) track_ends 1 b.wav "b.wav|c.wav|" ended ;;          # Order: after the last, stop
  end-mode-3) track_ends 3 b.wav "b.wav|b.wav|b.wav|" playing ;;  # Single Repeat
  end-mode-4) track_ends 4 b.wav "b.wav|" ended ;;                # Single player
  skip) skip ;;
  sigterm) sigterm ;;
  *) e2e_fail "unknown scenario $scenario" ;;
esac
echo "music player $scenario: passed"
