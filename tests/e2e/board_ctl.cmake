# The device's hardware on a board under Xvfb (board_ctl.sh): board/ctl, the
# home session of board/run, the function keys, the radio's host sound and
# the display rule; programs that run on this machine only.
if(CMAKE_CROSSCOMPILING)
  return()
endif()
# Each run as scenario:name.
foreach(run
    events:CtlRefusesBadEventsAndSetsTheCablesAndTheBattery
    headphones:PulledHeadphonesMuteTheRadioButNotThePlayer
    usb:TheCableStartsTheConnectAndTheDisconnectScript
    reset:ResetEndsTheUpdaterAndTheHomeComesBack
    power_cut:PowerCutsDuringSavesLeaveASealedFileOrNone
    keys:FunctionKeysReachCtlAndTheSessionEndsWithTheHome
    display:WithoutADisplayOrWhenItGoesAProgramEndsWithStatusOne)
  string(REPLACE ":" ";" run ${run})
  list(GET run 0 scenario)
  list(GET run 1 name)
  add_test(NAME E2E.BoardCtl.${name}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/board_ctl.sh ${CMAKE_BINARY_DIR} ${scenario})
  set_tests_properties(E2E.BoardCtl.${name} PROPERTIES TIMEOUT 120 LABELS e2e)
endforeach()
