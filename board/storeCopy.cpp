// The import and backup commands: every game carried whole through the stores' own reading and
// writing, and SQLite's online backup for a SQLite board, which copies a live file consistently
// where a plain copy of the file could catch a write half done.
#include "board/storeCopy.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace board {
namespace {

namespace fs = std::filesystem;

// Games written in one transaction: few enough to hold in memory with their recordings.
constexpr std::size_t gamesPerWrite = 200;
// A backup step that finds the file locked (a checkpoint of the serving board) waits and tries
// again, this many times.
constexpr int backupTries = 300;
constexpr auto backupPause = std::chrono::milliseconds(100);

std::string gamesText(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " game" : " games");
}

bool isSqlite(const std::string& database) {
    return database.starts_with("sqlite:");
}

std::string sqlitePath(const std::string& database) {
    return database.substr(7);
}

// An existing store: opening "sqlite:PATH" would make an empty file where a mistyped path
// points, and copy nothing from it.
std::unique_ptr<boardStore> openExisting(const std::string& database) {
    std::error_code failed;
    if (isSqlite(database) && !fs::is_regular_file(sqlitePath(database), failed)) {
        throw storeError("there is no database at " + sqlitePath(database));
    }
    return openStore(database);
}

// A file name beside target, free now, for writing the copy before it takes target's name.
std::string scratchBeside(const std::string& target) {
    std::string pattern = target + ".partial-XXXXXX";
    const int made = mkstemp(pattern.data());
    if (made < 0) {
        throw storeError("cannot write beside " + target + ": " + std::strerror(errno));
    }
    close(made);
    return pattern;
}

// Removes the scratch file (and what SQLite kept beside it) unless the copy took its place.
struct scratchFile {
    std::string path;
    ~scratchFile() {
        for (const char* end : {"", "-wal", "-shm", "-journal"}) {
            unlink((path + end).c_str());
        }
    }
};

void sqliteCheck(int rc, sqlite3* db, const std::string& what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        throw storeError(what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    }
}

struct sqliteHandle {
    sqlite3* db = nullptr;
    sqliteHandle(const std::string& path, int flags) {
        const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
        sqliteCheck(rc, db, "cannot open " + path);
        sqlite3_busy_timeout(db, 5000);
    }
    ~sqliteHandle() { sqlite3_close(db); }
};

// SQLite's online backup in one step: it reads the source in one read transaction, which in
// WAL mode the serving board's writes neither disturb nor wait for.
void backupSqlite(const std::string& source, const std::string& target) {
    sqliteHandle from(source, SQLITE_OPEN_READWRITE);
    sqliteHandle to(target, SQLITE_OPEN_READWRITE);
    sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    sqliteCheck(backup ? SQLITE_OK : SQLITE_ERROR, to.db, "cannot back up " + source);
    int rc = SQLITE_OK;
    for (int tries = 0; tries < backupTries; ++tries) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) {
            break;
        }
        std::this_thread::sleep_for(backupPause);
    }
    sqlite3_backup_finish(backup);
    sqliteCheck(rc, to.db, "the backup of " + source + " failed");
}

std::string firstValue(sqliteHandle& copy, const char* sql) {
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v2(copy.db, sql, -1, &s, nullptr);
    const bool row = rc == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW;
    const auto* text = row ? sqlite3_column_text(s, 0) : nullptr;
    std::string value = text ? reinterpret_cast<const char*>(text) : "";
    sqlite3_finalize(s);
    if (rc != SQLITE_OK) {
        throw storeError("the copy is not a board's database: " +
                         std::string(sqlite3_errmsg(copy.db)));
    }
    return value;
}

// Checks a finished backup as a board would read it: whole, with its games and schema.
std::string describeCopy(const std::string& file) {
    sqliteHandle copy(file, SQLITE_OPEN_READONLY);
    if (const std::string check = firstValue(copy, "PRAGMA quick_check"); check != "ok") {
        throw storeError("the copy is damaged: " + check);
    }
    return gamesText(std::stoll(firstValue(copy, "SELECT COUNT(*) FROM games"))) +
           " (schema version " + firstValue(copy, "SELECT MAX(version) FROM board_schema") + ")";
}

}  // namespace

copyCount copyGames(boardStore& from, boardStore& to, bool merge) {
    if (!merge && to.gameCount() > 0) {
        throw storeError("the destination holds games already");
    }
    copyCount count;
    std::vector<storedGame> batch;
    const auto flush = [&] {
        count.written += to.putStoredGames(batch);
        batch.clear();
    };
    from.eachStoredGame([&](const storedGame& game) {
        ++count.read;
        batch.push_back(game);
        if (batch.size() == gamesPerWrite) {
            flush();
        }
    });
    flush();
    // The names go with the games: a player's key keeps working on the board's new store. A
    // name claimed there already stays its claimer's.
    for (const claimedName& claim : from.claimedNames()) {
        to.claimName(claim.name, claim.compareKey, claim.keyHash, claim.claimedMs);
    }
    return count;
}

int importBoard(const std::string& to, const std::string& from, bool merge) {
    if (to == from) {
        std::fprintf(stderr, "zuvelo-board: %s is the store imported into\n", from.c_str());
        return 2;
    }
    const auto source = openExisting(from);
    if (source->servedElsewhere()) {
        std::fprintf(stderr,
                     "zuvelo-board: a board is serving %s: stop it before importing from it, or "
                     "import a backup of it (zuvelo-board --database %s backup FILE)\n",
                     from.c_str(), from.c_str());
        return 1;
    }
    const auto destination = openStore(to);
    if (const std::int64_t held = destination->gameCount(); held > 0 && !merge) {
        std::fprintf(stderr,
                     "zuvelo-board: %s holds %s already: import into an empty store, or add "
                     "--merge to take only the games it lacks\n",
                     to.c_str(), gamesText(held).c_str());
        return 1;
    }
    const copyCount count = copyGames(*source, *destination, merge);
    std::printf("imported %lld of %s from %s (schema version %d)\n",
                static_cast<long long>(count.written), gamesText(count.read).c_str(), from.c_str(),
                destination->schemaVersion());
    if (const std::int64_t there = count.read - count.written; there > 0) {
        std::printf("%s %s there already and left as %s\n", gamesText(there).c_str(),
                    there == 1 ? "was" : "were", there == 1 ? "it was" : "they were");
    }
    return 0;
}

int backupBoard(const std::string& database, const std::string& file) {
    std::error_code failed;
    if (fs::exists(fs::symlink_status(file, failed))) {
        std::fprintf(stderr, "zuvelo-board: %s exists: a backup goes to a new file\n",
                     file.c_str());
        return 1;
    }
    scratchFile scratch{scratchBeside(file)};
    // The file as it is: opening it as a store would migrate it under a board that may be older.
    if (isSqlite(database)) {
        if (!fs::is_regular_file(sqlitePath(database), failed)) {
            throw storeError("there is no database at " + sqlitePath(database));
        }
        backupSqlite(sqlitePath(database), scratch.path);
    } else {
        const auto source = openStore(database);
        copyGames(*source, *openSqliteStore(scratch.path), false);
    }
    const std::string facts = describeCopy(scratch.path);
    // A link fails where a file of that name appeared meanwhile: nothing is written over.
    if (link(scratch.path.c_str(), file.c_str()) != 0) {
        throw storeError("cannot write " + file + ": " + std::strerror(errno));
    }
    std::printf("backed up %s of %s to %s\n", facts.c_str(), database.c_str(), file.c_str());
    return 0;
}

}  // namespace board
