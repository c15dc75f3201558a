// Carries the board's routes over HTTP/1.1 with libmicrohttpd's event loop: a few threads for
// every connection, bodies counted as they arrive, connections capped per address, and a
// deadline for each request as well as for an idle connection.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>

#include "board/http.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace board {

struct httpLimits {
    std::size_t largestBody = 0;
    int connectionsPerAddress = 16;  // 0: no cap, as behind a proxy that caps per client
    int requestSeconds = 20;         // from the first byte of a request to its last
    int idleSeconds = 5;             // a connection that sends and reads nothing
};

class httpServer {
  public:
    // The log is told of every request answered, with its status.
    httpServer(const http::router& routes, httpLimits limits,
               std::function<void(const http::request&, int)> log);
    ~httpServer();
    httpServer(const httpServer&) = delete;
    httpServer& operator=(const httpServer&) = delete;

    // Listens at host:port (0: a free one) and serves from threads of its own. The port it
    // listens at, or -1 with error set.
    int start(const std::string& host, int port, std::string& error);
    void stop();

  private:
    struct connection;
    struct exchange;
    struct callbacks;  // what libmicrohttpd calls, in its own types

    std::optional<http::response> beforeBody(exchange& ex);
    int headersIn(MHD_Connection* c, exchange& ex);
    int requestIn(MHD_Connection* c, exchange& ex);
    int bodyIn(MHD_Connection* c, exchange& ex, const char* data, std::size_t size);
    int answer(MHD_Connection* c, const exchange& ex, const http::response& res);
    void refuseMidBody(exchange& ex);
    void markAnswered(MHD_Connection* c);
    // Cuts the connections whose request has run past its deadline, until the server stops.
    void reap();

    const http::router& routes;
    httpLimits limits;
    std::function<void(const http::request&, int)> log;
    MHD_Daemon* daemon = nullptr;
    std::mutex lock;
    std::condition_variable stopping;
    bool stopped = false;
    std::unordered_set<connection*> open;
    std::thread reaper;
};

}  // namespace board
