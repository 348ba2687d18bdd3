# Circles between modules and uses against the layers, read from this build's
# objects (nm) and the sources' includes. Once per source state: the host
# build alone (a Ninja build, whose build.ninja names every object).
if(CMAKE_GENERATOR STREQUAL "Ninja" AND NOT CMAKE_CROSSCOMPILING AND NOT VX31_DEVICE
   AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize" AND NOT VX31_THREADED_TESTS_ONLY)
  set(layers ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/layers/check_layers.py
    --build ${CMAKE_BINARY_DIR} --source ${PROJECT_SOURCE_DIR} --nm ${CMAKE_NM} --cc ${CMAKE_CXX_COMPILER}
    --known ${PROJECT_SOURCE_DIR}/tests/layers/known.txt)
  add_test(NAME Layers.NoFileIsReachedBackFromAFileItUses COMMAND ${layers} --circles)
  add_test(NAME Layers.NoLowerLayerCallsUpToAHigherOne COMMAND ${layers} --layers)
  add_test(NAME Layers.TheCheckFindsPlantedCirclesAndCallsAgainstTheLayers
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/layers/test_check_layers.py
            ${CMAKE_CURRENT_BINARY_DIR}/layers-fixture ${CMAKE_CXX_COMPILER} ${CMAKE_NM})
  set_tests_properties(Layers.NoFileIsReachedBackFromAFileItUses Layers.NoLowerLayerCallsUpToAHigherOne
    Layers.TheCheckFindsPlantedCirclesAndCallsAgainstTheLayers PROPERTIES LABELS structure)
endif()
