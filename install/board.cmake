# The zuvelo-board Debian package: the board and the replay it runs, the page it serves, its
# systemd unit and settings, its manuals and the README's part for its operator. Its files are
# the "board" component, left out of a plain `cmake --install`, which installs the game alone.
set(boardSource ${CMAKE_CURRENT_SOURCE_DIR}/install/board)
set(boardBuild ${CMAKE_CURRENT_BINARY_DIR}/install/board)
# The built page, packed when it is there (tools/build-web makes it; ./check builds it before
# the package). Without it the board serves its API and ranking, and says that it has no page.
set(ZUVELO_WEB_PAGE ${CMAKE_CURRENT_SOURCE_DIR}/build/web
    CACHE PATH "The page the board's package serves at /play/ (tools/build-web builds it)")

# The README's part for the board's operator, from its heading to the next of its level.
add_custom_command(OUTPUT ${boardBuild}/operating.md
                   COMMAND sh -c "awk '/^## /{on = $0 == \"## Running a board\"} on' \
'${CMAKE_CURRENT_SOURCE_DIR}/README.md' > operating.md"
                   DEPENDS README.md WORKING_DIRECTORY ${boardBuild} VERBATIM)
set(boardDocs ${boardBuild}/operating.md)
foreach(doc zuvelo-board.1 zuvelo-replay.1)
    add_custom_command(OUTPUT ${boardBuild}/${doc}.gz
                       COMMAND sh -c "gzip -9n -c '${boardSource}/${doc}' > '${doc}.gz'"
                       DEPENDS ${boardSource}/${doc} WORKING_DIRECTORY ${boardBuild} VERBATIM)
    list(APPEND boardDocs ${boardBuild}/${doc}.gz)
endforeach()
file(MAKE_DIRECTORY ${boardBuild})
add_custom_target(zuvelo_board_docs ALL DEPENDS ${boardDocs})

macro(boardInstall)
    install(${ARGN} COMPONENT board EXCLUDE_FROM_ALL)
endmacro()
boardInstall(TARGETS zuvelo-board zuvelo-replay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
boardInstall(FILES ${boardBuild}/zuvelo-board.1.gz ${boardBuild}/zuvelo-replay.1.gz
             DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
boardInstall(FILES ${installSource}/copyright ${installBuild}/changelog.gz
             ${boardBuild}/operating.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zuvelo-board)
boardInstall(DIRECTORY ${ZUVELO_WEB_PAGE}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zuvelo-board/page
             OPTIONAL)
boardInstall(FILES ${boardSource}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
             RENAME zuvelo-board)
# Where Debian's systemd and its services keep them, whatever the prefix.
boardInstall(FILES ${boardSource}/zuvelo-board.service DESTINATION /lib/systemd/system)
boardInstall(FILES ${boardSource}/zuvelo-board.default DESTINATION /etc/default
             RENAME zuvelo-board)

# Two packages from one cpack -G DEB: the game's, as before, and the board's.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game board)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME zuvelo)
set(CPACK_DEBIAN_BOARD_PACKAGE_NAME zuvelo-board)
set(CPACK_DEBIAN_BOARD_PACKAGE_SECTION net)
set(CPACK_DEBIAN_BOARD_DESCRIPTION
    "world score board of Zuvelo that checks every score by replaying it
The world board of the Zuvelo game: it issues the seed of every game played
for it, replays each game's recording in a child process limited in time and
memory, and ranks only the scores the replays reach. It keeps its games in
SQLite or PostgreSQL, serves the game's page and its ranking, and runs as a
systemd service of its own user.")
# The replay loads the game's pictures and sounds as the game does, from the game's package of
# the same version, whose game it checks.
set(CPACK_DEBIAN_BOARD_PACKAGE_DEPENDS "zuvelo (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_BOARD_PACKAGE_CONTROL_EXTRA ${boardSource}/conffiles ${boardSource}/postinst
    ${boardSource}/prerm ${boardSource}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
