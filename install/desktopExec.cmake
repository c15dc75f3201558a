# Run when installing: writes the desktop entry with the Exec its prefix needs. /usr and
# /usr/local keep the bare name (their bin/ is on every PATH, and the Debian package's
# /usr/games is on every login's); any other prefix gets the program's full path, quoted as the
# desktop entry rules ask when it holds more than plain characters.
# Needs desktopIn, desktopOut and binDir; CMAKE_INSTALL_PREFIX is the prefix being installed to.
set(exec zuvelo)
if(NOT CMAKE_INSTALL_PREFIX MATCHES "^/usr(/local)?/*$")
    string(REGEX REPLACE "/+$" "" prefix "${CMAKE_INSTALL_PREFIX}")
    set(exec "${prefix}/${binDir}/zuvelo")
    if(NOT exec MATCHES "^[A-Za-z0-9/._+-]+$")
        # Inside quotes ", `, $ and \ take a backslash, and the entry's own string escaping then
        # doubles every backslash; a % stands for itself as %%.
        string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
        string(REPLACE "\\" "\\\\" exec "${exec}")
        string(REPLACE "%" "%%" exec "${exec}")
        set(exec "\"${exec}\"")
    endif()
endif()
file(READ "${desktopIn}" entry)
string(REPLACE "Exec=zuvelo" "Exec=${exec}" entry "${entry}")
file(WRITE "${desktopOut}" "${entry}")
