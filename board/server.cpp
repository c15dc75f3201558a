// The board's server: the API's routes, the ranking page at /, the game's page at /play/, one
// log line per request, over the HTTP layer; the checking workers beside it.
#include "board/server.h"

#include <signal.h>

#include "board/admission.h"
#include "board/api.h"
#include "board/common.h"
#include "board/httpServer.h"
#include "board/pageFiles.h"
#include "board/rankingPage.h"

namespace board {
namespace {

// A connection that sends or reads nothing for this long is dropped, kept alive or not.
constexpr int idleSeconds = 5;

bool splitListen(const std::string& listen, std::string& host, int& port) {
    const auto colon = listen.rfind(':');
    host = listen.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    const std::string portText = listen.substr(colon + 1);
    if (host.empty() || portText.empty() || portText.size() > 5 ||
        portText.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    port = std::stoi(portText);
    return port <= 65535;
}

void addRanking(http::router& routes, boardStore& store) {
    routes.add("GET", "/", [&store](const http::request&, http::response& res) {
        res.body = rankingPage(store.top(rankingLength));
        res.contentType = "text/html; charset=utf-8";
        res.header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; img-src data:");
    });
}

httpLimits limitsOf(const boardOptions& options) {
    // Behind a proxy every connection comes from the proxy's address: the proxy caps per client.
    return {.largestBody = largestRecordingBytes,
            .connectionsPerAddress = options.trustProxy ? 0 : options.connectionsPerAddress,
            .requestSeconds = options.requestSeconds,
            .idleSeconds = idleSeconds};
}

// Blocks the stop signals in this thread and in every thread started after it, so that the
// one that waits for them gets them.
sigset_t blockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    return stopSignals;
}

}  // namespace

int serve(boardStore& store, const boardOptions& options, const checkLimits& limits) {
    std::string host;
    int port = 0;
    if (!splitListen(options.listen, host, port)) {
        std::fprintf(stderr, "zuvelo-board: --listen needs HOST:PORT, not '%s'\n",
                     options.listen.c_str());
        return 2;
    }
    const sigset_t stopSignals = blockStopSignals();
    checkWorkers workers(store, limits, options.workers);
    boardApi api(store, workers,
                 {.trustProxy = options.trustProxy,
                  .gamesPerMinute = options.gamesPerMinute,
                  .recordingsPerMinute = options.recordingsPerMinute,
                  .namesPerMinute = options.namesPerMinute,
                  .queuedPerAddress = options.queuedPerAddress,
                  .queueRetrySeconds = options.checkSeconds});
    http::router routes;
    api.addTo(routes);
    addRanking(routes, store);
    addPage(routes, options.page);
    httpServer server(routes, limitsOf(options), [&api](const http::request& req, int status) {
        logLine(api.clientAddress(req) + " " + printable(req.method, 10) + " " +
                printable(req.path) + " " + std::to_string(status));
    });
    std::string error;
    const int bound = server.start(host, port, error);
    if (bound < 0) {
        std::fprintf(stderr, "zuvelo-board: cannot listen at %s: %s\n", options.listen.c_str(),
                     error.c_str());
        return 1;
    }
    const bool bracket = host.find(':') != std::string::npos;
    logLine("zuvelo-board: serving http://" + (bracket ? "[" + host + "]" : host) + ":" +
            std::to_string(bound) + "/ with " + std::to_string(options.workers) +
            " checking workers");
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    logLine("zuvelo-board: stopped");
    return 0;
}

}  // namespace board
