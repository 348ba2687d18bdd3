# The programs that this build defines.
set(device_programs "")
get_property(app_dirs DIRECTORY ${PROJECT_SOURCE_DIR}/apps PROPERTY SUBDIRECTORIES)
foreach(dir ${app_dirs})
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND device_programs ${t})
    endif()
  endforeach()
endforeach()

# The shared libraries each deliverable records, against its line. A
# sanitizer build links its own runtime into everything and is not checked.
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize" AND NOT VX31_THREADED_TESTS_ONLY)
  set(deliverable_files $<TARGET_FILE:tesli>)
  foreach(p ${device_programs})
    list(APPEND deliverable_files $<TARGET_FILE:${p}>)
  endforeach()
  set(board_side_flag --board-side)
  if(VX31_DEVICE)
    set(board_side_flag "")
  endif()
  add_test(NAME Deliverables.EachRecordsTheLibrariesOfItsLine
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/device/link_sets.sh ${board_side_flag} ${CMAKE_READELF} ${deliverable_files})
endif()

# The device image: the device build installed into a DESTDIR, checked against
# the programs that this build defines.
if(VX31_DEVICE)
  add_test(NAME DeviceImage.LaidOutAsOnTheDevice
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/device/install_layout.sh ${CMAKE_BINARY_DIR} ${CMAKE_NM}
            ${VX31_DEFAULT_BOARD} ${device_programs})
  # The same test fails on an image holding the board's side; the power-cut
  # helper is a program linked with it.
  add_test(NAME DeviceImage.BoardSideInTheImageIsCaught
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/device/board_side_planted.sh ${CMAKE_BINARY_DIR} ${CMAKE_NM}
            ${VX31_DEFAULT_BOARD} $<TARGET_FILE:powercut_save> ${device_programs})
  # The images that the updater writes, made by tools/device-image.sh.
  add_test(NAME DeviceImage.ToolMakesCleanImagesAndRefusesBadInput
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/device/device_image.sh ${CMAKE_BINARY_DIR})
  # The images written to a board's card by the updater of the host build
  # and read back.
  set(VX31_HOST_BUILD "${PROJECT_SOURCE_DIR}/build/host" CACHE PATH "The host build whose updater writes the device images")
  add_test(NAME E2E.DeviceImage.TheUpdaterWritesTheImagesAndTheCardReadsBack
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/device_image_round_trip.sh ${CMAKE_BINARY_DIR} ${VX31_HOST_BUILD})
  set_tests_properties(E2E.DeviceImage.TheUpdaterWritesTheImagesAndTheCardReadsBack PROPERTIES TIMEOUT 120 LABELS e2e)
endif()
