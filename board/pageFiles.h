// The game's page served from its folder at /play/: each file with its type and the board's
// mark, and nothing outside the folder, whatever the path or a link in the folder says.
#pragma once

#include <optional>
#include <string>

#include "board/http.h"

namespace board {

// Adds /play/ and the redirect of /play for the folder given, or for the built page when there
// is one; none is fine (the API goes on). Logs what it serves.
void addPage(http::router& routes, std::string folder);

// The real path of the file that a path below /play/ names in the folder (root made canonical),
// the folder's index.html for a folder; none when it is outside the folder or no file.
std::optional<std::string> pageFile(const std::string& root, const std::string& below);

}  // namespace board
