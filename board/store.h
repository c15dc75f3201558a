// Where the board keeps its games, its queue of checks and its entries: one interface, with an
// implementation over SQLite (one process) and one over PostgreSQL (any number of processes).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace board {

// A game's life: issued (waiting for its one recording), checking, then accepted or refused;
// an accepted game can be removed by the board's keeper.
enum class gameState { issued, checking, accepted, refused, removed };

const char* stateName(gameState state);
std::optional<gameState> stateNamed(const std::string& name);

struct gameRow {
    std::int64_t id = 0;
    std::uint32_t seed = 0;
    std::int64_t issuedMs = 0;  // milliseconds since the epoch, as every time here
    std::int64_t expiresMs = 0;
    gameState state = gameState::issued;
    std::string name;
    std::int64_t receivedMs = 0;
    int score = 0;
    std::string reason;     // why it was refused
    std::string tokenHash;  // the game's token as sha256Hex has it: the token is never kept
};

// A name a player claimed: what the board shows, and the hash of the key that proves it theirs.
struct nameClaim {
    std::string name;
    std::string keyHash;
};

// A claim as a copy of the board carries it.
struct claimedName {
    std::string compareKey;
    std::string name;
    std::string keyHash;
    std::int64_t claimedMs = 0;
};

struct boardEntry {
    int rank = 0;
    std::string name;
    int score = 0;
    std::int64_t game = 0;
    std::int64_t whenMs = 0;  // when its recording arrived
};

// The queue of checks as an operator sees it.
struct queueSummary {
    int waiting = 0;            // queued or under way
    std::int64_t oldestMs = 0;  // when the oldest of them was queued; 0 when none
};

struct checkJob {
    std::int64_t game = 0;
    int attempts = 0;  // times taken, counting this one
    int retries = 0;   // of those, ended by a fault of the board's (not the game's)
    std::string recording;
};

// What became of a recording sent to be checked.
enum class queueResult { queued, sentAlready, addressFull };

// A check in the queue, as the store keeps it.
struct queuedCheck {
    std::int64_t queuedMs = 0;
    std::int64_t leaseUntilMs = 0;
    int attempts = 0;
    std::string address;  // whose recording it is, for the cap on checks queued per address
    int retries = 0;      // the board's own failures, which cost the game nothing
    bool taken = false;   // under way, rather than waiting for its next try
};

// A game as the store keeps it, for copying it whole into another store.
struct storedGame {
    gameRow row;
    std::int64_t settledMs = 0;  // when its verdict came; refused games go 30 days after it
    std::optional<std::string> recording;
    std::optional<queuedCheck> check;
};

// The database cannot be reached or answered with an error: the request fails, nothing is lost.
class storeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class boardStore {
  public:
    virtual ~boardStore() = default;

    // Adds a newly issued game; false when its id is taken (the caller draws another).
    virtual bool addGame(const gameRow& game) = 0;
    virtual std::optional<gameRow> findGame(std::int64_t id) = 0;
    // The place of an accepted game: best score first, ties by the earlier game.
    virtual int rankOf(const gameRow& game) = 0;
    // The game's one recording: stored and queued for checking when the game still waits for
    // one (sentAlready when a recording came first) and the sender's address has fewer than
    // mostQueued checks queued, counted over every board sharing the store (addressFull).
    virtual queueResult queueRecording(std::int64_t id, const std::string& name,
                                       const std::string& address, const std::string& recording,
                                       std::int64_t nowMs, int mostQueued) = 0;
    // Refuses a waiting game whose recording failed on arrival: its one chance is spent. False
    // when a recording came first.
    virtual bool refuseOnArrival(std::int64_t id, const std::string& name,
                                 const std::string& reason, std::int64_t nowMs) = 0;
    // The oldest queued check whose lease has run out (never taken, or its taker died), leased
    // to the caller until leaseUntilMs.
    virtual std::optional<checkJob> takeCheck(std::int64_t nowMs, std::int64_t leaseUntilMs) = 0;
    // Ends a check with its verdict. Only the first verdict counts: false when the game was
    // settled already (by a process that took the job after this one's lease ran out). A
    // refused game keeps its verdict but not its recording.
    virtual bool settleCheck(std::int64_t game, bool accepted, int score, const std::string& reason,
                             std::int64_t nowMs) = 0;
    // Gives a check back after the board failed it (not the game): it waits until retryAtMs,
    // then any process takes it again. The game stays checking.
    virtual void releaseCheck(std::int64_t game, std::int64_t retryAtMs) = 0;
    // Makes the checks given back that way free to take at once; how many there were.
    virtual int retryNow() = 0;
    // One request of a kind ("games", "recordings") from an address, against a bucket of
    // perMinute that refills over a minute, shared by every board on the store. True, taking
    // one from the bucket, when it has one left.
    virtual bool takeRateToken(const std::string& kind, const std::string& address, int perMinute,
                               std::int64_t nowMs) = 0;
    // Claims a name for whoever holds the key hashed to keyHash. compareKey is the same for
    // every name that looks the same (unique): false when one of them was claimed first.
    virtual bool claimName(const std::string& name, const std::string& compareKey,
                           const std::string& keyHash, std::int64_t nowMs) = 0;
    // The claim on the names that share compareKey, if one was made.
    virtual std::optional<nameClaim> claimOf(const std::string& compareKey) = 0;
    // Frees a claimed name for anyone to claim; false when none shares compareKey.
    virtual bool releaseName(const std::string& compareKey) = 0;
    // The best accepted games, at most limit of them.
    virtual std::vector<boardEntry> top(int limit) = 0;
    // The recording of a game in the given state; empty when there is no such game.
    virtual std::optional<std::string> recordingOf(std::int64_t id, gameState state) = 0;
    // Takes an accepted game off the board; false when there is none with that id.
    virtual bool removeGame(std::int64_t id) = 0;
    virtual std::vector<gameRow> acceptedGames() = 0;
    // Deletes the games issued but never sent for whose time ran out before beforeMs: a game
    // costs nothing to ask for, so those left would grow the store without end. Returns how
    // many went.
    virtual int purgeUnsent(std::int64_t beforeMs) = 0;
    // Deletes the games sent but never named whose time ran out before beforeMs, recording and
    // check with them: a game off the board is kept for no one. Returns how many went.
    virtual int purgeUnnamed(std::int64_t beforeMs) = 0;
    // Names a game being checked or accepted; false when it has a name, or is in another state.
    virtual bool nameGame(std::int64_t id, const std::string& name) = 0;
    // How many checks wait and since when the oldest; throws storeError when the store is away.
    virtual queueSummary queueStats() = 0;
    // Deletes the games refused before beforeMs, verdict and all; how many went.
    virtual int purgeRefused(std::int64_t beforeMs) = 0;
    // Forgets the rate buckets untouched since beforeMs: full again, they say nothing.
    virtual void purgeRateBuckets(std::int64_t beforeMs) = 0;

    // --- copying a board to another store (storeCopy.h), and telling whether it is served ---

    // The version of the schema the store's tables are at.
    virtual int schemaVersion() = 0;
    // Every game, of any state.
    virtual std::int64_t gameCount() = 0;
    // Hands every game with its recording and queue entry to take, in the order of their ids,
    // all as of one moment (one read transaction), whatever is written meanwhile.
    virtual void eachStoredGame(const std::function<void(const storedGame&)>& take) = 0;
    // Every claimed name, key hash and all.
    virtual std::vector<claimedName> claimedNames() = 0;
    // Writes games as they were stored elsewhere, in one transaction, skipping those whose id
    // the store holds already; how many were written.
    virtual int putStoredGames(const std::vector<storedGame>& games) = 0;
    // Marks the store as served by this process for as long as the store is open, so that
    // servedElsewhere() in another process sees it.
    virtual void markServing() = 0;
    virtual bool servedElsewhere() = 0;
};

// Opens "sqlite:PATH" or "postgresql://..." (also "postgres://..."), making or migrating the
// schema. Throws storeError with one line saying what is wrong.
std::unique_ptr<boardStore> openStore(const std::string& database);

std::unique_ptr<boardStore> openSqliteStore(const std::string& path);
std::unique_ptr<boardStore> openPostgresStore(const std::string& url);

}  // namespace board
