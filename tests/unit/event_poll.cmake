# The key loops' event wait and the suite's timer thread.
vx31_test(test_event_poll SOURCES unit/test_event_poll.cpp LABELS threaded)
