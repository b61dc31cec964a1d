# Lays the shipped assets beside the built executables, as a release ships them.
set(VARNEK_ASSETS_SOURCE ${PROJECT_SOURCE_DIR}/assets)
set(VARNEK_ASSETS_OUTPUT ${CMAKE_BINARY_DIR}/bin/assets)
file(GLOB_RECURSE VARNEK_ASSET_FILES CONFIGURE_DEPENDS ${VARNEK_ASSETS_SOURCE}/*)
set(VARNEK_ASSET_STAMP ${CMAKE_BINARY_DIR}/assets.stamp)
add_custom_command(
  OUTPUT ${VARNEK_ASSET_STAMP}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${VARNEK_ASSETS_SOURCE} ${VARNEK_ASSETS_OUTPUT}
  COMMAND ${CMAKE_COMMAND} -E touch ${VARNEK_ASSET_STAMP}
  DEPENDS ${VARNEK_ASSET_FILES}
  COMMENT "Laying out assets")
add_custom_target(varnek_assets ALL DEPENDS ${VARNEK_ASSET_STAMP})
