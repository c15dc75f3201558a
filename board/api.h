// The board's HTTP API: parse the request, check its limits, call the store, answer JSON.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "board/checkWorkers.h"
#include "board/http.h"
#include "board/names.h"
#include "board/rateLimit.h"
#include "board/store.h"

namespace board {

struct apiSettings {
    bool trustProxy = false;  // take the client's address from X-Forwarded-For
    int gamesPerMinute = 30;
    int recordingsPerMinute = 30;
    int namesPerMinute = 10;     // claims: a name is for keeps, so few are ever needed
    int queuedPerAddress = 10;   // checks one address may have waiting, over every board
    int queueRetrySeconds = 20;  // what a full queue's Retry-After says: about one check
};

// What a request did with a name: whether it was claimed before, and the key when the request
// claimed it.
struct nameUse {
    bool claimed = false;
    std::string name;
    std::string key;
};

class boardApi {
  public:
    boardApi(boardStore& store, checkWorkers& workers, const apiSettings& settings);
    // Adds the routes, the limits checked before a body is read, and the JSON error answers.
    void addTo(http::router& routes);
    // The client's address, as the rate limits and the log see it.
    std::string clientAddress(const http::request& req) const;

  private:
    http::handler route(void (boardApi::*handler)(const http::request&, http::response&));
    bool turnAwayOverRate(const http::request& req, http::response& res);
    void issueGame(const http::request& req, http::response& res);
    void takeRecording(const http::request& req, http::response& res);
    bool queue(const http::request& req, std::int64_t id, const std::string& name,
               http::response& res);
    void nameGame(const http::request& req, http::response& res);
    void claimName(const http::request& req, http::response& res);
    // Whether the request holds the game's token; if not, answers 401 or 403 and is false.
    bool holdsToken(const http::request& req, const gameRow& game, http::response& res);
    // Whether the request may play under the name: a claimed name needs its key (403 if not).
    // An unclaimed one is free, to be claimed by claimIfFree.
    bool mayUseName(const http::request& req, const judgedName& name, nameUse& use,
                    http::response& res);
    bool claimIfFree(const judgedName& name, nameUse& use, http::response& res);
    // Frees a name the request claimed, when what it came with was not taken after all.
    void giveBackClaim(const judgedName& name, const nameUse& use);
    static void addClaim(nlohmann::json& body, const nameUse& use);
    void showGame(const http::request& req, http::response& res);
    void giveRecording(const http::request& req, http::response& res);
    void showTop(const http::request& req, http::response& res);
    void showHealth(const http::request& req, http::response& res);
    void showMetrics(const http::request& req, http::response& res);

    boardStore& store;
    checkWorkers& workers;
    apiSettings settings;
    rateLimit gameLimit;
    rateLimit recordingLimit;
    rateLimit nameLimit;
};

}  // namespace board
