# The radio programs on a board under Xvfb (radio.sh); programs that run on
# the board only, so the device build proper has none of them.
if(VX31_DEVICE)
  return()
endif()
# Each run as scenario:name.
foreach(run
    search:ASearchFindsTheStationsAndSavesThem
    settings:TheAreaAndThresholdChosenInTheSettingsShapeTheSearch
    quit:ASigtermEndsBothProgramsWithTheirSave)
  string(REPLACE ":" ";" run ${run})
  list(GET run 0 scenario)
  list(GET run 1 name)
  add_test(NAME E2E.Radio.${name}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/radio.sh ${CMAKE_BINARY_DIR} ${scenario})
  set_tests_properties(E2E.Radio.${name} PROPERTIES TIMEOUT 90 LABELS e2e)
endforeach()
