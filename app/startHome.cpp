// The player's home among the start-up inputs, apart from the rest: the password database it may
// need is read through shared libraries, which zuvelo-replay, linked whole, goes without.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "app/startFolders.h"

namespace {

// HOME, or the password database's home when HOME is not set.
std::optional<std::string> homeFolder() {
    if (const char* home = std::getenv("HOME")) {
        return std::string(home);
    }
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? std::optional<std::string>(entry->pw_dir) : std::nullopt;
}

}  // namespace

startInputs readStartInputs(const std::string& sourceFolder, const std::string& buildFolder) {
    startInputs in = readPlaceInputs(sourceFolder, buildFolder);
    in.home = homeFolder();
    return in;
}
