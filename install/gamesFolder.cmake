# Run by CPack before it packs: Debian keeps games in /usr/games, so the program moves there from
# the staged /usr/bin; it still finds its data as ../share/zuvelo.
# The game's own folder when CPack makes a package per component.
set(staged "${CPACK_TEMPORARY_DIRECTORY}/game/usr")
if(NOT EXISTS "${staged}")
    set(staged "${CPACK_TEMPORARY_DIRECTORY}/usr")
endif()
if(EXISTS "${staged}/bin/zuvelo")
    file(MAKE_DIRECTORY "${staged}/games")
    file(RENAME "${staged}/bin/zuvelo" "${staged}/games/zuvelo")
    file(REMOVE "${staged}/bin")
    file(REMOVE_RECURSE "${staged}/bin")
endif()
