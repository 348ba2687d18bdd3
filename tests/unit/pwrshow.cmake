vx31_test(test_pwrshow SOURCES unit/test_pwrshow.cpp LIBS pwrshow_lib)
target_compile_definitions(test_pwrshow PRIVATE PWRSHOW_PICTURE="${PROJECT_SOURCE_DIR}/apps/pwrshow/bootpic.png")
# The program draws without SDL: no SDL library among the ones it needs.
add_test(NAME Pwrshow.NeedsTheCLibraryAndNoSdl
  COMMAND sh -c "out=$(\"$0\" -d \"$1\") && echo \"$out\" | grep -q 'NEEDED.*libc\\.so' && ! echo \"$out\" | grep -qi 'NEEDED.*sdl'"
          "${CMAKE_READELF}" "$<TARGET_FILE:pwrshow>")
