# The board's home (host builds only): the launcher's file it writes, its
# file browser and how it starts the programs.
if(NOT TARGET home_core)
  return()
endif()
vx31_test(test_home SOURCES unit/test_home_launcher_file.cpp unit/test_home_file_list.cpp LIBS home_core)
