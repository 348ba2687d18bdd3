# One test source for both builds of the stopwatch; each binary checks the
# build it links.
foreach(build watcher watcher_countdown)
  vx31_test(test_${build} SOURCES unit/test_watcher.cpp LIBS ${build}_lib LABELS threaded)
endforeach()
