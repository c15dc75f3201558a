// The board's store in PostgreSQL, for a board that outgrows one machine: any number of board
// processes share the database, and each takes the next check from its queue without waiting
// for the others (SKIP LOCKED). Every value reaches SQL as a bound parameter.
#include <pqxx/pqxx>

#include <condition_variable>
#include <mutex>
#include <type_traits>

#include "board/store.h"
#include "board/storeSql.h"

namespace board {
namespace {

// Held while one process migrates, so that boards starting together migrate once.
constexpr long long migrationLock = 0x7a75766c;
// With an address's hash, held while a recording from it is queued: two boards counting its
// checks at once would each let one more through.
constexpr int queueLock = 0x7a76;
// Held shared by every process serving the database, for as long as it serves.
constexpr long long servingLock = 0x7a75766d;
// Takes the oldest check free to take that no other process is taking: their workers pass over
// each other's rows rather than wait on them.
const std::string takeCheckSql = sql::takeCheck(" FOR UPDATE SKIP LOCKED");
// Games read at a time when the whole store is read.
constexpr int gamesPerRead = 200;

// Connections one board process opens at most: its requests and workers wait for a free one
// rather than crowd the server, whose limit all the board's processes share.
constexpr int mostConnections = 8;

// libpqxx error texts can run over several lines; only the first is kept. Text without a newline
// is kept whole.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Columns are read by position, so each query read here must select these ten first and in this
// order.
gameRow readGame(const pqxx::row& r) {
    gameRow g;
    g.id = r[0].as<std::int64_t>();
    // The seed is stored as a 64-bit integer and cast back to its 32 bits here.
    g.seed = static_cast<std::uint32_t>(r[1].as<std::int64_t>());
    g.issuedMs = r[2].as<std::int64_t>();
    g.expiresMs = r[3].as<std::int64_t>();
    // A state name the code does not know is read as refused instead of failing the read.
    g.state = stateNamed(r[4].as<std::string>()).value_or(gameState::refused);
    g.name = r[5].as<std::string>();
    g.receivedMs = r[6].as<std::int64_t>();
    g.score = r[7].as<int>();
    g.reason = r[8].as<std::string>();
    g.tokenHash = r[9].as<std::string>();
    return g;
}

class postgresStore : public boardStore {
  public:
    explicit postgresStore(std::string url) : url(std::move(url)) {
        // The whole migration is one transaction under a transaction-scoped advisory lock. A
        // second board starting at once waits on the lock, then finds the schema at its latest, so
        // migrationsAfter gives nothing to run.
        run([](pqxx::work& w) {
            w.exec_params("SELECT pg_advisory_xact_lock($1)", migrationLock);
            w.exec(sql::createSchemaTable);
            const auto have = w.exec(sql::schemaVersion)[0][0].as<std::size_t>();
            for (const std::string& migration :
                 sql::migrationsAfter(have, sql::dialect::postgres)) {
                w.exec(migration);
            }
            // The stored version is cleared and written again in the same transaction, so it moves
            // only together with the migrations it records.
            w.exec(sql::clearSchemaVersion);
            w.exec_params(sql::putSchemaVersion, sql::latestSchema());
            return 0;
        });
    }

    bool addGame(const gameRow& g) override {
        return run([&](pqxx::work& w) {
            // True only when the insert changed exactly one row.
            return w.exec_params(sql::addGame, g.id, static_cast<std::int64_t>(g.seed), g.issuedMs,
                                 g.expiresMs, g.tokenHash)
                       .affected_rows() == 1;
        });
    }

    std::optional<gameRow> findGame(std::int64_t id) override {
        return run([&](pqxx::work& w) -> std::optional<gameRow> {
            const auto r = w.exec_params(sql::findGame, id);
            return r.empty() ? std::nullopt : std::optional(readGame(r[0]));
        });
    }

    int rankOf(const gameRow& g) override {
        return run([&](pqxx::work& w) {
            // The query's count plus one, so a count of 0 gives rank 1.
            return w.exec_params(sql::rankOf, g.score, g.issuedMs, g.id)[0][0].as<int>() + 1;
        });
    }

    queueResult queueRecording(std::int64_t id, const std::string& name, const std::string& address,
                               const std::string& recording, std::int64_t nowMs,
                               int mostQueued) override {
        return run([&](pqxx::work& w) {
            // One address's checks are counted by one transaction at a time, on any board.
            w.exec_params("SELECT pg_advisory_xact_lock($1, hashtext($2))", queueLock, address);
            // Whether the address is full is worked out before the recording is written, and
            // passed into that statement.
            const bool full = w.exec_params(sql::addressFull, address, mostQueued)[0][0].as<bool>();
            const auto r =
                w.exec_params(sql::sendRecording, id, name, nowMs,
                              pqxx::binarystring(recording.data(), recording.size()), full);
            // No row changed: the game's state tells why. A game still issued while its address
            // was full is turned away for the address. Anything else was sent already.
            if (r.affected_rows() != 1) {
                const auto state = w.exec_params(sql::stateOf, id);
                return full && !state.empty() && state[0][0].as<std::string>() == "issued"
                           ? queueResult::addressFull
                           : queueResult::sentAlready;
            }
            // The queue row is written in the same transaction as the recording, so they commit or
            // roll back together.
            w.exec_params(sql::queueCheck, id, nowMs, address);
            return queueResult::queued;
        });
    }

    bool refuseOnArrival(std::int64_t id, const std::string& name, const std::string& reason,
                         std::int64_t nowMs) override {
        return run([&](pqxx::work& w) {
            return w.exec_params(sql::refuseOnArrival, id, name, nowMs, reason).affected_rows() ==
                   1;
        });
    }

    std::optional<checkJob> takeCheck(std::int64_t nowMs, std::int64_t leaseUntilMs) override {
        return run([&](pqxx::work& w) -> std::optional<checkJob> {
            // The row taken is locked for this transaction only. Other boards skip it instead of
            // waiting, and the lease written with it marks it as taken after commit.
            const auto r = w.exec_params(takeCheckSql, nowMs, leaseUntilMs);
            if (r.empty()) {
                return std::nullopt;
            }
            checkJob job{.game = r[0][0].as<std::int64_t>(),
                         .attempts = r[0][1].as<int>(),
                         .retries = r[0][2].as<int>(),
                         .recording = {}};
            const auto rec = w.exec_params(sql::recordingById, job.game);
            // A missing or NULL recording leaves the job's recording empty instead of failing the
            // take.
            if (!rec.empty() && !rec[0][0].is_null()) {
                job.recording = pqxx::binarystring(rec[0][0]).str();
            }
            return std::optional(job);
        });
    }

    bool settleCheck(std::int64_t game, bool accepted, int score, const std::string& reason,
                     std::int64_t nowMs) override {
        return run([&](pqxx::work& w) {
            // The verdict and the removal of the check row commit together. The result reports
            // whether the game row changed; the check row is dropped either way.
            const auto r =
                w.exec_params(sql::settleGame, game, std::string(accepted ? "accepted" : "refused"),
                              score, reason, nowMs);
            w.exec_params(sql::dropCheck, game);
            return r.affected_rows() == 1;
        });
    }

    void releaseCheck(std::int64_t game, std::int64_t retryAtMs) override {
        run([&](pqxx::work& w) { return w.exec_params(sql::releaseCheck, game, retryAtMs); });
    }

    int retryNow() override {
        // The number of rows retryNow changed.
        return run(
            [&](pqxx::work& w) { return static_cast<int>(w.exec(sql::retryNow).affected_rows()); });
    }

    bool takeRateToken(const std::string& kind, const std::string& address, int perMinute,
                       std::int64_t nowMs) override {
        return run([&](pqxx::work& w) {
            // The bucket as it stands now: what it held, and what a minute refills since.
            return !w.exec_params(
                         "INSERT INTO rate_buckets AS b (kind, address, tokens, at_ms) "
                         "VALUES ($1, $2, $3::float8 - 1, $4::bigint) ON CONFLICT (kind, address) "
                         "DO UPDATE SET tokens = LEAST($3, b.tokens + ($4 - b.at_ms) * $3 / "
                         "60000.0) - 1, at_ms = $4 WHERE LEAST($3, b.tokens + ($4 - b.at_ms) * $3 "
                         "/ 60000.0) >= 1 RETURNING 1",
                         kind, address, static_cast<double>(perMinute), nowMs)
                        .empty();
        });
    }

    bool claimName(const std::string& name, const std::string& compareKey,
                   const std::string& keyHash, std::int64_t nowMs) override {
        return run([&](pqxx::work& w) {
            // Keyed by compareKey, so the claim is counted by the key and not by the spelling
            // stored with it.
            return w.exec_params(sql::claimName, compareKey, name, keyHash, nowMs)
                       .affected_rows() == 1;
        });
    }

    std::optional<nameClaim> claimOf(const std::string& compareKey) override {
        return run([&](pqxx::work& w) -> std::optional<nameClaim> {
            const auto r = w.exec_params(sql::claimOf, compareKey);
            return r.empty() ? std::nullopt
                             : std::optional(
                                   nameClaim{r[0][0].as<std::string>(), r[0][1].as<std::string>()});
        });
    }

    bool releaseName(const std::string& compareKey) override {
        return run([&](pqxx::work& w) {
            return w.exec_params(sql::releaseName, compareKey).affected_rows() == 1;
        });
    }

    std::vector<boardEntry> top(int limit) override {
        return run([&](pqxx::work& w) {
            std::vector<boardEntry> entries;
            for (const auto& r : w.exec_params(sql::top, limit)) {
                // Ranks are positions in the order the query returns, from 1. Equal scores still
                // get different ranks.
                entries.push_back({static_cast<int>(entries.size()) + 1, r[0].as<std::string>(),
                                   r[1].as<int>(), r[2].as<std::int64_t>(),
                                   r[3].as<std::int64_t>()});
            }
            return entries;
        });
    }

    std::optional<std::string> recordingOf(std::int64_t id, gameState state) override {
        return run([&](pqxx::work& w) -> std::optional<std::string> {
            // Only a game currently in the given state yields its recording; a NULL recording
            // counts as none.
            const auto r = w.exec_params(sql::recordingOf, id, std::string(stateName(state)));
            if (r.empty() || r[0][0].is_null()) {
                return std::nullopt;
            }
            return pqxx::binarystring(r[0][0]).str();
        });
    }

    bool removeGame(std::int64_t id) override {
        return run(
            [&](pqxx::work& w) { return w.exec_params(sql::removeGame, id).affected_rows() == 1; });
    }

    int purgeUnnamed(std::int64_t beforeMs) override {
        return run([&](pqxx::work& w) {
            // Both deletes run in one transaction, the checks of the games before the games
            // themselves.
            w.exec_params(sql::purgeUnnamedChecks, beforeMs);
            return static_cast<int>(w.exec_params(sql::purgeUnnamed, beforeMs).affected_rows());
        });
    }

    bool nameGame(std::int64_t id, const std::string& name) override {
        return run([&](pqxx::work& w) {
            return w.exec_params(sql::nameGame, id, name).affected_rows() == 1;
        });
    }

    int purgeUnsent(std::int64_t beforeMs) override {
        return run([&](pqxx::work& w) {
            return static_cast<int>(w.exec_params(sql::purgeUnsent, beforeMs).affected_rows());
        });
    }

    queueSummary queueStats() override {
        return run([](pqxx::work& w) {
            // exec1 requires exactly one row, so the query must always return one even when
            // nothing waits.
            const pqxx::row r = w.exec1(sql::queueStats);
            return queueSummary{.waiting = r[0].as<int>(), .oldestMs = r[1].as<std::int64_t>()};
        });
    }

    int purgeRefused(std::int64_t beforeMs) override {
        return run([&](pqxx::work& w) {
            return static_cast<int>(w.exec_params(sql::purgeRefused, beforeMs).affected_rows());
        });
    }

    void purgeRateBuckets(std::int64_t beforeMs) override {
        run([&](pqxx::work& w) { return w.exec_params(sql::purgeRateBuckets, beforeMs); });
    }

    std::vector<gameRow> acceptedGames() override {
        return run([&](pqxx::work& w) {
            std::vector<gameRow> games;
            for (const auto& r : w.exec(sql::acceptedGames)) {
                games.push_back(readGame(r));
            }
            return games;
        });
    }

    int schemaVersion() override {
        return run([](pqxx::work& w) { return w.exec(sql::schemaVersion)[0][0].as<int>(); });
    }

    std::int64_t gameCount() override {
        return run([](pqxx::work& w) { return w.exec(sql::gameCount)[0][0].as<std::int64_t>(); });
    }

    // Read a page at a time, all in one snapshot of the database.
    void eachStoredGame(const std::function<void(const storedGame&)>& take) override {
        run([&](pqxx::work& w) {
            // This must be the transaction's first statement to take effect. It makes every page
            // below read the same snapshot, so games written meanwhile neither appear halfway nor
            // shift the pages.
            w.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
            std::int64_t after = 0;
            // Keyset paging: the first page ignores the id through $1, and later pages start after
            // the last id seen. A short page ends the loop. For example, 450 games read as 200,
            // 200 and 50. Exactly 400 games take a fourth, empty read.
            for (bool first = true, more = true; more; first = false) {
                const auto page =
                    w.exec_params(sql::storedGames + " WHERE $1 OR id > $2 ORDER BY id LIMIT $3",
                                  first, after, gamesPerRead);
                for (const auto& r : page) {
                    take(readStoredGame(r));
                    after = r[0].as<std::int64_t>();
                }
                more = page.size() == static_cast<std::size_t>(gamesPerRead);
            }
            return 0;
        });
    }

    std::vector<claimedName> claimedNames() override {
        return run([](pqxx::work& w) {
            std::vector<claimedName> names;
            for (const auto& r : w.exec(sql::claimedNames)) {
                names.push_back({r[0].as<std::string>(), r[1].as<std::string>(),
                                 r[2].as<std::string>(), r[3].as<std::int64_t>()});
            }
            return names;
        });
    }

    int putStoredGames(const std::vector<storedGame>& games) override {
        // All games go in one transaction: a failure on any of them rolls back every one.
        return run([&](pqxx::work& w) {
            int written = 0;
            for (const storedGame& g : games) {
                written += putStoredGame(w, g);
            }
            return written;
        });
    }

    // A session's advisory lock, on a connection of its own that stays open while the store does.
    void markServing() override {
        try {
            // A connection outside the pool, kept open so the session-level lock lasts as long as
            // this store.
            servingConnection = std::make_unique<pqxx::connection>(url);
            // A nontransaction, so no commit or rollback ends the lock.
            pqxx::nontransaction w(*servingConnection);
            // Shared, so any number of serving processes hold it together.
            w.exec_params("SELECT pg_advisory_lock_shared($1)", servingLock);
        } catch (const std::exception& e) {
            throw storeError("PostgreSQL: " + firstLine(e.what()));
        }
    }

    bool servedElsewhere() override {
        return run([](pqxx::work& w) {
            // The exclusive form fails while any session holds the shared lock, this process's own
            // serving connection included. On success it is released again at commit.
            return !w.exec_params("SELECT pg_try_advisory_xact_lock($1)", servingLock)[0][0]
                        .as<bool>();
        });
    }

  private:
    static storedGame readStoredGame(const pqxx::row& r) {
        // Columns 10 to 18 come after the ten readGame reads. Column 14 being NULL is what marks a
        // game with no queued check.
        storedGame g{.row = readGame(r),
                     .settledMs = r[15].as<std::int64_t>(),
                     .recording = {},
                     .check = {}};
        if (!r[10].is_null()) {
            g.recording = pqxx::binarystring(r[10]).str();
        }
        if (!r[14].is_null()) {
            g.check = queuedCheck{.queuedMs = r[11].as<std::int64_t>(),
                                  .leaseUntilMs = r[12].as<std::int64_t>(),
                                  .attempts = r[13].as<int>(),
                                  .address = r[16].as<std::string>(),
                                  .retries = r[17].as<int>(),
                                  .taken = r[18].as<bool>()};
        }
        return g;
    }

    // One game and its place in the queue; 0 when the id was taken already.
    static int putStoredGame(pqxx::work& w, const storedGame& g) {
        const gameRow& r = g.row;
        const auto put = [&](const auto& recording) {
            return w.exec_params(sql::putGame, r.id, static_cast<std::int64_t>(r.seed), r.issuedMs,
                                 r.expiresMs, std::string(stateName(r.state)), r.name, r.receivedMs,
                                 r.score, r.reason, recording, g.settledMs, r.tokenHash);
        };
        // A game without a recording is bound as nullptr, which libpqxx sends as SQL NULL.
        const bool written =
            (g.recording ? put(pqxx::binarystring(g.recording->data(), g.recording->size()))
                         : put(nullptr))
                .affected_rows() == 1;
        // The check row is written only with a game that was itself written. An id already stored
        // keeps its own queue entry.
        if (written && g.check) {
            w.exec_params(sql::putCheck, r.id, g.check->queuedMs, g.check->leaseUntilMs,
                          g.check->attempts, g.check->address, g.check->retries, g.check->taken);
        }
        return written ? 1 : 0;
    }

    // Runs f in a transaction on a connection of the pool, committing when f returns. A broken
    // connection is dropped; the next call opens a new one, so the board outlives a restart of
    // the database.
    template <class F>
    std::invoke_result_t<F&, pqxx::work&> run(F&& f) {
        // Declared outside the try so each catch can hand the connection back. It stays null when
        // takeConnection itself throws.
        std::unique_ptr<pqxx::connection> conn;
        try {
            conn = takeConnection();
            pqxx::work w(*conn);
            // When f throws, the pqxx::work is destroyed before the catch and its transaction is
            // aborted uncommitted.
            auto result = f(w);
            w.commit();
            giveBack(std::move(conn));
            return result;
        } catch (const storeError&) {
            giveBack(std::move(conn));
            throw;
        } catch (const pqxx::broken_connection& e) {
            if (conn) {
                forget(std::move(conn));
            }
            throw storeError("the database cannot be reached: " + firstLine(e.what()));
        } catch (const std::exception& e) {
            // Other failures hand the connection back. giveBack discards it instead if it is no
            // longer open.
            giveBack(std::move(conn));
            throw storeError("PostgreSQL: " + firstLine(e.what()));
        }
    }

    // A connection from the pool, or a new one while fewer than mostConnections are open.
    std::unique_ptr<pqxx::connection> takeConnection() {
        std::unique_lock hold(lock);
        // Blocks while every allowed connection is in use. giveBack and forget each wake one
        // waiter.
        freed.wait(hold, [&] { return !idle.empty() || open < mostConnections; });
        if (!idle.empty()) {
            auto conn = std::move(idle.back());
            idle.pop_back();
            return conn;
        }
        // The place is counted before unlocking, so callers connecting at the same time cannot
        // pass mostConnections. The slow connect then runs outside the lock.
        ++open;
        hold.unlock();
        try {
            return std::make_unique<pqxx::connection>(url);
        } catch (...) {
            // A failed connect gives its reserved place back and wakes a waiter before rethrowing.
            forget(nullptr);
            throw;
        }
    }

    void giveBack(std::unique_ptr<pqxx::connection> conn) {
        if (!conn) {
            return;
        }
        // A closed connection is not kept, so the pool never hands one out again.
        if (!conn->is_open()) {
            return forget(std::move(conn));
        }
        std::lock_guard hold(lock);
        idle.push_back(std::move(conn));
        freed.notify_one();
    }

    void forget(std::unique_ptr<pqxx::connection> conn) {
        // The connection is closed before the lock is taken, so other threads are not held up by
        // it.
        conn.reset();
        std::lock_guard hold(lock);
        --open;
        freed.notify_one();
    }

    std::string url;
    std::unique_ptr<pqxx::connection> servingConnection;  // holds servingLock while serving
    std::mutex lock;
    std::condition_variable freed;
    std::vector<std::unique_ptr<pqxx::connection>> idle;
    // Only changed under lock, except while it is being reserved in takeConnection.
    int open = 0;  // idle or in use
};

}  // namespace

std::unique_ptr<boardStore> openPostgresStore(const std::string& url) {
    // The constructor runs the migrations, so a database that cannot be reached or migrated throws
    // storeError from here.
    return std::make_unique<postgresStore>(url);
}

}  // namespace board
