# The power-cut test runs this helper again and again, cutting it short after
# a growing number of save steps.
add_executable(powercut_save powercut/powercut_save.cpp)
target_link_libraries(powercut_save PRIVATE tunova_core tesli_static recorder_lib)
vx31_board_side(powercut_save)

vx31_test(test_powercut SOURCES powercut/test_powercut.cpp)
vx31_test_program(powercut_save powercut_save_path)
target_compile_definitions(test_powercut PRIVATE POWERCUT_SAVE="${powercut_save_path}")
add_dependencies(test_powercut powercut_save)
# The board home's save of the launcher's pair, where the build has the home.
if(TARGET home_core)
  target_link_libraries(powercut_save PRIVATE home_core)
  target_compile_definitions(powercut_save PRIVATE VX31_HOME)
  target_compile_definitions(test_powercut PRIVATE VX31_HOME)
endif()
