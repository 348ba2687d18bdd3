# The music programs on a board under Xvfb, with the real engine and keys
# from xdotool. Each run lays out its own board and X server, so they run in
# parallel; the screenshots stay in e2e/ of the build. They need programs
# that run on the board, so the device build proper has none of them.
if(VX31_DEVICE)
  return()
endif()
set(music_e2e ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
add_test(NAME E2E.Music.ThePlayerShowsItsScreenAndFollowsVolumeNextPauseAndLeave
  COMMAND bash ${music_e2e}/music_player.sh ${CMAKE_BINARY_DIR} screen)
set(music_e2e_tests E2E.Music.ThePlayerShowsItsScreenAndFollowsVolumeNextPauseAndLeave)
# What a track's end starts in each play mode, as mode:name.
foreach(run
    0:InLoopModeTheLastTracksEndStartsTheFirst
    1:InOrderModeTheLastTracksEndStops
    3:InSingleRepeatModeATracksEndPlaysItAgain
    4:InSinglePlayerModeATracksEndStops)
  string(REPLACE ":" ";" run ${run})
  list(GET run 0 mode)
  list(GET run 1 name)
  add_test(NAME E2E.Music.${name}
    COMMAND bash ${music_e2e}/music_player.sh ${CMAKE_BINARY_DIR} end-mode-${mode})
  list(APPEND music_e2e_tests E2E.Music.${name})
endforeach()
add_test(NAME E2E.Music.TenQuickNextPressesStartOneEngine
  COMMAND bash ${music_e2e}/music_player.sh ${CMAKE_BINARY_DIR} skip)
list(APPEND music_e2e_tests E2E.Music.TenQuickNextPressesStartOneEngine)
add_test(NAME E2E.Music.SigtermEndsThePlayerWithItsSave
  COMMAND bash ${music_e2e}/music_player.sh ${CMAKE_BINARY_DIR} sigterm)
list(APPEND music_e2e_tests E2E.Music.SigtermEndsThePlayerWithItsSave)
add_test(NAME E2E.Music.ShuffleChosenInTheSettingsPlaysTheTracksInShuffleOrder
  COMMAND bash ${music_e2e}/music_settings.sh ${CMAKE_BINARY_DIR})
list(APPEND music_e2e_tests E2E.Music.ShuffleChosenInTheSettingsPlaysTheTracksInShuffleOrder)
set_tests_properties(${music_e2e_tests} PROPERTIES TIMEOUT 60 LABELS e2e)
