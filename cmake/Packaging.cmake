# What a desktop and a distribution need beside the binary and its assets: the desktop entry,
# the AppStream metainfo, the icons in every size a launcher asks for, the manual page and the
# licence; and CPack settings that turn the install tree into a Debian package.
include(GNUInstallDirs)

# The desktop entry, the metainfo and the icons are all named after this one id.
set(PO_APP_ID org.pumpkinorbit.PumpkinOrbit)
# The date of this version's release, on the manual page's title line (the metainfo's newest
# <release> entry gives it too, with its notes; a test holds its version to this one's).
set(PO_RELEASE_DATE 2026-12-24)
set(PO_SCREENSHOTS_URL "https://pumpkinorbit.org/screenshots" CACHE STRING
  "Where packaging/screenshots/*.png are published; the metainfo names them there")

set(po_packaging_src ${CMAKE_SOURCE_DIR}/packaging)
set(po_packaging_out ${CMAKE_BINARY_DIR}/packaging)

configure_file(${po_packaging_src}/${PO_APP_ID}.metainfo.xml.in
  ${po_packaging_out}/${PO_APP_ID}.metainfo.xml @ONLY)

# The manual page carries the version; it is installed compressed, as distributions ship them
# (-n leaves the name and time out, so the same page gives the same bytes).
set(PO_MAN_DATE ${PO_RELEASE_DATE})
configure_file(${po_packaging_src}/pumpkin-orbit.6.in ${po_packaging_out}/pumpkin-orbit.6 @ONLY)
find_program(PO_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${po_packaging_out}/pumpkin-orbit.6.gz
  COMMAND ${PO_GZIP} -9 -n -k -f ${po_packaging_out}/pumpkin-orbit.6
  DEPENDS ${po_packaging_out}/pumpkin-orbit.6 VERBATIM)

# Launchers pick the PNG nearest the size they draw, so every hicolor size is rendered from the
# one SVG; a desktop that draws SVG takes the scalable one.
find_program(PO_RSVG_CONVERT rsvg-convert REQUIRED)
set(po_icon_svg ${CMAKE_SOURCE_DIR}/assets/icon/pumpkin-orbit.svg)
set(PO_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(po_icons "")
foreach(size ${PO_ICON_SIZES})
  set(dir icons/hicolor/${size}x${size}/apps)
  set(out ${po_packaging_out}/${dir}/${PO_APP_ID}.png)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${po_packaging_out}/${dir}
    COMMAND ${PO_RSVG_CONVERT} --width=${size} --height=${size} --output=${out} ${po_icon_svg}
    DEPENDS ${po_icon_svg} VERBATIM)
  list(APPEND po_icons ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_DATADIR}/${dir})
endforeach()
add_custom_target(po_packaging ALL DEPENDS ${po_icons} ${po_packaging_out}/pumpkin-orbit.6.gz)

install(FILES ${po_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${PO_APP_ID}.svg)
install(FILES ${po_packaging_src}/${PO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${po_packaging_out}/${PO_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${po_packaging_out}/pumpkin-orbit.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# Debian looks for a package's licence in its doc folder, under this name.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pumpkin-orbit
  RENAME copyright)

# `cpack --preset release` makes build/release/pumpkin-orbit_<version>_<arch>.deb.
set(PO_PACKAGE_MAINTAINER "The Pumpkin Orbit developers <developers@pumpkinorbit.org>" CACHE STRING
  "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pumpkin-orbit)
set(CPACK_PACKAGE_VENDOR "the Pumpkin Orbit developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Halloween arcade game: steer a pumpkin head around its orbit")
# Lines of a Debian description stay within 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Your pumpkin head rides a rotor around a circle, and you only choose which"
  "way it turns, to dodge what falls from the sky: tombstones, lanterns, skulls,"
  "brooms, cauldrons and more, a new kind every twenty seconds. A run lasts until"
  "one touches the head; its score is the whole seconds survived."
  "Plays with the keyboard, a mouse or touch screen, or a gamepad.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the libraries the binary links (the music's decoder among them). What the
# game opens only at run time is named here: the font (by name, through fontconfig).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# `cpack --config build/release/CPackSourceConfig.cmake` packs the sources without the build
# trees and the repository's history.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build/" "/out/" "\\\\.swp$")
include(CPack)
