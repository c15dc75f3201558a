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
#include "board/storeSql.h"

namespace board {
namespace {

// Keeps the board's games, check queue, rate buckets and name claims in one SQLite file through a
// single connection. The constructor opens the file, turns on WAL and foreign keys, and migrates
// the schema before any other call can run. Each data method takes the mutex, prepares one of the
// shared SQL texts, binds, steps, and reads sqlite3_changes to learn whether a row was written.
// Changes of several steps run inside a transaction begun with BEGIN IMMEDIATE, which rolls back
// on scope exit unless committed. A second, read-only descriptor of the file carries flock locks
// telling other processes whether the file is being served.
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
    explicit sqliteStore(const std::string& path) : path(path) {
        // READWRITE with CREATE makes the file when it is missing; on failure db may hold a handle
        // needing close, or stay null when memory ran out.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            throw storeError("cannot open the database " + path + ": " + why);
        }
        // Waits up to five seconds on a lock held by another connection, such as a backup, before
        // a step fails as busy.
        sqlite3_busy_timeout(db, 5000);
        // A throwing constructor runs no destructor, so the handle is closed here before
        // rethrowing.
        try {
            // WAL lets readers go on while one writer writes; foreign keys are a per-connection
            // setting in SQLite, so each open sets them again.
            exec("PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;");
            migrate();
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
    }
    ~sqliteStore() override {
        // The database closes before the lock descriptor, as lockFile requires.
        sqlite3_close(db);
        if (lockedFile >= 0) {
            close(lockedFile);
        }
    }

    bool addGame(const gameRow& g) override {
        // sqlite3_changes counts rows changed by the last statement on this connection, so each
        // such check must follow its step with nothing run between; the mutex keeps other threads
        // from running one.
        std::lock_guard hold(lock);
        statement s(db, sql::addGame);
        s.bind(1, g.id).bind(2, g.seed).bind(3, g.issuedMs).bind(4, g.expiresMs);
        s.bindText(5, g.tokenHash).step();
        return sqlite3_changes(db) == 1;
    }

    std::optional<gameRow> findGame(std::int64_t id) override {
        std::lock_guard hold(lock);
        statement s(db, sql::findGame);
        s.bind(1, id);
        return s.step() ? std::optional(readGame(s)) : std::nullopt;
    }

    int rankOf(const gameRow& g) override {
        std::lock_guard hold(lock);
        statement s(db, sql::rankOf);
        s.bind(1, g.score).bind(2, g.issuedMs).bind(3, g.id).step();
        // The query's count plus one: a game with three placed before it ranks fourth.
        return static_cast<int>(s.integer(0)) + 1;
    }

    queueResult queueRecording(std::int64_t id, const std::string& name, const std::string& address,
                               const std::string& recording, std::int64_t nowMs,
                               int mostQueued) override {
        std::lock_guard hold(lock);
        // Every return before commit leaves the transaction to roll back, so a refused recording
        // writes nothing.
        transaction t(*this);
        statement full(db, sql::addressFull);
        full.bindText(1, address).bind(2, mostQueued).step();
        const bool addressFull = full.integer(0) != 0;
        // The update takes the cap's answer as its fifth value, so one statement both stores the
        // recording and respects the cap.
        statement s(db, sql::sendRecording);
        s.bind(1, id).bindText(2, name).bind(3, nowMs).bindBlob(4, recording);
        s.bind(5, addressFull).step();
        // No row changed: if the game is still issued only the cap stopped it; any other state
        // means a recording came first.
        if (sqlite3_changes(db) != 1) {
            return addressFull && findState(id) == "issued" ? queueResult::addressFull
                                                            : queueResult::sentAlready;
        }
        // The check row carries the address, so later cap counts include this recording.
        statement q(db, sql::queueCheck);
        q.bind(1, id).bind(2, nowMs).bindText(3, address).step();
        t.commit();
        return queueResult::queued;
    }

    bool refuseOnArrival(std::int64_t id, const std::string& name, const std::string& reason,
                         std::int64_t nowMs) override {
        // A single statement, atomic alone, so no transaction is needed.
        std::lock_guard hold(lock);
        statement s(db, sql::refuseOnArrival);
        s.bind(1, id).bindText(2, name).bind(3, nowMs).bindText(4, reason).step();
        return sqlite3_changes(db) == 1;
    }

    std::optional<checkJob> takeCheck(std::int64_t nowMs, std::int64_t leaseUntilMs) override {
        std::lock_guard hold(lock);
        transaction t(*this);
        // BEGIN IMMEDIATE keeps every other writer off: the row needs no lock of its own.
        statement s(db, sql::takeCheck(""));
        s.bind(1, nowMs).bind(2, leaseUntilMs);
        if (!s.step()) {
            return std::nullopt;
        }
        // The job's fields are copied before the next step, after which this row's columns are no
        // longer valid.
        checkJob job{.game = s.integer(0),
                     .attempts = static_cast<int>(s.integer(1)),
                     .retries = static_cast<int>(s.integer(2)),
                     .recording = {}};
        s.step();
        statement r(db, sql::recordingById);
        r.bind(1, job.game);
        // Read in the same transaction as the lease; a job with no recording keeps an empty one.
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
        statement s(db, sql::settleGame);
        s.bind(1, game).bindText(2, accepted ? "accepted" : "refused").bind(3, score);
        s.bindText(4, reason).bind(5, nowMs).step();
        const bool settled = sqlite3_changes(db) == 1;
        // The check is dropped even when another verdict came first, so a late worker's lease ends
        // either way; both writes commit together.
        statement d(db, sql::dropCheck);
        d.bind(1, game).step();
        t.commit();
        return settled;
    }

    void releaseCheck(std::int64_t game, std::int64_t retryAtMs) override {
        std::lock_guard hold(lock);
        statement s(db, sql::releaseCheck);
        s.bind(1, game).bind(2, retryAtMs).step();
    }

    // Returns how many check rows the one statement changed.
    int retryNow() override {
        std::lock_guard hold(lock);
        statement s(db, sql::retryNow);
        s.step();
        return sqlite3_changes(db);
    }

    bool takeRateToken(const std::string& kind, const std::string& address, int perMinute,
                       std::int64_t nowMs) override {
        // The update runs only when the refilled bucket holds a whole token. Example: perMinute 6,
        // 0.2 tokens, 20000 ms later gives 0.2 + 2 = 2.2, so it takes one and keeps 1.2; after
        // only 5000 ms it gives 0.7, nothing changes, at_ms stays put so the time keeps counting,
        // and false comes back. A new address starts at perMinute minus one. Dividing by 60000.0
        // keeps fractions of a token.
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
        statement s(db, sql::claimName);
        s.bindText(1, compareKey).bindText(2, name).bindText(3, keyHash).bind(4, nowMs).step();
        return sqlite3_changes(db) == 1;
    }

    std::optional<nameClaim> claimOf(const std::string& compareKey) override {
        std::lock_guard hold(lock);
        statement s(db, sql::claimOf);
        s.bindText(1, compareKey);
        return s.step() ? std::optional(nameClaim{s.text(0), s.text(1)}) : std::nullopt;
    }

    bool releaseName(const std::string& compareKey) override {
        std::lock_guard hold(lock);
        statement s(db, sql::releaseName);
        s.bindText(1, compareKey).step();
        return sqlite3_changes(db) == 1;
    }

    std::vector<boardEntry> top(int limit) override {
        std::lock_guard hold(lock);
        statement s(db, sql::top);
        s.bind(1, limit);
        std::vector<boardEntry> entries;
        while (s.step()) {
            // Ranks are positions in the query's order, from 1, so equal scores still get
            // consecutive ranks.
            entries.push_back({static_cast<int>(entries.size()) + 1, s.text(0),
                               static_cast<int>(s.integer(1)), s.integer(2), s.integer(3)});
        }
        return entries;
    }

    std::optional<std::string> recordingOf(std::int64_t id, gameState state) override {
        std::lock_guard hold(lock);
        statement s(db, sql::recordingOf);
        // The state goes to the query by its stored name.
        s.bind(1, id).bindText(2, stateName(state));
        return s.step() ? std::optional(s.text(0)) : std::nullopt;
    }

    bool removeGame(std::int64_t id) override {
        std::lock_guard hold(lock);
        statement s(db, sql::removeGame);
        s.bind(1, id).step();
        return sqlite3_changes(db) == 1;
    }

    int purgeUnnamed(std::int64_t beforeMs) override {
        std::lock_guard hold(lock);
        transaction t(*this);
        // The checks of the purged games go first; the temporary statement is finalized at the end
        // of this line.
        statement(db, sql::purgeUnnamedChecks).bind(1, beforeMs).step();
        statement s(db, sql::purgeUnnamed);
        s.bind(1, beforeMs).step();
        // Read after the games statement, so it counts games only, not the checks before them.
        const int purged = sqlite3_changes(db);
        t.commit();
        return purged;
    }

    bool nameGame(std::int64_t id, const std::string& name) override {
        std::lock_guard hold(lock);
        statement s(db, sql::nameGame);
        s.bind(1, id).bindText(2, name).step();
        return sqlite3_changes(db) == 1;
    }

    int purgeUnsent(std::int64_t beforeMs) override {
        std::lock_guard hold(lock);
        statement s(db, sql::purgeUnsent);
        s.bind(1, beforeMs).step();
        return sqlite3_changes(db);
    }

    queueSummary queueStats() override {
        std::lock_guard hold(lock);
        statement s(db, sql::queueStats);
        s.step();
        // The query yields one row of aggregates, stepped once.
        return {.waiting = static_cast<int>(s.integer(0)), .oldestMs = s.integer(1)};
    }

    int purgeRefused(std::int64_t beforeMs) override {
        std::lock_guard hold(lock);
        statement s(db, sql::purgeRefused);
        s.bind(1, beforeMs).step();
        return sqlite3_changes(db);
    }

    void purgeRateBuckets(std::int64_t beforeMs) override {
        std::lock_guard hold(lock);
        statement(db, sql::purgeRateBuckets).bind(1, beforeMs).step();
    }

    std::vector<gameRow> acceptedGames() override {
        std::lock_guard hold(lock);
        statement s(db, sql::acceptedGames);
        std::vector<gameRow> games;
        while (s.step()) {
            games.push_back(readGame(s));
        }
        return games;
    }

    int schemaVersion() override {
        std::lock_guard hold(lock);
        statement s(db, sql::schemaVersion);
        s.step();
        return static_cast<int>(s.integer(0));
    }

    std::int64_t gameCount() override {
        std::lock_guard hold(lock);
        statement s(db, sql::gameCount);
        s.step();
        return s.integer(0);
    }

    // One statement reads in one transaction: the games as of its first step.
    void eachStoredGame(const std::function<void(const storedGame&)>& take) override {
        std::lock_guard hold(lock);
        statement s(db, sql::storedGames + " ORDER BY id");
        while (s.step()) {
            // Columns 0 to 9 are the game, 10 its recording, 15 when it settled; 11 to 14 and 16
            // to 18 are its queue row.
            storedGame g{
                .row = readGame(s), .settledMs = s.integer(15), .recording = {}, .check = {}};
            if (!s.isNull(10)) {
                g.recording = s.text(10);
            }
            // A null in column 14 means the game has no queue row.
            if (!s.isNull(14)) {
                g.check = queuedCheck{.queuedMs = s.integer(11),
                                      .leaseUntilMs = s.integer(12),
                                      .attempts = static_cast<int>(s.integer(13)),
                                      .address = s.text(16),
                                      .retries = static_cast<int>(s.integer(17)),
                                      .taken = s.integer(18) != 0};
            }
            // take runs under the store's non-recursive mutex, so it must not call this store
            // again or the thread blocks on itself.
            take(g);
        }
    }

    std::vector<claimedName> claimedNames() override {
        std::lock_guard hold(lock);
        statement s(db, sql::claimedNames);
        std::vector<claimedName> names;
        while (s.step()) {
            names.push_back({s.text(0), s.text(1), s.text(2), s.integer(3)});
        }
        return names;
    }

    int putStoredGames(const std::vector<storedGame>& games) override {
        std::lock_guard hold(lock);
        transaction t(*this);
        // Both statements are prepared once and reused; reset clears the last game's bindings
        // first.
        statement put(db, sql::putGame);
        statement queue(db, sql::putCheck);
        int written = 0;
        for (const storedGame& g : games) {
            const gameRow& r = g.row;
            put.reset();
            put.bind(1, r.id).bind(2, r.seed).bind(3, r.issuedMs).bind(4, r.expiresMs);
            put.bindText(5, stateName(r.state)).bindText(6, r.name).bind(7, r.receivedMs);
            // A game without a recording binds null.
            put.bind(8, r.score).bindText(9, r.reason).bindBlob(10, g.recording);
            put.bind(11, g.settledMs).bindText(12, r.tokenHash).step();
            // A game whose id the store holds already changes no row, and is skipped with its
            // check; written counts games, not checks.
            if (sqlite3_changes(db) != 1) {
                continue;
            }
            ++written;
            if (g.check) {
                queue.reset();
                queue.bind(1, r.id).bind(2, g.check->queuedMs).bind(3, g.check->leaseUntilMs);
                queue.bind(4, g.check->attempts).bindText(5, g.check->address);
                queue.bind(6, g.check->retries).bind(7, g.check->taken ? 1 : 0).step();
            }
        }
        t.commit();
        return written;
    }

    // A shared lock on the database file, which flock keeps apart from SQLite's own locks: any
    // number of holders, and an exclusive lock tried elsewhere fails while one holds it.
    void markServing() override {
        // Without LOCK_NB this waits while another process holds the exclusive lock, such as a
        // brief servedElsewhere probe.
        if (flock(lockFile(), LOCK_SH) != 0) {
            throw storeError("cannot lock " + path + ": " + std::strerror(errno));
        }
    }

    bool servedElsewhere() override {
        // Taking the exclusive lock without waiting proves no one holds a shared one, so it is
        // dropped at once. Only EWOULDBLOCK reads as served; any other failure returns false.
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
        // A failing BEGIN throws from the constructor, so no destructor tries to roll back.
        explicit transaction(sqliteStore& store) : store(store) { store.exec("BEGIN IMMEDIATE"); }
        ~transaction() {
            if (!done) {
                // Errors are ignored because a destructor must not throw.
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
        // Takes no lock: its caller already holds it. An unknown id gives an empty string.
        statement s(db, sql::stateOf);
        s.bind(1, id);
        return s.step() ? s.text(0) : std::string();
    }

    void exec(const char* sql) {
        char* message = nullptr;
        // sqlite3_exec runs each statement of a semicolon-separated text in turn; its message is
        // allocated by SQLite and freed with sqlite3_free.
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
            // Opened on first use only; O_CLOEXEC keeps it out of child processes.
            lockedFile = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        }
        if (lockedFile < 0) {
            throw storeError("cannot open " + path + ": " + std::strerror(errno));
        }
        return lockedFile;
    }

    void migrate() {
        // All in one transaction: a failing migration throws and the rollback leaves the stored
        // version and tables as they were.
        transaction t(*this);
        exec(sql::createSchemaTable);
        statement s(db, sql::schemaVersion);
        s.step();
        // Only the migrations after the stored version run, in SQLite's dialect; afterwards the
        // version row is replaced by the latest.
        for (const std::string& migration :
             sql::migrationsAfter(static_cast<std::size_t>(s.integer(0)), sql::dialect::sqlite)) {
            exec(migration.c_str());
        }
        exec(sql::clearSchemaVersion);
        statement put(db, sql::putSchemaVersion);
        put.bind(1, static_cast<std::int64_t>(sql::latestSchema())).step();
        t.commit();
    }

    std::string path;
    sqlite3* db = nullptr;
    std::mutex lock;
    int lockedFile = -1;  // the flock of a serving board, or of the test for one
};

}  // namespace

std::unique_ptr<boardStore> openSqliteStore(const std::string& path) {
    // Construction opens and migrates the file, so its storeError reaches the caller from here.
    return std::make_unique<sqliteStore>(path);
}

}  // namespace board
