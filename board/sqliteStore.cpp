// The board's store in one SQLite file: the default, with nothing to install or start. One
// connection behind a lock; the queue and its leases work as on PostgreSQL, for one process.
#include <sqlite3.h>

#include <mutex>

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
    // Limits shared by every board, retries that cost the game nothing, and refused games that
    // keep their verdict (for 30 days) but not their recording.
    R"(ALTER TABLE checks ADD COLUMN address TEXT NOT NULL DEFAULT '';
       ALTER TABLE checks ADD COLUMN retries INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE checks ADD COLUMN taken INTEGER NOT NULL DEFAULT 0;
       CREATE INDEX checks_address ON checks (address);
       ALTER TABLE games ADD COLUMN settled_ms INTEGER NOT NULL DEFAULT 0;
       UPDATE games SET settled_ms = received_ms WHERE state IN ('accepted', 'refused', 'removed');
       UPDATE games SET recording = NULL WHERE state = 'refused';
       CREATE INDEX games_settled ON games (state, settled_ms);
       CREATE TABLE rate_buckets (
           kind TEXT NOT NULL, address TEXT NOT NULL, tokens REAL NOT NULL,
           at_ms INTEGER NOT NULL, PRIMARY KEY (kind, address));
       CREATE INDEX rate_buckets_age ON rate_buckets (at_ms);)",
    // A token per game, kept as its hash; names claimed by their players, kept by the key every
    // look-alike shares, with the hash of the claimer's key. Games issued before have no token
    // and cannot be sent: they expire within minutes.
    R"(ALTER TABLE games ADD COLUMN token_hash TEXT NOT NULL DEFAULT '';
       CREATE TABLE names (
           compare_key TEXT PRIMARY KEY, name TEXT NOT NULL, key_hash TEXT NOT NULL,
           claimed_ms INTEGER NOT NULL);)",
};

constexpr const char* gameColumns =
    "id, seed, issued_ms, expires_ms, state, name, received_ms, score, reason, token_hash";

class statement {
  public:
    statement(sqlite3* db, const char* sql) : db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            throw storeError(std::string("SQLite: ") + sqlite3_errmsg(db));
        }
    }
    ~statement() { sqlite3_finalize(stmt); }
    statement(const statement&) = delete;
    statement& operator=(const statement&) = delete;

    statement& bind(int at, std::int64_t v) {
        sqlite3_bind_int64(stmt, at, v);
        return *this;
    }
    statement& bindText(int at, const std::string& v) {
        sqlite3_bind_text(stmt, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    statement& bindBlob(int at, const std::string& v) {
        sqlite3_bind_blob(stmt, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True while there is a row to read.
    bool step() {
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            throw storeError(std::string("SQLite: ") + sqlite3_errmsg(db));
        }
        return rc == SQLITE_ROW;
    }
    std::int64_t integer(int col) { return sqlite3_column_int64(stmt, col); }
    std::string text(int col) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, col));
        return p ? std::string(p, sqlite3_column_bytes(stmt, col)) : std::string();
    }

  private:
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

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
    g.tokenHash = s.text(9);
    return g;
}

class sqliteStore : public boardStore {
  public:
    explicit sqliteStore(const std::string& path) {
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
    ~sqliteStore() override { sqlite3_close(db); }

    bool addGame(const gameRow& g) override {
        std::lock_guard hold(lock);
        statement s(db,
                    "INSERT INTO games (id, seed, issued_ms, expires_ms, state, token_hash) "
                    "VALUES (?1, ?2, ?3, ?4, 'issued', ?5) ON CONFLICT (id) DO NOTHING");
        s.bind(1, g.id).bind(2, g.seed).bind(3, g.issuedMs).bind(4, g.expiresMs);
        s.bindText(5, g.tokenHash).step();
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

    queueResult queueRecording(std::int64_t id, const std::string& name, const std::string& address,
                               const std::string& recording, std::int64_t nowMs,
                               int mostQueued) override {
        std::lock_guard hold(lock);
        transaction t(*this);
        statement full(db, "SELECT COUNT(*) >= ?2 FROM checks WHERE address = ?1");
        full.bindText(1, address).bind(2, mostQueued).step();
        const bool addressFull = full.integer(0) != 0;
        statement s(db,
                    "UPDATE games SET state = 'checking', name = ?2, received_ms = ?3, "
                    "recording = ?4 WHERE id = ?1 AND state = 'issued' AND NOT ?5");
        s.bind(1, id).bindText(2, name).bind(3, nowMs).bindBlob(4, recording);
        s.bind(5, addressFull).step();
        if (sqlite3_changes(db) != 1) {
            return addressFull && findState(id) == "issued" ? queueResult::addressFull
                                                            : queueResult::sentAlready;
        }
        statement q(db, "INSERT INTO checks (game, queued_ms, address) VALUES (?1, ?2, ?3)");
        q.bind(1, id).bind(2, nowMs).bindText(3, address).step();
        t.commit();
        return queueResult::queued;
    }

    bool refuseOnArrival(std::int64_t id, const std::string& name, const std::string& reason,
                         std::int64_t nowMs) override {
        std::lock_guard hold(lock);
        statement s(db,
                    "UPDATE games SET state = 'refused', name = ?2, received_ms = ?3, "
                    "settled_ms = ?3, reason = ?4 WHERE id = ?1 AND state = 'issued'");
        s.bind(1, id).bindText(2, name).bind(3, nowMs).bindText(4, reason).step();
        return sqlite3_changes(db) == 1;
    }

    std::optional<checkJob> takeCheck(std::int64_t nowMs, std::int64_t leaseUntilMs) override {
        std::lock_guard hold(lock);
        transaction t(*this);
        statement s(db,
                    "UPDATE checks SET lease_until_ms = ?2, attempts = attempts + 1, taken = 1 "
                    "WHERE game = (SELECT game FROM checks WHERE lease_until_ms <= ?1 "
                    "ORDER BY queued_ms, game LIMIT 1) RETURNING game, attempts, retries");
        s.bind(1, nowMs).bind(2, leaseUntilMs);
        if (!s.step()) {
            return std::nullopt;
        }
        checkJob job{.game = s.integer(0),
                     .attempts = static_cast<int>(s.integer(1)),
                     .retries = static_cast<int>(s.integer(2)),
                     .recording = {}};
        s.step();
        statement r(db, "SELECT recording FROM games WHERE id = ?1");
        r.bind(1, job.game);
        if (r.step()) {
            job.recording = r.text(0);
        }
        t.commit();
        return job;
    }

    bool settleCheck(std::int64_t game, bool accepted, int score, const std::string& reason,
                     std::int64_t nowMs) override {
        std::lock_guard hold(lock);
        transaction t(*this);
        statement s(db,
                    "UPDATE games SET state = ?2, score = ?3, reason = ?4, settled_ms = ?5, "
                    "recording = CASE WHEN ?2 = 'accepted' THEN recording END "
                    "WHERE id = ?1 AND state = 'checking'");
        s.bind(1, game).bindText(2, accepted ? "accepted" : "refused").bind(3, score);
        s.bindText(4, reason).bind(5, nowMs).step();
        const bool settled = sqlite3_changes(db) == 1;
        statement d(db, "DELETE FROM checks WHERE game = ?1");
        d.bind(1, game).step();
        t.commit();
        return settled;
    }

    void releaseCheck(std::int64_t game, std::int64_t retryAtMs) override {
        std::lock_guard hold(lock);
        statement s(db,
                    "UPDATE checks SET lease_until_ms = ?2, retries = retries + 1, taken = 0 "
                    "WHERE game = ?1");
        s.bind(1, game).bind(2, retryAtMs).step();
    }

    int retryNow() override {
        std::lock_guard hold(lock);
        statement s(db, "UPDATE checks SET lease_until_ms = 0 WHERE taken = 0 AND retries > 0");
        s.step();
        return sqlite3_changes(db);
    }

    bool takeRateToken(const std::string& kind, const std::string& address, int perMinute,
                       std::int64_t nowMs) override {
        std::lock_guard hold(lock);
        // The bucket as it stands now: what it held, and what a minute refills since.
        statement s(db,
                    "INSERT INTO rate_buckets (kind, address, tokens, at_ms) "
                    "VALUES (?1, ?2, ?3 - 1, ?4) ON CONFLICT (kind, address) DO UPDATE SET "
                    "tokens = MIN(?3, tokens + (?4 - at_ms) * ?3 / 60000.0) - 1, at_ms = ?4 "
                    "WHERE MIN(?3, tokens + (?4 - at_ms) * ?3 / 60000.0) >= 1");
        s.bindText(1, kind).bindText(2, address).bind(3, perMinute).bind(4, nowMs).step();
        return sqlite3_changes(db) == 1;
    }

    bool claimName(const std::string& name, const std::string& compareKey,
                   const std::string& keyHash, std::int64_t nowMs) override {
        std::lock_guard hold(lock);
        statement s(db,
                    "INSERT INTO names (compare_key, name, key_hash, claimed_ms) "
                    "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (compare_key) DO NOTHING");
        s.bindText(1, compareKey).bindText(2, name).bindText(3, keyHash).bind(4, nowMs).step();
        return sqlite3_changes(db) == 1;
    }

    std::optional<nameClaim> claimOf(const std::string& compareKey) override {
        std::lock_guard hold(lock);
        statement s(db, "SELECT name, key_hash FROM names WHERE compare_key = ?1");
        s.bindText(1, compareKey);
        return s.step() ? std::optional(nameClaim{s.text(0), s.text(1)}) : std::nullopt;
    }

    bool releaseName(const std::string& compareKey) override {
        std::lock_guard hold(lock);
        statement s(db, "DELETE FROM names WHERE compare_key = ?1");
        s.bindText(1, compareKey).step();
        return sqlite3_changes(db) == 1;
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

    queueSummary queueStats() override {
        std::lock_guard hold(lock);
        statement s(db, "SELECT COUNT(*), COALESCE(MIN(queued_ms), 0) FROM checks");
        s.step();
        return {.waiting = static_cast<int>(s.integer(0)), .oldestMs = s.integer(1)};
    }

    int purgeRefused(std::int64_t beforeMs) override {
        std::lock_guard hold(lock);
        statement s(db, "DELETE FROM games WHERE state = 'refused' AND settled_ms < ?1");
        s.bind(1, beforeMs).step();
        return sqlite3_changes(db);
    }

    void purgeRateBuckets(std::int64_t beforeMs) override {
        std::lock_guard hold(lock);
        statement(db, "DELETE FROM rate_buckets WHERE at_ms < ?1").bind(1, beforeMs).step();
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

    std::string findState(std::int64_t id) {
        statement s(db, "SELECT state FROM games WHERE id = ?1");
        s.bind(1, id);
        return s.step() ? s.text(0) : std::string();
    }

    void exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string why = message ? message : sqlite3_errmsg(db);
            sqlite3_free(message);
            throw storeError("SQLite: " + why);
        }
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

    sqlite3* db = nullptr;
    std::mutex lock;
};

}  // namespace

std::unique_ptr<boardStore> openSqliteStore(const std::string& path) {
    return std::make_unique<sqliteStore>(path);
}

}  // namespace board
