# The video settings and the voice recorder on boards under Xvfb. They need
# programs that run on this machine, so a cross build has none of them.
if(VX31_DEVICE)
  return()
endif()
add_test(NAME E2E.Vidset.KeysChangeTheValuesLeavingSavesThemAndASmallFramebufferSizesTheWindow
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/vidset.sh ${CMAKE_BINARY_DIR})
add_test(NAME E2E.Recorder.ARecordingHoldsTheMicrophonesSoundAndOutlivesKillAndSigterm
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/recorder.sh ${CMAKE_BINARY_DIR})
set_tests_properties(E2E.Vidset.KeysChangeTheValuesLeavingSavesThemAndASmallFramebufferSizesTheWindow E2E.Recorder.ARecordingHoldsTheMicrophonesSoundAndOutlivesKillAndSigterm
  PROPERTIES TIMEOUT 60 LABELS e2e)
