vx31_test(test_board_devices SOURCES unit/test_board_devices.cpp LIBS PkgConfig::SDL_IMAGE)
target_compile_definitions(test_board_devices PRIVATE FB_PNG="${PROJECT_SOURCE_DIR}/board/fb-png")
