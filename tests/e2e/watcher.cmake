# Both builds of the stopwatch on a board under Xvfb (see music.cmake).
if(VX31_DEVICE)
  return()
endif()
foreach(build watcher watcher_countdown)
  add_test(NAME E2E.Watcher.${build} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/watcher.sh ${CMAKE_BINARY_DIR} ${build})
  set_tests_properties(E2E.Watcher.${build} PROPERTIES TIMEOUT 60 LABELS e2e)
endforeach()
