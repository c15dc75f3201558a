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
    // A token per game, kept as its hash; names claimed by their players, kept by the key every
    // look-alike shares, with the hash of the claimer's key. Games issued before have no token
    // and cannot be sent: they expire within minutes.
    R"(ALTER TABLE games ADD COLUMN token_hash TEXT NOT NULL DEFAULT '';
       CREATE TABLE names (
           compare_key TEXT PRIMARY KEY, name TEXT NOT NULL, key_hash TEXT NOT NULL,
           claimed_ms BIGINT NOT NULL);)",
};

// Held while one process migrates, so that boards starting together migrate once.
constexpr long long migrationLock = 0x7a75766c;
// With an address's hash, held while a recording from it is queued: two boards counting its
// checks at once would each let one more through.
constexpr int queueLock = 0x7a76;

// Connections one board process opens at most: its requests and workers wait for a free one
// rather than crowd the server, whose limit all the board's processes share.
constexpr int mostConnections = 8;

constexpr const char* gameColumns =
    "id, seed, issued_ms, expires_ms, state, name, received_ms, score, reason, token_hash";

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
    g.tokenHash = r[9].as<std::string>();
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
                        "INSERT INTO games (id, seed, issued_ms, expires_ms, state, token_hash) "
                        "VALUES ($1, $2, $3, $4, 'issued', $5) ON CONFLICT (id) DO NOTHING",
                        g.id, static_cast<std::int64_t>(g.seed), g.issuedMs, g.expiresMs,
                        g.tokenHash)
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

    bool claimName(const std::string& name, const std::string& compareKey,
                   const std::string& keyHash, std::int64_t nowMs) override {
        return run([&](pqxx::work& w) {
            return w.exec_params(
                        "INSERT INTO names (compare_key, name, key_hash, claimed_ms) "
                        "VALUES ($1, $2, $3, $4) ON CONFLICT (compare_key) DO NOTHING",
                        compareKey, name, keyHash, nowMs)
                       .affected_rows() == 1;
        });
    }

    std::optional<nameClaim> claimOf(const std::string& compareKey) override {
        return run([&](pqxx::work& w) -> std::optional<nameClaim> {
            const auto r = w.exec_params("SELECT name, key_hash FROM names WHERE compare_key = $1",
                                         compareKey);
            return r.empty() ? std::nullopt
                             : std::optional(
                                   nameClaim{r[0][0].as<std::string>(), r[0][1].as<std::string>()});
        });
    }

    bool releaseName(const std::string& compareKey) override {
        return run([&](pqxx::work& w) {
            return w.exec_params("DELETE FROM names WHERE compare_key = $1", compareKey)
                       .affected_rows() == 1;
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

  private:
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
