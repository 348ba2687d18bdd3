# make-board replaces nothing but the boards it laid out.
add_test(NAME Board.MakeBoardReplacesOnlyItsOwnBoards
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/board/make_board.sh ${CMAKE_BINARY_DIR})
