# The board's home under Xvfb (home.sh); host builds only, as the home.
if(NOT TARGET vx31_home)
  return()
endif()
# Each run as scenario:name.
foreach(run
    programs:ItStartsEveryProgramAndIsBackWhenItEnds
    browser:ABrowsedTrackPlaysAndABigFolderTurnsItsPagesAtOnce
    language:TheChosenLanguageAndBackgroundAreTheNextProgramsOwn
    missing:AMissingProgramOrDamagedSettingsKeepTheHomeGoing
    reset:ResetOnTheUpdatersLastScreenBringsTheHomeBack
    power_cut:APowerCutAfterASaveKeepsTheNewSettings)
  string(REPLACE ":" ";" run ${run})
  list(GET run 0 scenario)
  list(GET run 1 name)
  add_test(NAME E2E.Home.${name}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/home.sh ${CMAKE_BINARY_DIR} ${scenario})
  set_tests_properties(E2E.Home.${name} PROPERTIES TIMEOUT 180 LABELS e2e)
endforeach()
