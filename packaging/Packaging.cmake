# Install rules in the layout of Debian's games, and the Debian package.
#
#   cmake --install build --prefix P   the game, its manual page, its desktop
#                                      entry, its icon (scalable and 256x256)
#                                      and its AppStream metainfo
#   cd build && cpack -G DEB           the same under /usr, the game stripped,
#                                      the manual page compressed, plus the
#                                      copyright file, the Debian changelog
#                                      and the lintian overrides
#
# `make package` sets SOURCE_DATE_EPOCH to the time of the last commit, so
# every build of one commit gives the same package, byte for byte.

# The browser edition is served as a web page, and the Windows edition comes
# as a zip (make windows-zip): nothing here applies to them.
if(EMSCRIPTEN OR WIN32)
  return()
endif()

set(BOSCO_DEBIAN_RELEASE 1)
set(BOSCO_MAINTAINER "bosco authors <bosco@bosco.invalid>")
set(BOSCO_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

# Manual pages and changelogs travel compressed with gzip -9n (no name, no
# time stamp), so the same sources always give the same bytes. They are
# compressed into the build tree; man reads the .gz as it is.
find_program(BOSCO_GZIP gzip)
set(BOSCO_DOC_DIR ${CMAKE_CURRENT_BINARY_DIR}/packaging)
set(BOSCO_COMPRESSED)
function(bosco_compress source name)
  set(output ${BOSCO_DOC_DIR}/${name}.gz)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${BOSCO_DOC_DIR}/${name}
    COMMAND ${BOSCO_GZIP} -9nf ${BOSCO_DOC_DIR}/${name}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  set(BOSCO_COMPRESSED ${BOSCO_COMPRESSED} ${output} PARENT_SCOPE)
endfunction()

if(BOSCO_GZIP)
  bosco_compress(${BOSCO_PACKAGING_DIR}/bosco.6 bosco.6)
  bosco_compress(${BOSCO_PACKAGING_DIR}/changelog changelog.Debian)
  add_custom_target(bosco_docs ALL DEPENDS ${BOSCO_COMPRESSED})
  set(BOSCO_MANUAL ${BOSCO_DOC_DIR}/bosco.6.gz)
  set(BOSCO_CHANGELOG ${BOSCO_DOC_DIR}/changelog.Debian.gz)
else()
  message(WARNING "gzip not found: the package gets its manual page uncompressed "
                  "and no changelog")
  set(BOSCO_MANUAL ${BOSCO_PACKAGING_DIR}/bosco.6)
  set(BOSCO_CHANGELOG)
endif()

install(TARGETS bosco RUNTIME DESTINATION games COMPONENT game)
# A stripped install (the package's) drops the compilers' notes in .comment
# as well: nothing reads them, and Debian strips them from its binaries.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/bosco\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT game)
endif()
install(FILES ${BOSCO_PACKAGING_DIR}/bosco.desktop DESTINATION share/applications COMPONENT game)
# The icon is drawn as bosco.svg; bosco.png is made from it by `make icon`
# and kept in the tree, so a build needs no SVG renderer.
install(FILES ${BOSCO_PACKAGING_DIR}/bosco.svg
        DESTINATION share/icons/hicolor/scalable/apps COMPONENT game)
install(FILES ${BOSCO_PACKAGING_DIR}/bosco.png
        DESTINATION share/icons/hicolor/256x256/apps COMPONENT game)
install(FILES ${BOSCO_PACKAGING_DIR}/org.example.bosco.metainfo.xml
        DESTINATION share/metainfo COMPONENT game)
# A plain install puts the manual page as it is written; the package carries
# it compressed, as Debian wants.
install(FILES ${BOSCO_PACKAGING_DIR}/bosco.6 DESTINATION share/man/man6 COMPONENT manual)
install(FILES ${BOSCO_MANUAL} DESTINATION share/man/man6 COMPONENT debian EXCLUDE_FROM_ALL)

# The copyright file, the changelog and the lintian overrides belong to the
# package alone: a plain install leaves them to whoever packages it.
install(FILES ${BOSCO_PACKAGING_DIR}/copyright ${BOSCO_CHANGELOG}
        DESTINATION share/doc/bosco
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${BOSCO_PACKAGING_DIR}/lintian-overrides
        DESTINATION share/lintian/overrides RENAME bosco
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME bosco)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the bosco authors")
set(CPACK_PACKAGE_CONTACT ${BOSCO_MAINTAINER})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text adventure in Italian: escape from a wood at night")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

# One package holding both components: the game and the package's own papers.
set(CPACK_COMPONENTS_ALL game debian)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${BOSCO_DEBIAN_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${BOSCO_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack puts the summary above this text and indents every line; an empty
# line becomes the paragraph mark.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Fuga dal bosco is an interactive fiction game played in Italian on an
80-column terminal. You come to in a strange wood at night, with no memory
of how you got there, and you have to find your way out alive.

Commands are typed in Italian, one a line: a verb in the imperative and
usually a noun, such as PRENDI PALA or GUARDA. A game can be saved and
taken up again later: in the current directory, or in the player's data
directory when the game is started from the desktop menu.")

include(CPack)
