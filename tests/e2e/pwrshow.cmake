# The power picture on a board, its framebuffer as a PNG (see music.cmake).
if(VX31_DEVICE)
  return()
endif()
add_test(NAME E2E.Pwrshow.FramebufferShowsThePicture
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/pwrshow.sh ${CMAKE_BINARY_DIR})
set_tests_properties(E2E.Pwrshow.FramebufferShowsThePicture PROPERTIES TIMEOUT 60 LABELS e2e)
