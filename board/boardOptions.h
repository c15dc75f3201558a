// The board's command line: a table of options, the subcommand, and the usage made from both.
#pragma once

#include <string>
#include <vector>

namespace board {

// Sanitizer builds reserve terabytes of address space, so their replays run without a limit.
#ifdef ZUVELO_BOARD_NO_MEMORY_LIMIT
constexpr long defaultCheckMemoryMb = 0;
#else
constexpr long defaultCheckMemoryMb = 512;
#endif

struct boardOptions {
    bool help = false;
    bool version = false;
    std::string listen = "127.0.0.1:8080";
    std::string database;  // empty: SQLite in the board's data folder
    int workers = 2;
    bool trustProxy = false;
    std::string replayProgram;  // empty: zuvelo-replay beside zuvelo-board
    int checkSeconds = 20;
    long checkMemoryMb = defaultCheckMemoryMb;
    int gamesPerMinute = 30;
    int recordingsPerMinute = 30;
    int namesPerMinute = 10;
    int connectionsPerAddress = 16;  // open at once from one address; not behind --trust-proxy
    int requestSeconds = 20;         // for a whole request, its headers and its body
    int queuedPerAddress = 10;
    std::string page;  // the page served at /play/; empty: build/web if there
    std::vector<std::string> acceptVersions;  // game versions taken besides the board's own
    bool merge = false;                       // import: only the games the store lacks
    // Empty (serve), {"remove", GAME}, {"release-name", NAME}, {"check-all"}, {"backup", FILE} or
    // {"import", FROM}.
    std::vector<std::string> command;
};

// Fills options from args (argv without the program's name). False, with error set to one line,
// on an unknown option, a bad value or an unknown subcommand.
bool parseBoardOptions(const std::vector<std::string>& args, boardOptions& options,
                       std::string& error);

std::string boardUsage();

}  // namespace board
