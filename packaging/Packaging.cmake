# Install rules, in the folders each distribution expects (GNUInstallDirs):
#
#   PREFIX/BOSCO_INSTALL_BINDIR/bosco      the game: bin/ by default, games/ as
#                                          Debian has its games (debian/rules)
#   PREFIX/share/man/man6/bosco.6          the manual page in English
#   PREFIX/share/man/it/man6/bosco.6       the manual page in Italian
#   PREFIX/share/applications/bosco.desktop, its icon (scalable and 256x256)
#   in PREFIX/share/icons/hicolor/ and its AppStream metainfo
#
# The Debian package is made by debian/rules (make package) from these rules;
# it adds the copyright file, the changelog and the lintian overrides.

# The browser edition is served as a web page, and the Windows edition comes
# as a zip (make windows-zip): nothing here applies to them.
if(EMSCRIPTEN OR WIN32)
  return()
endif()

include(GNUInstallDirs)
set(BOSCO_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING
    "The game's folder, under the prefix or absolute: bin, or games as Debian has it")
set(BOSCO_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

install(TARGETS bosco RUNTIME DESTINATION ${BOSCO_INSTALL_BINDIR})

# The desktop entry names the game as this install places it, so it is
# written when the install runs, for the prefix given then (cmake --install
# --prefix may differ from the one configured).
install(CODE "
  set(BOSCO_INSTALL_BINDIR \"${BOSCO_INSTALL_BINDIR}\")
  set(BOSCO_INSTALL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(BOSCO_DESKTOP_TEMPLATE \"${BOSCO_PACKAGING_DIR}/bosco.desktop.in\")
  set(BOSCO_DESKTOP_STAGE \"${CMAKE_CURRENT_BINARY_DIR}/packaging\")")
install(SCRIPT ${BOSCO_PACKAGING_DIR}/DesktopEntry.cmake)

# The icon is drawn as bosco.svg; bosco.png is made from it by `make icon`
# and kept in the tree, so a build needs no SVG renderer.
install(FILES ${BOSCO_PACKAGING_DIR}/bosco.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${BOSCO_PACKAGING_DIR}/bosco.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${BOSCO_PACKAGING_DIR}/org.example.bosco.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The pages go as they are written; a package compresses them as its
# distribution wants (Debian's dh_compress does).
install(FILES ${BOSCO_PACKAGING_DIR}/bosco.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${BOSCO_PACKAGING_DIR}/bosco.it.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/it/man6
        RENAME bosco.6)
