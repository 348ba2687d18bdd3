# The device's hardware on a board under Xvfb (board_ctl.sh): board/ctl, the
# home session of board/run, the function keys, the radio's host sound and
# the display rule; programs that run on this machine only.
if(CMAKE_CROSSCOMPILING)
  return()
endif()
foreach(scenario events headphones usb reset power_cut keys display)
  add_test(NAME E2E.BoardCtl.${scenario}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/board_ctl.sh ${CMAKE_BINARY_DIR} ${scenario})
  set_tests_properties(E2E.BoardCtl.${scenario} PROPERTIES TIMEOUT 120 LABELS e2e)
endforeach()
