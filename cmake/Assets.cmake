# Assets are copied next to the binary so the game finds them at <binary dir>/assets.
file(GLOB_RECURSE po_asset_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set(po_asset_outputs "")
foreach(f ${po_asset_files})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/assets ${f})
  set(out ${CMAKE_BINARY_DIR}/assets/${rel})
  add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${out} DEPENDS ${f})
  list(APPEND po_asset_outputs ${out})
endforeach()
add_custom_target(po_assets ALL DEPENDS ${po_asset_outputs})
add_dependencies(pumpkin-orbit po_assets)

# An installed game finds its assets in share/pumpkin-orbit/ beside its bin/ folder.
include(GNUInstallDirs)
install(TARGETS pumpkin-orbit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pumpkin-orbit/assets)
