// The board's HTTP API: parse the request, check its limits, call the store, answer JSON.
#pragma once

#include "board/checkWorkers.h"
#include "board/http.h"
#include "board/rateLimit.h"
#include "board/store.h"

namespace board {

struct apiSettings {
    bool trustProxy = false;  // take the client's address from X-Forwarded-For
    int gamesPerMinute = 30;
    int recordingsPerMinute = 30;
    int queuedPerAddress = 10;   // checks one address may have waiting, over every board
    int queueRetrySeconds = 20;  // what a full queue's Retry-After says: about one check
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
    bool checkLimits(const http::request& req, http::response& res);
    void issueGame(const http::request& req, http::response& res);
    void takeRecording(const http::request& req, http::response& res);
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
};

}  // namespace board
