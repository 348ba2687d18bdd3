find_package(ZLIB REQUIRED)
vx31_test(test_crc SOURCES unit/test_crc.cpp LIBS ZLIB::ZLIB)
