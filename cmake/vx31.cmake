# The side of the kernel controls that a binary links follows common on every
# link line (common/CMakeLists.txt): the device side for everything that a
# device build makes, the virtual board for everything a host build makes.
# Test binaries, fuzz targets and benchmarks run on the board in both builds:
# they opt into it here.
function(vx31_board_side target)
  set_property(TARGET ${target} PROPERTY VX31_BOARD_SIDE ON)
  target_link_libraries(${target} PRIVATE kernel_controls_board)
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
  install(TARGETS ${name} RUNTIME DESTINATION ${P_DESTINATION})
endfunction()

# A tool of the C library alone (no C++ runtime on the device): compiled
# without exceptions and run-time type information. In a device build the C
# driver links it, so that any use of the C++ runtime fails to link; the
# board's side of the kernel controls is C++, so a host build links that
# runtime in statically. Sanitizer builds keep their usual runtime.
function(vx31_c_library_only name)
  foreach(target ${name} ${name}_lib)
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  endforeach()
  if(VX31_DEVICE)
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE C)
  elseif(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

# Pictures are drawn once per state of their painter's sources and shared by
# every build of the tree: a store folder keyed by a hash of the sources,
# the arguments and KEY (e.g. a tool's version), copied into each build's
# OUTPUT_DIR (tools/artwork/draw_once.py). A build configured alone draws
# what the store lacks.
set(VX31_ARTWORK_STORE "${PROJECT_SOURCE_DIR}/build/artwork" CACHE PATH
    "Pictures drawn by the painters, shared by the builds of this tree")

# vx31_draw_once(PAINTER script OUTPUT_DIR dir OUTPUTS files... [ARGS ...]
#                [DEPENDS sources...] [KEY text] [COMMENT text]): runs
# `python3 script DIR ARGS...` once per state of script, DEPENDS, ARGS and KEY
# and lays its pictures out in dir, which OUTPUTS lists.
function(vx31_draw_once)
  cmake_parse_arguments(D "" "PAINTER;OUTPUT_DIR;KEY;COMMENT" "OUTPUTS;ARGS;DEPENDS" ${ARGN})
  get_filename_component(painter "${D_PAINTER}" ABSOLUTE)
  set(driver "${PROJECT_SOURCE_DIR}/tools/artwork/draw_once.py")
  set(sources "${driver}" "${painter}")
  foreach(s ${D_DEPENDS})
    get_filename_component(s "${s}" ABSOLUTE)
    list(APPEND sources "${s}")
  endforeach()
  # A change of a source configures again, and so names a new entry.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources})
  set(key "${D_ARGS}|${D_KEY}")
  foreach(s ${sources})
    file(SHA256 "${s}" h)
    get_filename_component(n "${s}" NAME)
    string(APPEND key "|${n}:${h}")
  endforeach()
  string(SHA256 key "${key}")
  string(SUBSTRING "${key}" 0 16 key)
  get_filename_component(name "${painter}" NAME_WE)
  add_custom_command(
    OUTPUT ${D_OUTPUTS}
    COMMAND "${Python3_EXECUTABLE}" "${driver}" "${VX31_ARTWORK_STORE}/${name}-${key}" "${D_OUTPUT_DIR}"
            "${painter}" ${D_ARGS}
    DEPENDS ${sources}
    COMMENT "${D_COMMENT}"
    VERBATIM)
endfunction()
