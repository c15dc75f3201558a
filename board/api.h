// The board's HTTP API: parse the request, check its limits, call the store, answer JSON.
#pragma once

#include <httplib.h>

#include "board/checkWorkers.h"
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
    void addTo(httplib::Server& server);
    // The client's address, as the rate limits and the log see it.
    std::string clientAddress(const httplib::Request& req) const;

  private:
    httplib::Server::Handler route(void (boardApi::*handler)(const httplib::Request&,
                                                             httplib::Response&));
    httplib::Server::HandlerResponse checkLimits(const httplib::Request& req,
                                                 httplib::Response& res);
    void issueGame(const httplib::Request& req, httplib::Response& res);
    void takeRecording(const httplib::Request& req, httplib::Response& res);
    void showGame(const httplib::Request& req, httplib::Response& res);
    void giveRecording(const httplib::Request& req, httplib::Response& res);
    void showTop(const httplib::Request& req, httplib::Response& res);

    boardStore& store;
    checkWorkers& workers;
    apiSettings settings;
    rateLimit gameLimit;
    rateLimit recordingLimit;
};

}  // namespace board
