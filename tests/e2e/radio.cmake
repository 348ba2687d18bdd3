# The radio programs on a board under Xvfb (radio.sh); programs that run on
# the board only, so the device build proper has none of them.
if(VX31_DEVICE)
  return()
endif()
foreach(scenario search settings quit)
  add_test(NAME E2E.Radio.${scenario}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/radio.sh ${CMAKE_BINARY_DIR} ${scenario})
  set_tests_properties(E2E.Radio.${scenario} PROPERTIES TIMEOUT 90 LABELS e2e)
endforeach()
