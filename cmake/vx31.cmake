# The side of the kernel controls that the programs link: the real kernel on
# the device, the virtual board on the host. Tests always link the board.
function(vx31_link_platform target)
  if(VX31_DEVICE)
    target_link_libraries(${target} PRIVATE kernel_controls_device)
    set_property(TARGET ${target} PROPERTY VX31_DEVICE_SIDE ON)
  else()
    target_link_libraries(${target} PRIVATE kernel_controls_board)
  endif()
endfunction()

# A program of the suite: apps/<name>/ is built as the library <name>_lib
# (everything but main.cpp) so that tests can drive it, plus a thin main.
function(vx31_program name)
  cmake_parse_arguments(P "" "DESTINATION" "SOURCES;LIBS" ${ARGN})
  add_library(${name}_lib STATIC ${P_SOURCES})
  target_include_directories(${name}_lib PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_lib PUBLIC common ${P_LIBS})
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_lib)
  vx31_link_platform(${name})
  install(TARGETS ${name} RUNTIME DESTINATION ${P_DESTINATION})
endfunction()
