# The library as the document reader meets it on a board: a C program built
# against the installed header and pkg-config file, run from the reader's
# folder, where it finds the code tables in "../share/".
add_test(NAME Board.ReaderUsesTheInstalledLibrary
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/reader_on_board.sh ${CMAKE_BINARY_DIR}
          ${CMAKE_CURRENT_SOURCE_DIR}/e2e/reader_probe.c
          # The build's compiler and flags: a sanitized library needs its runtime.
          ${CMAKE_C_COMPILER} "${VX31_READER_C_FLAGS}" "${VX31_READER_SDL_ROOT}" ${CMAKE_LIBRARY_ARCHITECTURE}
          # A cross-built probe runs under the emulator.
          "${CMAKE_CROSSCOMPILING_EMULATOR}")
