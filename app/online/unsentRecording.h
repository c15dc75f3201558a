// Where a board game's recording is kept until the board has given its verdict: the player's data
// folder, so a send that fails leaves the game on disk for the player, not in a temporary folder.
#pragma once

#include <string>

// A new file for the game's recording in DATA/unsent/ (the folder made, readable by this user
// alone): a name from label (plain characters only) that no file has yet. Empty, with error set to
// one line, when there is no data folder or the folder cannot be made.
std::string newUnsentRecording(const std::string& dataFolder, const std::string& label,
                               std::string& error);
