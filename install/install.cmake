# Install rules for any prefix (the program in bin/, its pictures and sounds in share/zuvelo/, the
# desktop entry, icons, AppStream data and manual) and the Debian package CPack makes from them
# (with the board's, install/board.cmake).
include(GNUInstallDirs)
# Every rule here is the game's; install/board.cmake adds the board's package.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME game)

set(ZUVELO_APP_ID org.zuvelo.Zuvelo)
set(ZUVELO_LICENSE "MIT AND CC-BY-4.0")
set(ZUVELO_RELEASE_DATE 2026-12-16)
set(ZUVELO_HOMEPAGE "https://zuvelo.org" CACHE STRING "The game's web page, shown by software centres")
set(ZUVELO_MAINTAINER "The Zuvelo developers <maintainers@zuvelo.org>"
    CACHE STRING "The Debian package's maintainer")
set(installSource ${CMAKE_CURRENT_SOURCE_DIR}/install)
set(installBuild ${CMAKE_CURRENT_BINARY_DIR}/install)
# Whatever the builder's umask, folders come out as Debian wants them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

configure_file(${installSource}/${ZUVELO_APP_ID}.metainfo.xml.in
               ${installBuild}/${ZUVELO_APP_ID}.metainfo.xml @ONLY)

# The manual and the changelog compressed as Debian keeps them, without a time stamp so every build
# gives the same bytes.
set(compressedDocs)
foreach(doc zuvelo.6 changelog)
    add_custom_command(OUTPUT ${installBuild}/${doc}.gz
                       COMMAND sh -c "gzip -9n -c '${installSource}/${doc}' > '${doc}.gz'"
                       DEPENDS ${installSource}/${doc} WORKING_DIRECTORY ${installBuild} VERBATIM)
    list(APPEND compressedDocs ${installBuild}/${doc}.gz)
endforeach()
add_custom_target(zuvelo_docs ALL DEPENDS ${compressedDocs})

install(TARGETS zuvelo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY pic sound DESTINATION ${CMAKE_INSTALL_DATADIR}/zuvelo)
# The menu runs Exec without the login's PATH: a prefix whose bin/ is not on every PATH gets
# the program's full path, decided when installing, as `cmake --install --prefix` chooses the
# prefix only then.
install(CODE "set(desktopIn \"${installSource}/${ZUVELO_APP_ID}.desktop\")
set(desktopOut \"${installBuild}/${ZUVELO_APP_ID}.desktop\")
set(binDir \"${CMAKE_INSTALL_BINDIR}\")")
install(SCRIPT ${installSource}/desktopExec.cmake)
install(FILES ${installBuild}/${ZUVELO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${installBuild}/${ZUVELO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 32 48 64 128 256)
    install(FILES ${installSource}/icons/${size}x${size}/zuvelo.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES assets/icon/zuvelo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${installBuild}/zuvelo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${installSource}/copyright ${installBuild}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack -G DEB: zuvelo_VERSION_ARCH.deb, the program in /usr/games as Debian keeps games.
set(CPACK_PACKAGE_NAME zuvelo)
set(CPACK_PACKAGE_VENDOR "The Zuvelo developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${installSource}/gamesFolder.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZUVELO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZUVELO_HOMEPAGE}")
# The first line is the summary: each package has its own (CPack's one summary would head both).
set(CPACK_DEBIAN_GAME_DESCRIPTION
    "mouse shooting game with shots that land later
A small shooting game for the mouse. Shots do not fly: each one stays where
it was fired, shrinks for half a second and lands, and only a landed shot
hits. Coloured circles, squares and triangles cross the field for 50 seconds;
a box names the colour and shade that count. The five best scores are kept.")
# The libraries the program links come from dpkg-shlibdeps; the rest it loads at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl4 comes from dpkg-shlibdeps too; named here as the world board's client needs it.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS
    "libfluidsynth3, timgm6mb-soundfont, fonts-dejavu-core, fonts-open-sans, libcurl4")
# CPack itself is included by install/board.cmake, once the board's package is described too.
