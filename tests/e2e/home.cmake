# The board's home under Xvfb (home.sh); host builds only, as the home.
if(NOT TARGET vx31_home)
  return()
endif()
foreach(scenario programs browser language missing reset power_cut)
  add_test(NAME E2E.Home.${scenario}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/home.sh ${CMAKE_BINARY_DIR} ${scenario})
  set_tests_properties(E2E.Home.${scenario} PROPERTIES TIMEOUT 180 LABELS e2e)
endforeach()
