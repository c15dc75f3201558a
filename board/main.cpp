// The zuvelo-board program: serves the world board, or takes a game off it, or replays every
// accepted game again after an update of the game.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "board/admission.h"
#include "board/boardOptions.h"
#include "board/checkWorkers.h"
#include "board/checker.h"
#include "board/common.h"
#include "board/names.h"
#include "board/server.h"
#include "board/store.h"
#include "board/storeCopy.h"

#ifndef ZUVELO_VERSION
// The version that --version prints when the build defines none of its own.
#define ZUVELO_VERSION "unknown"
#endif

namespace {

using namespace board;
namespace fs = std::filesystem;

// Tries of an accepted game's replay that the board fails before check-all gives it up.
constexpr int mostRechecks = 3;

// $XDG_DATA_HOME/zuvelo-board/board.sqlite, or under ~/.local/share when that is not absolute.
std::string defaultDatabase() {
    // Both variables are read once; a value that is not an absolute path is passed over, so a
    // relative XDG_DATA_HOME falls back to HOME.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    fs::path folder;
    if (xdg && xdg[0] == '/') {
        folder = fs::path(xdg) / "zuvelo-board";
    } else if (home && home[0] == '/') {
        folder = fs::path(home) / ".local/share/zuvelo-board";
    } else {
        throw storeError("neither XDG_DATA_HOME nor HOME says where to keep the board");
    }
    // The error_code overload reports failure here instead of throwing, and a folder that already
    // exists is not a failure.
    std::error_code failed;
    fs::create_directories(folder, failed);
    if (failed) {
        throw storeError("cannot make the folder " + folder.string() + ": " + failed.message());
    }
    // The sqlite: prefix makes the string name the kind of store as well as its file, the same
    // string that main hands to openStore.
    return "sqlite:" + (folder / "board.sqlite").string();
}

// The folder of the running program, read from /proc/self/exe. When that link cannot be read, the
// bare name is returned, and main's access check then looks for it in the current folder, not on
// PATH.
std::string programBeside(const char* name) {
    std::error_code failed;
    const fs::path self = fs::read_symlink("/proc/self/exe", failed);
    return failed ? std::string(name) : (self.parent_path() / name).string();
}

int removeEntry(boardStore& store, const std::string& game) {
    // At most 16 digits keeps std::stoll below its overflow at 19 digits. An empty value, a sign
    // or a space is refused with the same message as an unknown game.
    const bool digits = !game.empty() && game.size() <= 16 &&
                        game.find_first_not_of("0123456789") == std::string::npos;
    // Short-circuiting means stoll runs only on a string that has passed the digit test, so it
    // cannot throw here.
    if (!digits || !store.removeGame(std::stoll(game))) {
        std::fprintf(stderr, "zuvelo-board: no accepted game %s\n", printable(game).c_str());
        return 1;
    }
    // The game is printed unfiltered because it is only digits by now.
    std::printf("removed game %s from the board\n", game.c_str());
    return 0;
}

int releaseName(boardStore& store, const std::string& name) {
    // A name with a problem under the game's rule comes back from judgeName with an empty key, so
    // it ends as not found without touching the store.
    const judgedName judged = judgeName(name);
    if (judged.compareKey.empty() || !store.releaseName(judged.compareKey)) {
        std::fprintf(stderr, "zuvelo-board: no claimed name looks like \"%s\"\n",
                     printable(name).c_str());
        return 1;
    }
    std::printf("released the name \"%s\": anyone may claim it now\n", printable(name).c_str());
    return 0;
}

// Checks once more what the board failed to check (a board fault is not the game's).
checkVerdict recheck(const std::string& recording, const checkLimits& limits, int score) {
    // Up to mostRechecks tries, one second apart, and only while the board itself failed. An
    // acceptance or a refusal by the game ends at once. After three board faults the last verdict
    // still carries boardFault for the caller.
    checkVerdict verdict;
    for (int attempt = 0; attempt < mostRechecks; ++attempt) {
        verdict = checkRecording(recording, limits, score);
        if (!verdict.boardFault) {
            break;
        }
        sleep(1);
    }
    return verdict;
}

// The games still waiting for their check first, those the board failed included, then every
// accepted game again.
int checkAll(boardStore& store, const checkLimits& limits) {
    checkCounts waiting;
    // The waiting games the board failed are included: retryNow is called before the loop below
    // drains the queue.
    store.retryNow();
    // checkNext settles one waiting check per call and adds to the counts until it returns false.
    while (checkNext(store, limits, waiting)) {
    }
    if (waiting.accepted + waiting.refused + waiting.retries > 0) {
        std::printf("waiting games checked: %llu accepted, %llu refused, %llu to try again\n",
                    static_cast<unsigned long long>(waiting.accepted.load()),
                    static_cast<unsigned long long>(waiting.refused.load()),
                    static_cast<unsigned long long>(waiting.retries.load()));
    }
    int failed = 0;
    int unchecked = 0;
    const std::vector<gameRow> games = store.acceptedGames();
    for (const gameRow& game : games) {
        // The recording is asked for in the accepted state only. A missing one is reported with
        // its own reason instead of a replay.
        const auto recording = store.recordingOf(game.id, gameState::accepted);
        const checkVerdict verdict = recording ? recheck(*recording, limits, game.score)
                                               : checkVerdict{.reason = "its recording is gone"};
        if (!verdict.accepted) {
            std::printf("%lld: %s%s\n", static_cast<long long>(game.id),
                        verdict.boardFault ? "not checked: " : "", verdict.reason.c_str());
            // The conditional picks which counter is incremented: board faults count as unchecked,
            // every other refusal as failed.
            ++(verdict.boardFault ? unchecked : failed);
        }
    }
    std::printf("%d of %zu accepted games no longer replay\n", failed, games.size());
    if (unchecked > 0) {
        std::printf("%d could not be checked: the board failed them\n", unchecked);
    }
    // Exits 0 only when nothing failed, nothing went unchecked and no waiting game is left to try
    // again. For example, one game the board failed makes it 1.
    return failed + unchecked + static_cast<int>(waiting.retries) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    boardOptions options;
    std::string error;
    // argv[0] is skipped when present. A parse error exits 2, apart from the 1 of runtime
    // failures.
    if (!parseBoardOptions({argv + (argc > 0 ? 1 : 0), argv + argc}, options, error)) {
        std::fprintf(stderr, "zuvelo-board: %s\n%s", error.c_str(), boardUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(boardUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("zuvelo-board %s\n", ZUVELO_VERSION);
        return 0;
    }
    // Set before any check runs, so the serving workers and check-all both see the accepted
    // versions.
    acceptGameVersions(options.acceptVersions);
    const checkLimits limits{.program = options.replayProgram.empty()
                                            ? programBeside("zuvelo-replay")
                                            : options.replayProgram,
                             .seconds = options.checkSeconds,
                             .memoryMb = options.checkMemoryMb};
    // A board that cannot replay would refuse every honest game: it does not start.
    if (options.command.empty() || options.command[0] == "check-all") {
        // Only serving and check-all replay games; backup, import, remove and release-name run
        // without the replay program.
        if (access(limits.program.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "zuvelo-board: cannot run the replay program %s\n",
                         limits.program.c_str());
            return 1;
        }
    }
    try {
        // defaultDatabase throws storeError when no home is known or the folder cannot be made,
        // which the catch below turns into exit 1.
        const std::string database =
            options.database.empty() ? defaultDatabase() : options.database;
        // Backup and import take the database string themselves, before any store is opened here.
        if (!options.command.empty() && options.command[0] == "backup") {
            return backupBoard(database, options.command[1]);
        }
        if (!options.command.empty() && options.command[0] == "import") {
            return importBoard(database, options.command[1], options.merge);
        }
        const auto store = openStore(database);
        if (options.command.empty()) {
            store->markServing();  // an import from this store now refuses, while it serves
            return serve(*store, options, limits);
        }
        if (options.command[0] == "release-name") {
            return releaseName(*store, options.command[1]);
        }
        // Every command other than remove that reaches here is check-all.
        return options.command[0] == "remove" ? removeEntry(*store, options.command[1])
                                              : checkAll(*store, limits);
    } catch (const storeError& e) {
        std::fprintf(stderr, "zuvelo-board: %s\n", e.what());
        return 1;
    }
}
