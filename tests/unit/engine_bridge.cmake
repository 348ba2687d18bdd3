vx31_test(test_engine_bridge SOURCES unit/test_engine_bridge.cpp LIBS tunova_core LABELS threaded)
