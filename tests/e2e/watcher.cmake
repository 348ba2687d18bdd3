# Both builds of the stopwatch on a board under Xvfb (see music.cmake).
if(VX31_DEVICE)
  return()
endif()
# Each run as build:name.
foreach(run
    watcher:TheStopwatchCountsHoldsClearsAndEnds
    watcher_countdown:TheCountdownCountsHoldsClearsAndEnds)
  string(REPLACE ":" ";" run ${run})
  list(GET run 0 build)
  list(GET run 1 name)
  add_test(NAME E2E.Watcher.${name} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/watcher.sh ${CMAKE_BINARY_DIR} ${build})
  set_tests_properties(E2E.Watcher.${name} PROPERTIES TIMEOUT 60 LABELS e2e)
endforeach()
