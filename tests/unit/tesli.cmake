# The library's modules, linked in their static form so that the tests reach
# its inner parts (the transition tests also stand in for SDL's flip, ticks
# and delay). SDL runs on its dummy drivers.
vx31_test(test_tesli_draw SOURCES unit/test_tesli_draw.cpp LIBS tesli_static)
vx31_test(test_tesli_cartoon SOURCES unit/test_tesli_cartoon.cpp LIBS tesli_static)
vx31_test(test_tesli_stores SOURCES unit/test_tesli_stores.cpp LIBS tesli_static)
target_include_directories(test_tesli_stores PRIVATE ${PROJECT_SOURCE_DIR}/libtesli)
