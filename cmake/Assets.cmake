# Assets are copied next to the binary so the game finds them at <binary dir>/assets.
file(GLOB_RECURSE po_asset_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
# The translations' sources are compiled below; the game reads only the compiled catalogues.
list(FILTER po_asset_files EXCLUDE REGEX "/assets/translations/")
set(po_asset_outputs "")
foreach(f ${po_asset_files})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/assets ${f})
  set(out ${CMAKE_BINARY_DIR}/assets/${rel})
  add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${out} DEPENDS ${f})
  list(APPEND po_asset_outputs ${out})
endforeach()

# Each language's texts: assets/translations/<code>.po, compiled to <code>.mo beside the other
# assets. --check refuses a translation whose format marks differ from its key's.
find_program(PO_MSGFMT msgfmt REQUIRED)
file(GLOB po_translations CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/translations/*.po)
set(po_catalogues "")
foreach(po ${po_translations})
  get_filename_component(code ${po} NAME_WE)
  set(mo ${CMAKE_BINARY_DIR}/assets/translations/${code}.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/assets/translations
    COMMAND ${PO_MSGFMT} --check-format --check-header -o ${mo} ${po}
    DEPENDS ${po} VERBATIM)
  list(APPEND po_asset_outputs ${mo})
  list(APPEND po_catalogues ${mo})
endforeach()

# The music is rendered from its note sequences and encoded to Ogg Vorbis at build time: only the
# sequences (tools/music_synth.cpp) are kept in the repository. The renderer is built without the
# sanitizers of the test build, which would only slow it down.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
add_executable(music_synth ${CMAKE_SOURCE_DIR}/tools/music_synth.cpp)
target_link_libraries(music_synth PRIVATE PkgConfig::VORBISENC)
target_compile_options(music_synth PRIVATE -O2 -fno-sanitize=all)
target_link_options(music_synth PRIVATE -fno-sanitize=all)
set(po_music_dir ${CMAKE_BINARY_DIR}/assets/music)
set(po_music_files ${po_music_dir}/menu.ogg ${po_music_dir}/play.ogg)
add_custom_command(OUTPUT ${po_music_files}
  COMMAND music_synth ${po_music_dir}
  DEPENDS music_synth
  COMMENT "Rendering and encoding the music")
list(APPEND po_asset_outputs ${po_music_files})

# A phone has no font service to ask: the mobile build packs the two faces the texts are drawn in
# (DejaVu Sans, from fonts-dejavu-core) and their licence beside the other assets, in fonts/.
if(PO_TARGET STREQUAL "mobile")
  set(PO_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH
    "Folder holding DejaVuSans.ttf and DejaVuSans-Bold.ttf for the mobile build")
  set(PO_FONT_LICENCE /usr/share/doc/fonts-dejavu-core/copyright CACHE FILEPATH
    "Licence of the fonts the mobile build packs")
  set(po_font_sources ${PO_FONT_DIR}/DejaVuSans.ttf ${PO_FONT_DIR}/DejaVuSans-Bold.ttf)
  foreach(f ${po_font_sources} ${PO_FONT_LICENCE})
    if(NOT EXISTS ${f})
      message(FATAL_ERROR "The mobile build packs ${f}, which is missing (install fonts-dejavu-core, "
        "or set PO_FONT_DIR and PO_FONT_LICENCE)")
    endif()
  endforeach()
  foreach(f ${po_font_sources})
    get_filename_component(name ${f} NAME)
    set(out ${CMAKE_BINARY_DIR}/assets/fonts/${name})
    add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${out}
      DEPENDS ${f})
    list(APPEND po_asset_outputs ${out})
  endforeach()
  set(out ${CMAKE_BINARY_DIR}/assets/fonts/LICENSE)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PO_FONT_LICENCE} ${out} DEPENDS ${PO_FONT_LICENCE})
  list(APPEND po_asset_outputs ${out})
endif()

add_custom_target(po_assets ALL DEPENDS ${po_asset_outputs})
add_dependencies(pumpkin-orbit po_assets)

# An installed game finds its assets in share/pumpkin-orbit/ beside its bin/ folder.
include(GNUInstallDirs)
install(TARGETS pumpkin-orbit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pumpkin-orbit/assets
  PATTERN translations EXCLUDE)
install(FILES ${po_catalogues} DESTINATION ${CMAKE_INSTALL_DATADIR}/pumpkin-orbit/assets/translations)
install(FILES ${po_music_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/pumpkin-orbit/assets/music)
