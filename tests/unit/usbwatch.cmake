vx31_test(test_usbwatch SOURCES unit/test_usbwatch.cpp LIBS usbwatch_lib)
