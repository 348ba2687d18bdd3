# The board's hardware events: the radio's host sound (in-process, the real
# mplayer into its null output), board/ctl (board_ctl.sh).
vx31_test(test_board_ctl_radio SOURCES unit/test_board_ctl_radio.cpp)
