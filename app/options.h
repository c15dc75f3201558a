// The command line: a table of options, the parse of argv against it, and the usage text made
// from the same table.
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

// One option. An option with a value names it in valueName ("FILE") and takes it as the next
// argument or after "=" ("--name=VALUE"); apply receives it (nullptr for an option without one).
// Start-up changes into the game's data folder after the parse, so apply should make a relative
// file name absolute while the working folder is still the player's.
struct optionEntry {
    const char* name;
    const char* valueName;
    const char* help;
    void (*apply)(commandLine& line, const char* value);
};

// The options the program knows, in the order the usage lists them.
const std::vector<optionEntry>& programOptions();

// Fills line from args (argv without the program name) by the options given. False, with error
// set to one line saying what is wrong, on an unknown option, a stray argument, a missing value,
// or options that do not go together (a board without a valid name, a board game that is also
// recorded or replayed).
bool parseCommandLine(const std::vector<std::string>& args, commandLine& line, std::string& error,
                      const std::vector<optionEntry>& options = programOptions());

// The usage text: how to start the program and one line per option.
std::string usageText();

// Handles --help, --version and errors for main: the exit status when the program should end
// now (0 after help or version on stdout, 2 after an error and the usage on stderr), -1 to go on.
int answerCommandLine(int argc, const char* const* argv, commandLine& line);
