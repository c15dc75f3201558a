// The SQL both stores speak alike, written once: parameters numbered $1, $2... (the SQLite store
// reads them as ?1, ?2...), and the schema's migrations with their few types named by dialect.
// What only one dialect says (the queue's row locks, the rate buckets' upsert) stays in its store.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace board::sql {

enum class dialect { sqlite, postgres };

// The migrations a schema at version have still lacks, in order, in the dialect's types. Throws
// storeError when the database was made by a newer board.
std::vector<std::string> migrationsAfter(std::size_t have, dialect d);
// The version the latest migration brings the schema to.
std::size_t latestSchema();

// Leases the oldest check free to take ($1 now, $2 the lease's end); rowLock is what the dialect
// adds to keep other processes off the row it picks.
std::string takeCheck(std::string_view rowLock);

// The columns readGame reads, in its order, and after them those of a stored game.
constexpr const char* gameColumns =
    "id, seed, issued_ms, expires_ms, state, name, received_ms, score, reason, token_hash";
inline const std::string findGame =
    std::string("SELECT ") + gameColumns + " FROM games WHERE id = $1";
inline const std::string acceptedGames =
    std::string("SELECT ") + gameColumns +
    " FROM games WHERE state = 'accepted' ORDER BY issued_ms, id";
inline const std::string storedGames =
    std::string("SELECT ") + gameColumns +
    ", recording, queued_ms, lease_until_ms, attempts, checks.game, "
    "settled_ms, address, retries, taken "
    "FROM games LEFT JOIN checks ON checks.game = games.id";

constexpr const char* createSchemaTable =
    "CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)";
constexpr const char* schemaVersion = "SELECT COALESCE(MAX(version), 0) FROM board_schema";
constexpr const char* clearSchemaVersion = "DELETE FROM board_schema";
constexpr const char* putSchemaVersion = "INSERT INTO board_schema (version) VALUES ($1)";

constexpr const char* addGame =
    "INSERT INTO games (id, seed, issued_ms, expires_ms, state, token_hash) "
    "VALUES ($1, $2, $3, $4, 'issued', $5) ON CONFLICT (id) DO NOTHING";
constexpr const char* rankOf =
    "SELECT COUNT(*) FROM games WHERE state = 'accepted' AND name <> '' AND (score > $1 OR "
    "(score = $1 AND (issued_ms < $2 OR (issued_ms = $2 AND id < $3))))";
constexpr const char* stateOf = "SELECT state FROM games WHERE id = $1";
constexpr const char* addressFull = "SELECT COUNT(*) >= $2 FROM checks WHERE address = $1";
// $5: the sender's address has its fill of checks queued, so nothing changes.
constexpr const char* sendRecording =
    "UPDATE games SET state = 'checking', name = $2, received_ms = $3, "
    "recording = $4 WHERE id = $1 AND state = 'issued' AND NOT $5";
constexpr const char* queueCheck =
    "INSERT INTO checks (game, queued_ms, address) VALUES ($1, $2, $3)";
constexpr const char* refuseOnArrival =
    "UPDATE games SET state = 'refused', name = $2, received_ms = $3, "
    "settled_ms = $3, reason = $4 WHERE id = $1 AND state = 'issued'";
constexpr const char* recordingById = "SELECT recording FROM games WHERE id = $1";
constexpr const char* settleGame =
    "UPDATE games SET state = $2, score = $3, reason = $4, settled_ms = $5, "
    "recording = CASE WHEN $2 = 'accepted' THEN recording END "
    "WHERE id = $1 AND state = 'checking'";
constexpr const char* dropCheck = "DELETE FROM checks WHERE game = $1";
constexpr const char* releaseCheck =
    "UPDATE checks SET lease_until_ms = $2, retries = retries + 1, taken = FALSE "
    "WHERE game = $1";
constexpr const char* retryNow =
    "UPDATE checks SET lease_until_ms = 0 WHERE NOT taken AND retries > 0";
constexpr const char* top =
    "SELECT name, score, id, received_ms FROM games WHERE state = 'accepted' AND name <> '' "
    "ORDER BY score DESC, issued_ms, id LIMIT $1";
// A game is named once, while it is checked or accepted.
constexpr const char* nameGame =
    "UPDATE games SET name = $2 WHERE id = $1 AND name = '' "
    "AND state IN ('checking', 'accepted')";
constexpr const char* recordingOf = "SELECT recording FROM games WHERE id = $1 AND state = $2";
constexpr const char* removeGame =
    "UPDATE games SET state = 'removed' WHERE id = $1 AND state = 'accepted'";
constexpr const char* purgeUnsent = "DELETE FROM games WHERE state = 'issued' AND expires_ms < $1";
// The games sent but never named, whose time to be named ran out before $1, with their checks.
constexpr const char* purgeUnnamedChecks =
    "DELETE FROM checks WHERE game IN "
    "(SELECT id FROM games WHERE name = '' AND state <> 'issued' AND expires_ms < $1)";
constexpr const char* purgeUnnamed =
    "DELETE FROM games WHERE name = '' AND state <> 'issued' AND expires_ms < $1";
constexpr const char* queueStats = "SELECT COUNT(*), COALESCE(MIN(queued_ms), 0) FROM checks";
constexpr const char* purgeRefused =
    "DELETE FROM games WHERE state = 'refused' AND settled_ms < $1";
constexpr const char* purgeRateBuckets = "DELETE FROM rate_buckets WHERE at_ms < $1";
constexpr const char* gameCount = "SELECT COUNT(*) FROM games";
constexpr const char* putGame =
    "INSERT INTO games (id, seed, issued_ms, expires_ms, state, name, received_ms, score, "
    "reason, recording, settled_ms, token_hash) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) "
    "ON CONFLICT (id) DO NOTHING";
constexpr const char* claimName =
    "INSERT INTO names (compare_key, name, key_hash, claimed_ms) "
    "VALUES ($1, $2, $3, $4) ON CONFLICT (compare_key) DO NOTHING";
constexpr const char* claimOf = "SELECT name, key_hash FROM names WHERE compare_key = $1";
constexpr const char* releaseName = "DELETE FROM names WHERE compare_key = $1";
constexpr const char* claimedNames =
    "SELECT compare_key, name, key_hash, claimed_ms FROM names ORDER BY compare_key";
constexpr const char* putCheck =
    "INSERT INTO checks (game, queued_ms, lease_until_ms, attempts, address, retries, taken) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7)";

}  // namespace board::sql
