# One test source, built against each form of the detection module.
vx31_test(test_detect SOURCES unit/test_detect.cpp LIBS tesli)
vx31_test(test_detect_player SOURCES unit/test_detect.cpp LIBS tesli_player)
add_dependencies(test_detect_player code_tables)
