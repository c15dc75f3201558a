// The board's store in one SQLite file: the default, with nothing to install or start. One
// connection behind a lock; the queue and its leases work as on PostgreSQL, for one process.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "board/sqliteStatement.h"
#include "board/store.h"

namespace board {
namespace {

// Each entry takes the schema from the version before it; the board applies those it lacks.
const char* const migrations[] = {
    R"(CREATE TABLE games (
           id INTEGER PRIMARY KEY, seed INTEGER NOT NULL,
           issued_ms INTEGER NOT NULL, expires_ms INTEGER NOT NULL, state TEXT NOT NULL,
           name TEXT NOT NULL DEFAULT '', received_ms INTEGER NOT NULL DEFAULT 0,
           recording BLOB, score INTEGER NOT NULL DEFAULT 0, reason TEXT NOT NULL DEFAULT '');
       CREATE INDEX games_board ON games (state, score DESC, issued_ms, id);
       CREATE TABLE checks (
           game INTEGER PRIMARY KEY REFERENCES games (id), queued_ms INTEGER NOT NULL,
           lease_until_ms INTEGER NOT NULL DEFAULT 0, attempts INTEGER NOT NULL DEFAULT 0);)",
};

constexpr const char* gameColumns =
    "id, seed, issued_ms, expires_ms, state, name, received_ms, score, reason";

gameRow readGame(statement& s) {
    gameRow g;
    g.id = s.integer(0);
    g.seed = static_cast<std::uint32_t>(s.integer(1));
    g.issuedMs = s.integer(2);
    g.expiresMs = s.integer(3);
    g.state = stateNamed(s.text(4)).value_or(gameState::refused);
    g.name = s.text(5);
    g.receivedMs = s.integer(6);
    g.score = static_cast<int>(s.integer(7));
    g.reason = s.text(8);
    return g;
}

class sqliteStore : public boardStore {
  public:
    explicit sqliteStore(const std::string& path) : path(path) {
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            throw storeError("cannot open the database " + path + ": " + why);
        }
        sqlite3_busy_timeout(db, 5000);
        try {
            exec("PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;");
            migrate();
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
    }
    ~sqliteStore() override {
        sqlite3_close(db);
        if (lockedFile >= 0) {
            close(lockedFile);
        }
    }

    bool addGame(const gameRow& g) override {
        std::lock_guard hold(lock);
        statement s(db,
                    "INSERT INTO games (id, seed, issued_ms, expires_ms, state) "
                    "VALUES (?1, ?2, ?3, ?4, 'issued') ON CONFLICT (id) DO NOTHING");
        s.bind(1, g.id).bind(2, g.seed).bind(3, g.issuedMs).bind(4, g.expiresMs).step();
        return sqlite3_changes(db) == 1;
    }

    std::optional<gameRow> findGame(std::int64_t id) override {
        std::lock_guard hold(lock);
        statement s(db,
                    (std::string("SELECT ") + gameColumns + " FROM games WHERE id = ?1").c_str());
        s.bind(1, id);
        return s.step() ? std::optional(readGame(s)) : std::nullopt;
    }

    int rankOf(const gameRow& g) override {
        std::lock_guard hold(lock);
        statement s(db,
                    "SELECT COUNT(*) FROM games WHERE state = 'accepted' AND (score > ?1 OR "
                    "(score = ?1 AND (issued_ms < ?2 OR (issued_ms = ?2 AND id < ?3))))");
        s.bind(1, g.score).bind(2, g.issuedMs).bind(3, g.id).step();
        return static_cast<int>(s.integer(0)) + 1;
    }

    bool queueRecording(std::int64_t id, const std::string& name, const std::string& recording,
                        std::int64_t nowMs) override {
        std::lock_guard hold(lock);
        transaction t(*this);
        statement s(db,
                    "UPDATE games SET state = 'checking', name = ?2, received_ms = ?3, "
                    "recording = ?4 WHERE id = ?1 AND state = 'issued'");
        s.bind(1, id).bindText(2, name).bind(3, nowMs).bindBlob(4, recording).step();
        if (sqlite3_changes(db) != 1) {
            return false;
        }
        statement q(db, "INSERT INTO checks (game, queued_ms) VALUES (?1, ?2)");
        q.bind(1, id).bind(2, nowMs).step();
        t.commit();
        return true;
    }

    bool refuseOnArrival(std::int64_t id, const std::string& name, const std::string& reason,
                         std::int64_t nowMs) override {
        std::lock_guard hold(lock);
        statement s(db,
                    "UPDATE games SET state = 'refused', name = ?2, received_ms = ?3, "
                    "reason = ?4 WHERE id = ?1 AND state = 'issued'");
        s.bind(1, id).bindText(2, name).bind(3, nowMs).bindText(4, reason).step();
        return sqlite3_changes(db) == 1;
    }

    std::optional<checkJob> takeCheck(std::int64_t nowMs, std::int64_t leaseUntilMs) override {
        std::lock_guard hold(lock);
        transaction t(*this);
        statement s(db,
                    "UPDATE checks SET lease_until_ms = ?2, attempts = attempts + 1 "
                    "WHERE game = (SELECT game FROM checks WHERE lease_until_ms <= ?1 "
                    "ORDER BY queued_ms, game LIMIT 1) RETURNING game, attempts");
        s.bind(1, nowMs).bind(2, leaseUntilMs);
        if (!s.step()) {
            return std::nullopt;
        }
        checkJob job{
            .game = s.integer(0), .attempts = static_cast<int>(s.integer(1)), .recording = {}};
        s.step();
        statement r(db, "SELECT recording FROM games WHERE id = ?1");
        r.bind(1, job.game);
        if (r.step()) {
            job.recording = r.text(0);
        }
        t.commit();
        return job;
    }

    bool settleCheck(std::int64_t game, bool accepted, int score,
                     const std::string& reason) override {
        std::lock_guard hold(lock);
        transaction t(*this);
        statement s(db,
                    "UPDATE games SET state = ?2, score = ?3, reason = ?4 "
                    "WHERE id = ?1 AND state = 'checking'");
        s.bind(1, game).bindText(2, accepted ? "accepted" : "refused").bind(3, score);
        s.bindText(4, reason).step();
        const bool settled = sqlite3_changes(db) == 1;
        statement d(db, "DELETE FROM checks WHERE game = ?1");
        d.bind(1, game).step();
        t.commit();
        return settled;
    }

    std::vector<boardEntry> top(int limit) override {
        std::lock_guard hold(lock);
        statement s(db,
                    "SELECT name, score, id, received_ms FROM games WHERE state = 'accepted' "
                    "ORDER BY score DESC, issued_ms, id LIMIT ?1");
        s.bind(1, limit);
        std::vector<boardEntry> entries;
        while (s.step()) {
            entries.push_back({static_cast<int>(entries.size()) + 1, s.text(0),
                               static_cast<int>(s.integer(1)), s.integer(2), s.integer(3)});
        }
        return entries;
    }

    std::optional<std::string> recordingOf(std::int64_t id, gameState state) override {
        std::lock_guard hold(lock);
        statement s(db, "SELECT recording FROM games WHERE id = ?1 AND state = ?2");
        s.bind(1, id).bindText(2, stateName(state));
        return s.step() ? std::optional(s.text(0)) : std::nullopt;
    }

    bool removeGame(std::int64_t id) override {
        std::lock_guard hold(lock);
        statement s(db, "UPDATE games SET state = 'removed' WHERE id = ?1 AND state = 'accepted'");
        s.bind(1, id).step();
        return sqlite3_changes(db) == 1;
    }

    int purgeUnsent(std::int64_t beforeMs) override {
        std::lock_guard hold(lock);
        statement s(db, "DELETE FROM games WHERE state = 'issued' AND expires_ms < ?1");
        s.bind(1, beforeMs).step();
        return sqlite3_changes(db);
    }

    std::vector<gameRow> acceptedGames() override {
        std::lock_guard hold(lock);
        statement s(db, (std::string("SELECT ") + gameColumns +
                         " FROM games WHERE state = 'accepted' ORDER BY issued_ms, id")
                            .c_str());
        std::vector<gameRow> games;
        while (s.step()) {
            games.push_back(readGame(s));
        }
        return games;
    }

    int schemaVersion() override {
        std::lock_guard hold(lock);
        statement s(db, "SELECT COALESCE(MAX(version), 0) FROM board_schema");
        s.step();
        return static_cast<int>(s.integer(0));
    }

    std::int64_t gameCount() override {
        std::lock_guard hold(lock);
        statement s(db, "SELECT COUNT(*) FROM games");
        s.step();
        return s.integer(0);
    }

    // One statement reads in one transaction: the games as of its first step.
    void eachStoredGame(const std::function<void(const storedGame&)>& take) override {
        std::lock_guard hold(lock);
        statement s(db, (std::string("SELECT ") + gameColumns +
                         ", recording, queued_ms, lease_until_ms, attempts, checks.game "
                         "FROM games LEFT JOIN checks ON checks.game = games.id ORDER BY id")
                            .c_str());
        while (s.step()) {
            storedGame g{.row = readGame(s), .recording = {}, .check = {}};
            if (!s.isNull(9)) {
                g.recording = s.text(9);
            }
            if (!s.isNull(13)) {
                g.check = queuedCheck{.queuedMs = s.integer(10),
                                      .leaseUntilMs = s.integer(11),
                                      .attempts = static_cast<int>(s.integer(12))};
            }
            take(g);
        }
    }

    int putStoredGames(const std::vector<storedGame>& games) override {
        std::lock_guard hold(lock);
        transaction t(*this);
        statement put(db,
                      "INSERT INTO games (id, seed, issued_ms, expires_ms, state, name, "
                      "received_ms, score, reason, recording) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
                      "?7, ?8, ?9, ?10) ON CONFLICT (id) DO NOTHING");
        statement queue(db,
                        "INSERT INTO checks (game, queued_ms, lease_until_ms, attempts) "
                        "VALUES (?1, ?2, ?3, ?4)");
        int written = 0;
        for (const storedGame& g : games) {
            const gameRow& r = g.row;
            put.reset();
            put.bind(1, r.id).bind(2, r.seed).bind(3, r.issuedMs).bind(4, r.expiresMs);
            put.bindText(5, stateName(r.state)).bindText(6, r.name).bind(7, r.receivedMs);
            put.bind(8, r.score).bindText(9, r.reason).bindBlob(10, g.recording).step();
            if (sqlite3_changes(db) != 1) {
                continue;
            }
            ++written;
            if (g.check) {
                queue.reset();
                queue.bind(1, r.id).bind(2, g.check->queuedMs).bind(3, g.check->leaseUntilMs);
                queue.bind(4, g.check->attempts).step();
            }
        }
        t.commit();
        return written;
    }

    // A shared lock on the database file, which flock keeps apart from SQLite's own locks: any
    // number of holders, and an exclusive lock tried elsewhere fails while one holds it.
    void markServing() override {
        if (flock(lockFile(), LOCK_SH) != 0) {
            throw storeError("cannot lock " + path + ": " + std::strerror(errno));
        }
    }

    bool servedElsewhere() override {
        if (flock(lockFile(), LOCK_EX | LOCK_NB) == 0) {
            flock(lockFile(), LOCK_UN);
            return false;
        }
        return errno == EWOULDBLOCK;
    }

  private:
    // BEGIN IMMEDIATE takes the write lock at once, so two steps of one change see no one else.
    class transaction {
      public:
        explicit transaction(sqliteStore& store) : store(store) { store.exec("BEGIN IMMEDIATE"); }
        ~transaction() {
            if (!done) {
                sqlite3_exec(store.db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
        }
        void commit() {
            store.exec("COMMIT");
            done = true;
        }

      private:
        sqliteStore& store;
        bool done = false;
    };

    void exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string why = message ? message : sqlite3_errmsg(db);
            sqlite3_free(message);
            throw storeError("SQLite: " + why);
        }
    }

    // Opened once and closed only after SQLite's own: closing any descriptor of the file would
    // drop the POSIX locks SQLite holds on it in this process.
    int lockFile() {
        if (lockedFile < 0) {
            lockedFile = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        }
        if (lockedFile < 0) {
            throw storeError("cannot open " + path + ": " + std::strerror(errno));
        }
        return lockedFile;
    }

    void migrate() {
        transaction t(*this);
        exec("CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)");
        statement s(db, "SELECT COALESCE(MAX(version), 0) FROM board_schema");
        s.step();
        const auto have = static_cast<std::size_t>(s.integer(0));
        const std::size_t latest = std::size(migrations);
        if (have > latest) {
            throw storeError("the database was made by a newer board (schema version " +
                             std::to_string(have) + ")");
        }
        for (std::size_t v = have; v < latest; ++v) {
            exec(migrations[v]);
        }
        exec("DELETE FROM board_schema");
        statement put(db, "INSERT INTO board_schema (version) VALUES (?1)");
        put.bind(1, static_cast<std::int64_t>(latest)).step();
        t.commit();
    }

    std::string path;
    sqlite3* db = nullptr;
    std::mutex lock;
    int lockedFile = -1;  // the flock of a serving board, or of the test for one
};

}  // namespace

std::unique_ptr<boardStore> openSqliteStore(const std::string& path) {
    return std::make_unique<sqliteStore>(path);
}

}  // namespace board
