# Installed layout (see src/core/sys/paths.h): programs in bin/, the read-only program folder in
# share/solvo-designer/, the calculation libraries in lib/solvo-designer/Calc (calclibs/), and the desktop
# integration where a Linux desktop looks for it. `cpack -G DEB` packs the same tree.
include(GNUInstallDirs)
set(SOLVO_SHARE ${CMAKE_INSTALL_DATADIR}/solvo-designer)
set(SOLVO_DOC ${CMAKE_INSTALL_DATADIR}/doc/solvo-designer)
set(SOLVO_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS solvo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# solvo-cli's commands that paint, loaded with dlopen from Modules/ beside Calc/.
install(TARGETS solvo_cli_painting LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/solvo-designer/Modules
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if(TARGET solvo-designer)
  install(TARGETS solvo-designer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The build's program folder, without what runs leave in it (projects, logs).
install(DIRECTORY ${SOLVO_BIN}/Data DESTINATION ${SOLVO_SHARE}
        PATTERN User EXCLUDE PATTERN "*.log" EXCLUDE)
# The user guide (HTML made from docs/guide, its pictures, the sample price list) lies in the
# program folder, where the programs open it; the pictures' developer note stays behind.
install(DIRECTORY ${SOLVO_BIN}/Resources ${SOLVO_BIN}/locale ${SOLVO_BIN}/Guide DESTINATION ${SOLVO_SHARE})

# Desktop entry, metadata, project-file type, icons.
install(FILES ${SOLVO_PACKAGING}/se.solvo.designer.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SOLVO_PACKAGING}/se.solvo.designer.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${SOLVO_PACKAGING}/solvo-designer-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME solvo-designer.xml)
install(FILES ${SOLVO_PACKAGING}/solvo-designer.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  set(icon_files)
  foreach(px 16 32 48 64 128 256)
    set(png ${CMAKE_BINARY_DIR}/icons/${px}/solvo-designer.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${px}
      COMMAND ${RSVG_CONVERT} -w ${px} -h ${px} ${SOLVO_PACKAGING}/solvo-designer.svg -o ${png}
      DEPENDS ${SOLVO_PACKAGING}/solvo-designer.svg VERBATIM)
    list(APPEND icon_files ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${px}x${px}/apps)
  endforeach()
  add_custom_target(desktop_icons ALL DEPENDS ${icon_files})
endif()

# Manual pages (solvo-cli's written by itself from the table its --help comes from) and
# shell completion.
find_program(GZIP gzip REQUIRED)
set(man_pages ${CMAKE_BINARY_DIR}/man/solvo-designer.1.gz)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/solvo-designer.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND ${GZIP} -9nc ${SOLVO_PACKAGING}/solvo-designer.1 > ${CMAKE_BINARY_DIR}/man/solvo-designer.1.gz
  DEPENDS ${SOLVO_PACKAGING}/solvo-designer.1)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/solvo-cli.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:solvo-cli> --man
          > ${CMAKE_BINARY_DIR}/man/solvo-cli.1
  COMMAND ${GZIP} -9nf ${CMAKE_BINARY_DIR}/man/solvo-cli.1
  DEPENDS solvo-cli)
list(APPEND man_pages ${CMAKE_BINARY_DIR}/man/solvo-cli.1.gz)
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${SOLVO_PACKAGING}/solvo-cli.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME solvo-cli)

# Package documents: copyright, changelog.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND ${GZIP} -9nc ${SOLVO_PACKAGING}/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${SOLVO_PACKAGING}/changelog)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${SOLVO_PACKAGING}/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${SOLVO_DOC})

# The Debian package. dpkg-shlibdeps finds the libraries the programs link; the Qt plug-ins
# they load at run time (SQLite driver, platform, SVG icons and images) are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME solvo-designer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Solvo")
set(CPACK_PACKAGE_CONTACT "Solvo Designer developers <support@solvo.se>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "design tool for air-handling units")
set(CPACK_PACKAGE_DESCRIPTION
    "Sizes, calculates and documents the manufacturer's compact air-handling units:\n sections, pressure drops, fans, heat recovery, heaters, SFP, sound, the EU\n Ecodesign 2018 check, and the documents as PDF, RTF or text with a DXF export.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://solvo.example/")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6svg6, qt6-qpa-plugins, xdg-utils, fonts-dejavu-core, libegl-mesa0, libgl1-mesa-dri")
# Qt's own dialogs (file, print) in the interface language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
