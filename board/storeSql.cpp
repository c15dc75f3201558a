// The schema's migrations, written once for both stores: the few types the dialects name
// differently stand as {int64}, {bytes}, {real} and {flag}, put in as each store opens.
#include "board/storeSql.h"

#include <array>
#include <iterator>
#include <utility>

#include "board/store.h"

namespace board::sql {
namespace {

// Each entry takes the schema from the version before it; the board applies those it lacks.
// SQLite keeps a table's text as it was made: what these become for it stays as it always was.
const char* const migrations[] = {
    R"(CREATE TABLE games (
           id {int64} PRIMARY KEY, seed {int64} NOT NULL,
           issued_ms {int64} NOT NULL, expires_ms {int64} NOT NULL, state TEXT NOT NULL,
           name TEXT NOT NULL DEFAULT '', received_ms {int64} NOT NULL DEFAULT 0,
           recording {bytes}, score INTEGER NOT NULL DEFAULT 0, reason TEXT NOT NULL DEFAULT '');
       CREATE INDEX games_board ON games (state, score DESC, issued_ms, id);
       CREATE TABLE checks (
           game {int64} PRIMARY KEY REFERENCES games (id), queued_ms {int64} NOT NULL,
           lease_until_ms {int64} NOT NULL DEFAULT 0, attempts INTEGER NOT NULL DEFAULT 0);)",
    // Limits shared by every board, retries that cost the game nothing, and refused games that
    // keep their verdict (for 30 days) but not their recording.
    R"(ALTER TABLE checks ADD COLUMN address TEXT NOT NULL DEFAULT '';
       ALTER TABLE checks ADD COLUMN retries INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE checks ADD COLUMN taken {flag};
       CREATE INDEX checks_address ON checks (address);
       ALTER TABLE games ADD COLUMN settled_ms {int64} NOT NULL DEFAULT 0;
       UPDATE games SET settled_ms = received_ms WHERE state IN ('accepted', 'refused', 'removed');
       UPDATE games SET recording = NULL WHERE state = 'refused';
       CREATE INDEX games_settled ON games (state, settled_ms);
       CREATE TABLE rate_buckets (
           kind TEXT NOT NULL, address TEXT NOT NULL, tokens {real} NOT NULL,
           at_ms {int64} NOT NULL, PRIMARY KEY (kind, address));
       CREATE INDEX rate_buckets_age ON rate_buckets (at_ms);)",
    // A token per game, kept as its hash; names claimed by their players, kept by the key every
    // look-alike shares, with the hash of the claimer's key. Games issued before have no token
    // and cannot be sent: they expire within minutes.
    R"(ALTER TABLE games ADD COLUMN token_hash TEXT NOT NULL DEFAULT '';
       CREATE TABLE names (
           compare_key TEXT PRIMARY KEY, name TEXT NOT NULL, key_hash TEXT NOT NULL,
           claimed_ms {int64} NOT NULL);)",
};

using typeNames = std::array<std::pair<const char*, const char*>, 4>;

// SQLite's INTEGER PRIMARY KEY is the row's own id, and a flag is an integer there.
constexpr typeNames sqliteTypes = {{{"{int64}", "INTEGER"},
                                    {"{bytes}", "BLOB"},
                                    {"{real}", "REAL"},
                                    {"{flag}", "INTEGER NOT NULL DEFAULT 0"}}};
constexpr typeNames postgresTypes = {{{"{int64}", "BIGINT"},
                                      {"{bytes}", "BYTEA"},
                                      {"{real}", "DOUBLE PRECISION"},
                                      {"{flag}", "BOOLEAN NOT NULL DEFAULT FALSE"}}};

std::string inDialect(std::string text, dialect d) {
    for (const auto& [token, type] : d == dialect::sqlite ? sqliteTypes : postgresTypes) {
        const std::string_view name(token);
        for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
            text.replace(at, name.size(), type);
        }
    }
    return text;
}

}  // namespace

std::size_t latestSchema() {
    return std::size(migrations);
}

std::vector<std::string> migrationsAfter(std::size_t have, dialect d) {
    if (have > latestSchema()) {
        throw storeError("the database was made by a newer board (schema version " +
                         std::to_string(have) + ")");
    }
    std::vector<std::string> texts;
    for (std::size_t v = have; v < latestSchema(); ++v) {
        texts.push_back(inDialect(migrations[v], d));
    }
    return texts;
}

std::string takeCheck(std::string_view rowLock) {
    return "UPDATE checks SET lease_until_ms = $2, attempts = attempts + 1, taken = TRUE "
           "WHERE game = (SELECT game FROM checks WHERE lease_until_ms <= $1 "
           "ORDER BY queued_ms, game LIMIT 1" +
           std::string(rowLock) + ") RETURNING game, attempts, retries";
}

}  // namespace board::sql
