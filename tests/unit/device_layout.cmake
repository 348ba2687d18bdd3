# The device image: the device build installed into a DESTDIR.
if(VX31_DEVICE)
  add_test(NAME DeviceImage.LaidOutAsOnTheDevice
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/device/install_layout.sh ${CMAKE_BINARY_DIR} ${CMAKE_NM})
endif()
