# The library's demo on a board under Xvfb; not in the device build proper.
if(VX31_DEVICE)
  return()
endif()
add_test(NAME E2E.Tesli.TheDemoSavesItsBookmarkAndRecentListAndDrawsEveryTransition
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/tesli_demo.sh ${CMAKE_BINARY_DIR})
set_tests_properties(E2E.Tesli.TheDemoSavesItsBookmarkAndRecentListAndDrawsEveryTransition PROPERTIES TIMEOUT 90 LABELS e2e)
