// The board's store in PostgreSQL, for a board that outgrows one machine: any number of board
// processes share the database, and each takes the next check from its queue without waiting
// for the others (SKIP LOCKED). Every value reaches SQL as a bound parameter.
#include <pqxx/pqxx>

#include <condition_variable>
#include <mutex>
#include <type_traits>

#include "board/store.h"

namespace board {
namespace {

const char* const migrations[] = {
    R"(CREATE TABLE games (
           id BIGINT PRIMARY KEY, seed BIGINT NOT NULL,
           issued_ms BIGINT NOT NULL, expires_ms BIGINT NOT NULL, state TEXT NOT NULL,
           name TEXT NOT NULL DEFAULT '', received_ms BIGINT NOT NULL DEFAULT 0,
           recording BYTEA, score INTEGER NOT NULL DEFAULT 0, reason TEXT NOT NULL DEFAULT '');
       CREATE INDEX games_board ON games (state, score DESC, issued_ms, id);
       CREATE TABLE checks (
           game BIGINT PRIMARY KEY REFERENCES games (id), queued_ms BIGINT NOT NULL,
           lease_until_ms BIGINT NOT NULL DEFAULT 0, attempts INTEGER NOT NULL DEFAULT 0);)",
    // Limits shared by every board, retries that cost the game nothing, and refused games that
    // keep their verdict (for 30 days) but not their recording.
    R"(ALTER TABLE checks ADD COLUMN address TEXT NOT NULL DEFAULT '',
           ADD COLUMN retries INTEGER NOT NULL DEFAULT 0,
           ADD COLUMN taken BOOLEAN NOT NULL DEFAULT FALSE;
       CREATE INDEX checks_address ON checks (address);
       ALTER TABLE games ADD COLUMN settled_ms BIGINT NOT NULL DEFAULT 0;
       UPDATE games SET settled_ms = received_ms WHERE state IN ('accepted', 'refused', 'removed');
       UPDATE games SET recording = NULL WHERE state = 'refused';
       CREATE INDEX games_settled ON games (state, settled_ms);
       CREATE TABLE rate_buckets (
           kind TEXT NOT NULL, address TEXT NOT NULL, tokens DOUBLE PRECISION NOT NULL,
           at_ms BIGINT NOT NULL, PRIMARY KEY (kind, address));
       CREATE INDEX rate_buckets_age ON rate_buckets (at_ms);)",
};

// Held while one process migrates, so that boards starting together migrate once.
constexpr long long migrationLock = 0x7a75766c;
// With an address's hash, held while a recording from it is queued: two boards counting its
// checks at once would each let one more through.
constexpr int queueLock = 0x7a76;
// Held shared by every process serving the database, for as long as it serves.
constexpr long long servingLock = 0x7a75766d;
// Games read at a time when the whole store is read.
constexpr int gamesPerRead = 200;

// Connections one board process opens at most: its requests and workers wait for a free one
// rather than crowd the server, whose limit all the board's processes share.
constexpr int mostConnections = 8;

constexpr const char* gameColumns =
    "id, seed, issued_ms, expires_ms, state, name, received_ms, score, reason";

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

gameRow readGame(const pqxx::row& r) {
    gameRow g;
    g.id = r[0].as<std::int64_t>();
    g.seed = static_cast<std::uint32_t>(r[1].as<std::int64_t>());
    g.issuedMs = r[2].as<std::int64_t>();
    g.expiresMs = r[3].as<std::int64_t>();
    g.state = stateNamed(r[4].as<std::string>()).value_or(gameState::refused);
    g.name = r[5].as<std::string>();
    g.receivedMs = r[6].as<std::int64_t>();
    g.score = r[7].as<int>();
    g.reason = r[8].as<std::string>();
    return g;
}

class postgresStore : public boardStore {
  public:
    explicit postgresStore(std::string url) : url(std::move(url)) {
        run([](pqxx::work& w) {
            w.exec_params("SELECT pg_advisory_xact_lock($1)", migrationLock);
            w.exec("CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)");
            const auto have =
                w.exec("SELECT COALESCE(MAX(version), 0) FROM board_schema")[0][0].as<size_t>();
            const std::size_t latest = std::size(migrations);
            if (have > latest) {
                throw storeError("the database was made by a newer board (schema version " +
                                 std::to_string(have) + ")");
            }
            for (std::size_t v = have; v < latest; ++v) {
                w.exec(migrations[v]);
            }
            w.exec("DELETE FROM board_schema");
            w.exec_params("INSERT INTO board_schema (version) VALUES ($1)", latest);
            return 0;
        });
    }

    bool addGame(const gameRow& g) override {
        return run([&](pqxx::work& w) {
            return w.exec_params(
                        "INSERT INTO games (id, seed, issued_ms, expires_ms, state) "
                        "VALUES ($1, $2, $3, $4, 'issued') ON CONFLICT (id) DO NOTHING",
                        g.id, static_cast<std::int64_t>(g.seed), g.issuedMs, g.expiresMs)
                       .affected_rows() == 1;
        });
    }

    std::optional<gameRow> findGame(std::int64_t id) override {
        return run([&](pqxx::work& w) -> std::optional<gameRow> {
            const auto r = w.exec_params(
                std::string("SELECT ") + gameColumns + " FROM games WHERE id = $1", id);
            return r.empty() ? std::nullopt : std::optional(readGame(r[0]));
        });
    }

    int rankOf(const gameRow& g) override {
        return run([&](pqxx::work& w) {
            return w.exec_params(
                        "SELECT COUNT(*) FROM games WHERE state = 'accepted' AND (score > $1 "
                        "OR (score = $1 AND (issued_ms < $2 OR (issued_ms = $2 AND id < $3))))",
                        g.score, g.issuedMs, g.id)[0][0]
                       .as<int>() +
                   1;
        });
    }

    queueResult queueRecording(std::int64_t id, const std::string& name, const std::string& address,
                               const std::string& recording, std::int64_t nowMs,
                               int mostQueued) override {
        return run([&](pqxx::work& w) {
            // One address's checks are counted by one transaction at a time, on any board.
            w.exec_params("SELECT pg_advisory_xact_lock($1, hashtext($2))", queueLock, address);
            const bool full = w.exec_params("SELECT COUNT(*) >= $2 FROM checks WHERE address = $1",
                                            address, mostQueued)[0][0]
                                  .as<bool>();
            const auto r = w.exec_params(
                "UPDATE games SET state = 'checking', name = $2, received_ms = $3, "
                "recording = $4 WHERE id = $1 AND state = 'issued' AND NOT $5",
                id, name, nowMs, pqxx::binarystring(recording.data(), recording.size()), full);
            if (r.affected_rows() != 1) {
                const auto state = w.exec_params("SELECT state FROM games WHERE id = $1", id);
                return full && !state.empty() && state[0][0].as<std::string>() == "issued"
                           ? queueResult::addressFull
                           : queueResult::sentAlready;
            }
            w.exec_params("INSERT INTO checks (game, queued_ms, address) VALUES ($1, $2, $3)", id,
                          nowMs, address);
            return queueResult::queued;
        });
    }

    bool refuseOnArrival(std::int64_t id, const std::string& name, const std::string& reason,
                         std::int64_t nowMs) override {
        return run([&](pqxx::work& w) {
            return w.exec_params(
                        "UPDATE games SET state = 'refused', name = $2, received_ms = $3, "
                        "settled_ms = $3, reason = $4 WHERE id = $1 AND state = 'issued'",
                        id, name, nowMs, reason)
                       .affected_rows() == 1;
        });
    }

    std::optional<checkJob> takeCheck(std::int64_t nowMs, std::int64_t leaseUntilMs) override {
        return run([&](pqxx::work& w) -> std::optional<checkJob> {
            const auto r = w.exec_params(
                "UPDATE checks SET lease_until_ms = $2, attempts = attempts + 1, taken = TRUE "
                "WHERE game = (SELECT game FROM checks WHERE lease_until_ms <= $1 ORDER BY "
                "queued_ms, game LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING game, attempts, retries",
                nowMs, leaseUntilMs);
            if (r.empty()) {
                return std::nullopt;
            }
            checkJob job{.game = r[0][0].as<std::int64_t>(),
                         .attempts = r[0][1].as<int>(),
                         .retries = r[0][2].as<int>(),
                         .recording = {}};
            const auto rec = w.exec_params("SELECT recording FROM games WHERE id = $1", job.game);
            if (!rec.empty() && !rec[0][0].is_null()) {
                job.recording = pqxx::binarystring(rec[0][0]).str();
            }
            return std::optional(job);
        });
    }

    bool settleCheck(std::int64_t game, bool accepted, int score, const std::string& reason,
                     std::int64_t nowMs) override {
        return run([&](pqxx::work& w) {
            const auto r = w.exec_params(
                "UPDATE games SET state = $2, score = $3, reason = $4, settled_ms = $5, "
                "recording = CASE WHEN $2 = 'accepted' THEN recording END "
                "WHERE id = $1 AND state = 'checking'",
                game, std::string(accepted ? "accepted" : "refused"), score, reason, nowMs);
            w.exec_params("DELETE FROM checks WHERE game = $1", game);
            return r.affected_rows() == 1;
        });
    }

    void releaseCheck(std::int64_t game, std::int64_t retryAtMs) override {
        run([&](pqxx::work& w) {
            return w.exec_params(
                "UPDATE checks SET lease_until_ms = $2, retries = retries + 1, taken = FALSE "
                "WHERE game = $1",
                game, retryAtMs);
        });
    }

    int retryNow() override {
        return run([&](pqxx::work& w) {
            return static_cast<int>(
                w.exec("UPDATE checks SET lease_until_ms = 0 WHERE NOT taken AND retries > 0")
                    .affected_rows());
        });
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

    std::vector<boardEntry> top(int limit) override {
        return run([&](pqxx::work& w) {
            std::vector<boardEntry> entries;
            for (const auto& r : w.exec_params(
                     "SELECT name, score, id, received_ms FROM games WHERE state = 'accepted' "
                     "ORDER BY score DESC, issued_ms, id LIMIT $1",
                     limit)) {
                entries.push_back({static_cast<int>(entries.size()) + 1, r[0].as<std::string>(),
                                   r[1].as<int>(), r[2].as<std::int64_t>(),
                                   r[3].as<std::int64_t>()});
            }
            return entries;
        });
    }

    std::optional<std::string> recordingOf(std::int64_t id, gameState state) override {
        return run([&](pqxx::work& w) -> std::optional<std::string> {
            const auto r = w.exec_params("SELECT recording FROM games WHERE id = $1 AND state = $2",
                                         id, std::string(stateName(state)));
            if (r.empty() || r[0][0].is_null()) {
                return std::nullopt;
            }
            return pqxx::binarystring(r[0][0]).str();
        });
    }

    bool removeGame(std::int64_t id) override {
        return run([&](pqxx::work& w) {
            return w.exec_params(
                        "UPDATE games SET state = 'removed' WHERE id = $1 AND state = "
                        "'accepted'",
                        id)
                       .affected_rows() == 1;
        });
    }

    int purgeUnsent(std::int64_t beforeMs) override {
        return run([&](pqxx::work& w) {
            return static_cast<int>(
                w.exec_params("DELETE FROM games WHERE state = 'issued' AND expires_ms < $1",
                              beforeMs)
                    .affected_rows());
        });
    }

    queueSummary queueStats() override {
        return run([](pqxx::work& w) {
            const pqxx::row r = w.exec1("SELECT COUNT(*), COALESCE(MIN(queued_ms), 0) FROM checks");
            return queueSummary{.waiting = r[0].as<int>(), .oldestMs = r[1].as<std::int64_t>()};
        });
    }

    int purgeRefused(std::int64_t beforeMs) override {
        return run([&](pqxx::work& w) {
            return static_cast<int>(
                w.exec_params("DELETE FROM games WHERE state = 'refused' AND settled_ms < $1",
                              beforeMs)
                    .affected_rows());
        });
    }

    void purgeRateBuckets(std::int64_t beforeMs) override {
        run([&](pqxx::work& w) {
            return w.exec_params("DELETE FROM rate_buckets WHERE at_ms < $1", beforeMs);
        });
    }

    std::vector<gameRow> acceptedGames() override {
        return run([&](pqxx::work& w) {
            std::vector<gameRow> games;
            for (const auto& r : w.exec(std::string("SELECT ") + gameColumns +
                                        " FROM games WHERE state = 'accepted' "
                                        "ORDER BY issued_ms, id")) {
                games.push_back(readGame(r));
            }
            return games;
        });
    }

    int schemaVersion() override {
        return run([](pqxx::work& w) {
            return w.exec("SELECT COALESCE(MAX(version), 0) FROM board_schema")[0][0].as<int>();
        });
    }

    std::int64_t gameCount() override {
        return run([](pqxx::work& w) {
            return w.exec("SELECT COUNT(*) FROM games")[0][0].as<std::int64_t>();
        });
    }

    // Read a page at a time, all in one snapshot of the database.
    void eachStoredGame(const std::function<void(const storedGame&)>& take) override {
        run([&](pqxx::work& w) {
            w.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
            std::int64_t after = 0;
            for (bool first = true, more = true; more; first = false) {
                const auto page = w.exec_params(
                    std::string("SELECT ") + gameColumns +
                        ", recording, queued_ms, lease_until_ms, attempts, checks.game, "
                        "settled_ms, address, retries, taken FROM games "
                        "LEFT JOIN checks ON checks.game = games.id WHERE $1 OR id > $2 "
                        "ORDER BY id LIMIT $3",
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

    int putStoredGames(const std::vector<storedGame>& games) override {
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
            servingConnection = std::make_unique<pqxx::connection>(url);
            pqxx::nontransaction w(*servingConnection);
            w.exec_params("SELECT pg_advisory_lock_shared($1)", servingLock);
        } catch (const std::exception& e) {
            throw storeError("PostgreSQL: " + firstLine(e.what()));
        }
    }

    bool servedElsewhere() override {
        return run([](pqxx::work& w) {
            return !w.exec_params("SELECT pg_try_advisory_xact_lock($1)", servingLock)[0][0]
                        .as<bool>();
        });
    }

  private:
    static storedGame readStoredGame(const pqxx::row& r) {
        storedGame g{.row = readGame(r), .settledMs = r[14].as<std::int64_t>(), .recording = {},
                     .check = {}};
        if (!r[9].is_null()) {
            g.recording = pqxx::binarystring(r[9]).str();
        }
        if (!r[13].is_null()) {
            g.check = queuedCheck{.queuedMs = r[10].as<std::int64_t>(),
                                  .leaseUntilMs = r[11].as<std::int64_t>(),
                                  .attempts = r[12].as<int>(),
                                  .address = r[15].as<std::string>(),
                                  .retries = r[16].as<int>(),
                                  .taken = r[17].as<bool>()};
        }
        return g;
    }

    // One game and its place in the queue; 0 when the id was taken already.
    static int putStoredGame(pqxx::work& w, const storedGame& g) {
        const gameRow& r = g.row;
        const auto put = [&](const auto& recording) {
            return w.exec_params(
                "INSERT INTO games (id, seed, issued_ms, expires_ms, state, name, received_ms, "
                "score, reason, recording, settled_ms) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, "
                "$9, $10, $11) ON CONFLICT (id) DO NOTHING",
                r.id, static_cast<std::int64_t>(r.seed), r.issuedMs, r.expiresMs,
                std::string(stateName(r.state)), r.name, r.receivedMs, r.score, r.reason,
                recording, g.settledMs);
        };
        const bool written =
            (g.recording ? put(pqxx::binarystring(g.recording->data(), g.recording->size()))
                         : put(nullptr))
                .affected_rows() == 1;
        if (written && g.check) {
            w.exec_params(
                "INSERT INTO checks (game, queued_ms, lease_until_ms, attempts, address, retries, "
                "taken) VALUES ($1, $2, $3, $4, $5, $6, $7)",
                r.id, g.check->queuedMs, g.check->leaseUntilMs, g.check->attempts,
                g.check->address, g.check->retries, g.check->taken);
        }
        return written ? 1 : 0;
    }

    // Runs f in a transaction on a connection of the pool, committing when f returns. A broken
    // connection is dropped; the next call opens a new one, so the board outlives a restart of
    // the database.
    template <class F>
    std::invoke_result_t<F&, pqxx::work&> run(F&& f) {
        std::unique_ptr<pqxx::connection> conn;
        try {
            conn = takeConnection();
            pqxx::work w(*conn);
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
            giveBack(std::move(conn));
            throw storeError("PostgreSQL: " + firstLine(e.what()));
        }
    }

    // A connection from the pool, or a new one while fewer than mostConnections are open.
    std::unique_ptr<pqxx::connection> takeConnection() {
        std::unique_lock hold(lock);
        freed.wait(hold, [&] { return !idle.empty() || open < mostConnections; });
        if (!idle.empty()) {
            auto conn = std::move(idle.back());
            idle.pop_back();
            return conn;
        }
        ++open;
        hold.unlock();
        try {
            return std::make_unique<pqxx::connection>(url);
        } catch (...) {
            forget(nullptr);
            throw;
        }
    }

    void giveBack(std::unique_ptr<pqxx::connection> conn) {
        if (!conn) {
            return;
        }
        if (!conn->is_open()) {
            return forget(std::move(conn));
        }
        std::lock_guard hold(lock);
        idle.push_back(std::move(conn));
        freed.notify_one();
    }

    void forget(std::unique_ptr<pqxx::connection> conn) {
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
    int open = 0;  // idle or in use
};

}  // namespace

std::unique_ptr<boardStore> openPostgresStore(const std::string& url) {
    return std::make_unique<postgresStore>(url);
}

}  // namespace board
