# The updater under Xvfb and flashput from the shell, each on a fresh board.
if(VX31_DEVICE)
  return()
endif()
set(updater_e2e ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
add_test(NAME E2E.Updater.AConfirmedUpdateWritesEveryImageAndShowsTheCount COMMAND bash ${updater_e2e}/updater.sh ${CMAKE_BINARY_DIR} update)
add_test(NAME E2E.Updater.AnIncompleteSetWritesNothingAndSaysSoInRussian COMMAND bash ${updater_e2e}/updater.sh ${CMAKE_BINARY_DIR} incomplete)
add_test(NAME E2E.Updater.ASigtermOnTheConfirmScreenLeavesWithNothingWritten COMMAND bash ${updater_e2e}/updater.sh ${CMAKE_BINARY_DIR} quit)
add_test(NAME E2E.Flashput.ImagesWrittenFromTheShellReadBackFromTheFlash COMMAND bash ${updater_e2e}/flashput.sh ${CMAKE_BINARY_DIR})
set_tests_properties(E2E.Updater.AConfirmedUpdateWritesEveryImageAndShowsTheCount E2E.Updater.AnIncompleteSetWritesNothingAndSaysSoInRussian
  E2E.Updater.ASigtermOnTheConfirmScreenLeavesWithNothingWritten E2E.Flashput.ImagesWrittenFromTheShellReadBackFromTheFlash
  PROPERTIES TIMEOUT 60 LABELS e2e)
