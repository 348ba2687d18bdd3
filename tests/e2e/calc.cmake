# The calculator on a board under Xvfb (see music.cmake).
if(VX31_DEVICE)
  return()
endif()
add_test(NAME E2E.Calc.ASumAndTheMemoryKeyShowTheResultAndTheMark COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/calc.sh ${CMAKE_BINARY_DIR})
set_tests_properties(E2E.Calc.ASumAndTheMemoryKeyShowTheResultAndTheMark PROPERTIES TIMEOUT 60 LABELS e2e)
