// The board's server: httplib with the API's routes, the ranking page at /, the game's page at
// /play/, timeouts for slow clients, one log line per request; the checking workers beside it.
#include "board/server.h"

#include <signal.h>

#include <filesystem>
#include <thread>

#include "board/admission.h"
#include "board/api.h"
#include "board/common.h"
#include "board/rankingPage.h"

namespace board {
namespace {

// A client that sends or reads nothing for this long is dropped.
constexpr time_t slowClientSeconds = 5;
// Requests served at once; slow clients hold one each until their time runs out.
constexpr std::size_t requestThreads = 32;
constexpr const char* pagePath = "/play/";
// The page served by a board sees this on every file, and only then looks for the API: on a
// plain static host it asks nothing that would fail.
constexpr const char* boardHeader = "X-Zuvelo-Board";
// Where ./play builds the page, taken when no --page is given and it is there.
constexpr const char* builtPage = "build/web";
// Types the page's files need that httplib does not know, or knows otherwise.
constexpr std::pair<const char*, const char*> pageTypes[] = {
    {"wasm", "application/wasm"},
    {"ogg", "audio/ogg"},
    {"ttf", "font/ttf"},
    {"json", "application/json"},
    {"zrec", "application/octet-stream"},
};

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

void serveRanking(httplib::Server& server, boardStore& store) {
    server.Get("/", [&store](const httplib::Request&, httplib::Response& res) {
        res.set_content(rankingPage(store.top(rankingLength)), "text/html; charset=utf-8");
        res.set_header("Content-Security-Policy",
                       "default-src 'none'; style-src 'unsafe-inline'; img-src data:");
    });
}

// The folder given, or the built page when there is one; none is fine (the API goes on).
void servePage(httplib::Server& server, std::string folder) {
    std::error_code failed;
    if (folder.empty() &&
        std::filesystem::is_regular_file(std::string(builtPage) + "/index.html", failed)) {
        folder = builtPage;
    }
    if (folder.empty()) {
        return;
    }
    if (!server.set_mount_point(pagePath, folder, {{boardHeader, "/api/"}})) {
        logLine("no page is served: " + folder + " is not a folder");
        return;
    }
    for (const auto& [extension, type] : pageTypes) {
        server.set_file_extension_and_mimetype_mapping(extension, type);
    }
    server.Get("/play",
               [](const httplib::Request&, httplib::Response& res) { res.set_redirect(pagePath); });
    logLine("serving the page of " + folder + " at " + pagePath);
}

void configure(httplib::Server& server, boardApi& api, boardStore& store,
               const boardOptions& options) {
    server.new_task_queue = [] { return new httplib::ThreadPool(requestThreads); };
    server.set_read_timeout(slowClientSeconds);
    server.set_write_timeout(slowClientSeconds);
    server.set_keep_alive_timeout(slowClientSeconds);
    // An answer's head and body leave in two writes: held back until the client acknowledged
    // the head, whose acknowledgement it delays, every answer on a kept-alive connection took
    // some 40 ms more.
    server.set_tcp_nodelay(true);
    server.set_payload_max_length(largestRecordingBytes);
    api.addTo(server);
    serveRanking(server, store);
    servePage(server, options.page);
    server.set_logger([&api](const httplib::Request& req, const httplib::Response& res) {
        logLine(api.clientAddress(req) + " " + printable(req.method, 10) + " " +
                printable(req.path) + " " + std::to_string(res.status));
    });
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
    // Every thread started from here on leaves the stop signals to the one that waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    checkWorkers workers(store, limits, options.workers);
    httplib::Server server;
    boardApi api(store, workers,
                 {.trustProxy = options.trustProxy,
                  .gamesPerMinute = options.gamesPerMinute,
                  .recordingsPerMinute = options.recordingsPerMinute,
                  .queuedPerAddress = options.queuedPerAddress,
                  .queueRetrySeconds = options.checkSeconds});
    configure(server, api, store, options);
    const int bound = port == 0                         ? server.bind_to_any_port(host)
                      : server.bind_to_port(host, port) ? port
                                                        : -1;
    if (bound < 0) {
        std::fprintf(stderr, "zuvelo-board: cannot listen at %s\n", options.listen.c_str());
        return 1;
    }
    const bool bracket = host.find(':') != std::string::npos;
    logLine("zuvelo-board: serving http://" + (bracket ? "[" + host + "]" : host) + ":" +
            std::to_string(bound) + "/ with " + std::to_string(options.workers) +
            " checking workers");
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    server.listen_after_bind();
    kill(getpid(), SIGTERM);  // wakes the stopper when the server ended on its own
    stopper.join();
    logLine("zuvelo-board: stopped");
    return 0;
}

}  // namespace board
