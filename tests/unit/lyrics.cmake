# The lyrics parser and lookups; the GB18030 and Big5 cases need the player's
# code tables.
vx31_test(test_lyrics SOURCES unit/test_lyrics.cpp LIBS tunova_core)
add_dependencies(test_lyrics code_tables)
