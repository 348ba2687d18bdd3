# The library's modules, linked in their static form so that the tests reach
# its inner parts (the transition tests also stand in for SDL's flip, ticks
# and delay). SDL runs on its dummy drivers.
vx31_test(test_tesli_draw SOURCES unit/test_tesli_draw.cpp LIBS tesli_static)
vx31_test(test_tesli_cartoon SOURCES unit/test_tesli_cartoon.cpp LIBS tesli_static)
vx31_test(test_tesli_stores SOURCES unit/test_tesli_stores.cpp LIBS tesli_static)
target_include_directories(test_tesli_stores PRIVATE ${PROJECT_SOURCE_DIR}/libtesli)

# Operator new is the test's own. The static form keeps the files on the
# board in every build (the shared library of a device build reaches the
# device's own paths).
vx31_test(test_tesli_no_throw SOURCES unit/test_tesli_no_throw.cpp LIBS tesli_static)
target_compile_definitions(test_tesli_no_throw PRIVATE TESLI_READER_DIR="${TESLI_READER_DIR}")
add_dependencies(test_tesli_no_throw code_tables)

# A C program built against the installed library with `pkg-config tesli`
# alone, and the library's exports, name for name.
add_test(NAME Tesli.CProgramAndExports
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/unit/tesli_c_program.sh ${CMAKE_BINARY_DIR}
          ${CMAKE_CURRENT_SOURCE_DIR}/unit/tesli_c_program.c ${CMAKE_CURRENT_SOURCE_DIR}/unit/tesli_exports.txt
          ${CMAKE_NM} ${CMAKE_C_COMPILER} "${VX31_READER_C_FLAGS}" "${VX31_READER_SDL_ROOT}"
          ${CMAKE_LIBRARY_ARCHITECTURE} "${CMAKE_CROSSCOMPILING_EMULATOR}")

# The loaders with special files planted where a file belongs.
vx31_test(test_tesli_special_files SOURCES unit/test_tesli_special_files.cpp LIBS tesli_static)
# Every export at the ends of its arguments' ranges.
vx31_test(test_tesli_extremes SOURCES unit/test_tesli_extremes.cpp LIBS tesli_static)
