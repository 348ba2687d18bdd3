# The board home's file names as its browser shows them (host builds only).
if(TARGET home_core)
  vx31_fuzz(fuzz_home_names SOURCES fuzz_home_names.cpp LIBS home_core)
endif()
