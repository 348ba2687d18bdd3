vx31_test(test_ap_attr SOURCES unit/test_ap_attr.cpp LIBS tunova_core)
