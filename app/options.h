// The command line: the game's options, read by CLI11, the choices that go together, and the
// usage text made from the same options.
#pragma once

#include <string>
#include <vector>

// What the command line asked for.
struct commandLine {
    bool help = false;
    bool version = false;
    bool colourMarks = false;  // a white-and-black mark per colour, for colour-blind players
    std::string recordFile;    // absolute; empty when the game is not recorded
    std::string replayFile;    // absolute; empty when no recording is played back
    std::string boardUrl;      // the world board the game goes to; empty: none
    std::string playerName;    // the name shown on the board
};

namespace CLI {
class App;
}

// Puts the program's options into app, in the order the usage lists them, each filling line.
// Start-up changes into the game's data folder after the parse, so a file named relative to the
// player's working folder is made absolute here.
void addProgramOptions(CLI::App& app, commandLine& line);

// Fills line from args (argv without the program name) by the options given. False, with error
// set to one line saying what is wrong, on an unknown option, a stray argument, a missing value,
// or options that do not go together (a board without a valid name, a board game that is also
// recorded or replayed).
bool parseCommandLine(const std::vector<std::string>& args, commandLine& line, std::string& error);

// The usage text: how to start the program and one line per option.
std::string usageText();

// Handles --help, --version and errors for main: the exit status when the program should end
// now (0 after help or version on stdout, 2 after an error and the usage on stderr), -1 to go on.
int answerCommandLine(int argc, const char* const* argv, commandLine& line);
