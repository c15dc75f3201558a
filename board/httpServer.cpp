// The board's routes over libmicrohttpd. The library gives the event loop, the cap per address,
// the idle timeout and the bound on headers; the body cap and the whole-request deadline are
// ours, because the library counts neither.
#include "board/httpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "board/common.h"

namespace board {
namespace {

// Threads of the event loop; a route that waits on the store holds only its own thread's
// connections, and the store itself serves one request at a time on SQLite.
constexpr unsigned loopThreads = 4;
constexpr unsigned mostConnections = 512;
// Bounds the request line and the headers: past this the library answers 431 on its own.
constexpr std::size_t connectionMemory = 32 * 1024;
constexpr int listenBacklog = 511;
constexpr auto reapEvery = std::chrono::milliseconds(200);

std::string addressOf(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address && address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                  sizeof text);
    } else if (address && address->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                  sizeof text);
    }
    return text;
}

MHD_Result collectHeader(void* into, MHD_ValueKind, const char* key, const char* value) {
    static_cast<http::request*>(into)->headers.emplace(key, value ? value : "");
    return MHD_YES;
}

// A length that is not a plain number counts as too large.
bool declaresTooLarge(const std::string& length, std::size_t largest) {
    if (length.size() > 9 || length.find_first_not_of("0123456789") != std::string::npos) {
        return true;
    }
    return !length.empty() && std::stoul(length) > largest;
}

bool chunked(const http::request& req) {
    return !req.header("Transfer-Encoding").empty();
}

// The answer in HTTP's own words, for the one answer the library cannot send for us.
std::string wireForm(const http::response& res) {
    std::string text = "HTTP/1.1 " + std::to_string(res.status) + " " +
                       MHD_get_reason_phrase_for(static_cast<unsigned>(res.status)) + "\r\n";
    text += "Content-Type: " + res.contentType + "\r\n";
    text += "Content-Length: " + std::to_string(res.body.size()) + "\r\n";
    for (const auto& [name, value] : res.headers) {
        text += name + ": " + value + "\r\n";
    }
    return text + "\r\n" + res.body;
}

// A listening socket for host:port, or -1 with error set.
int listenAt(const std::string& host, int port, std::string& error) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int failed = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
        failed != 0) {
        error = gai_strerror(failed);
        return -1;
    }
    const int fd = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, 0);
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const bool ready = fd >= 0 && bind(fd, found->ai_addr, found->ai_addrlen) == 0 &&
                       listen(fd, listenBacklog) == 0;
    freeaddrinfo(found);
    if (!ready) {
        error = std::strerror(errno);
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    return fd;
}

// The file's bytes as an answer, sent from the file itself; nullptr when it is no regular file.
MHD_Response* fileResponse(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat facts {};
    if (fd >= 0 && fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode)) {
        return MHD_create_response_from_fd(static_cast<std::size_t>(facts.st_size), fd);
    }
    if (fd >= 0) {
        close(fd);
    }
    return nullptr;
}

}  // namespace

// One TCP connection: the start of the request it is on, and whether that request is in.
struct httpServer::connection {
    int fd = -1;
    std::int64_t requestStartMs = 0;
    bool answering = false;  // the request is in: only the idle timeout applies now
    bool cut = false;
    std::unique_ptr<exchange> current;
};

// One request as it arrives.
struct httpServer::exchange {
    http::request request;
    connection* from = nullptr;
    bool headersSeen = false;
    bool hasBody = false;
    bool refusedMidBody = false;
};

struct httpServer::callbacks {
    static void connectionEvent(void* self, MHD_Connection* c, void** context,
                                MHD_ConnectionNotificationCode event) {
        auto* server = static_cast<httpServer*>(self);
        std::lock_guard hold(server->lock);
        if (event == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* state = new connection();
            state->fd = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
            state->requestStartMs = nowMs();
            server->open.insert(state);
            *context = state;
        } else if (auto* state = static_cast<connection*>(*context)) {
            // Told before the library closes the socket: the reaper never cuts a reused one.
            server->open.erase(state);
            delete state;
            *context = nullptr;
        }
    }

    static void* requestLine(void*, const char* uri, MHD_Connection* c) {
        const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        auto* state = info ? static_cast<connection*>(info->socket_context) : nullptr;
        if (!state) {
            return nullptr;
        }
        // The raw target, decoded here: the library's own decoding stops at a %00.
        const std::string target = uri;
        const auto question = target.find('?');
        state->current = std::make_unique<exchange>();
        state->current->from = state;
        state->current->request.path = http::percentDecoded(target.substr(0, question));
        if (question != std::string::npos) {
            state->current->request.query = http::queryParams(target.substr(question + 1));
        }
        return state->current.get();
    }

    static void completed(void* self, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
        auto* ex = static_cast<exchange*>(*context);
        if (!ex) {
            return;
        }
        auto* server = static_cast<httpServer*>(self);
        std::lock_guard hold(server->lock);
        ex->from->requestStartMs = nowMs();
        ex->from->answering = false;
    }

    static MHD_Result access(void* self, MHD_Connection* c, const char*, const char* method,
                             const char*, const char* data, std::size_t* size, void** context) {
        auto* server = static_cast<httpServer*>(self);
        auto* ex = static_cast<exchange*>(*context);
        if (!ex) {
            return MHD_NO;
        }
        if (!ex->headersSeen) {
            ex->headersSeen = true;
            ex->request.method = method;
            MHD_get_connection_values(c, MHD_HEADER_KIND, collectHeader, &ex->request);
            const auto* peer = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            ex->request.peer = addressOf(peer ? peer->client_addr : nullptr);
            return static_cast<MHD_Result>(server->headersIn(c, *ex));
        }
        if (*size > 0) {
            const std::size_t taken = *size;
            *size = 0;
            return static_cast<MHD_Result>(server->bodyIn(c, *ex, data, taken));
        }
        return static_cast<MHD_Result>(server->requestIn(c, *ex));
    }
};

httpServer::httpServer(const http::router& routes, httpLimits limits,
                       std::function<void(const http::request&, int)> log)
    : routes(routes), limits(limits), log(std::move(log)) {}

httpServer::~httpServer() {
    stop();
}

int httpServer::start(const std::string& host, int port, std::string& error) {
    const int fd = listenAt(host, port, error);
    if (fd < 0) {
        return -1;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    const int flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL |
                      (bound.ss_family == AF_INET6 ? MHD_USE_IPv6 : 0);
    daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &callbacks::access, this, MHD_OPTION_LISTEN_SOCKET, fd,
        MHD_OPTION_THREAD_POOL_SIZE, loopThreads, MHD_OPTION_CONNECTION_LIMIT, mostConnections,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(limits.connectionsPerAddress),
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(limits.idleSeconds),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, connectionMemory, MHD_OPTION_NOTIFY_CONNECTION,
        &callbacks::connectionEvent, this, MHD_OPTION_URI_LOG_CALLBACK, &callbacks::requestLine,
        this, MHD_OPTION_NOTIFY_COMPLETED, &callbacks::completed, this, MHD_OPTION_END);
    if (!daemon) {
        close(fd);
        error = "the HTTP server would not start";
        return -1;
    }
    reaper = std::thread([this] { reap(); });
    return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

void httpServer::stop() {
    if (!daemon) {
        return;
    }
    {
        std::lock_guard hold(lock);
        stopped = true;
    }
    stopping.notify_all();
    reaper.join();
    MHD_stop_daemon(daemon);
    daemon = nullptr;
}

// What to answer before any body is read; none when the route needs the body.
std::optional<http::response> httpServer::beforeBody(exchange& ex) {
    http::request& req = ex.request;
    const std::string length = req.header("Content-Length");
    bool takesBody = false;
    const http::match how = routes.find(req, takesBody);
    http::response res;
    if (ex.hasBody && declaresTooLarge(length, limits.largestBody)) {
        res = routes.refused(413);
    } else if (how != http::match::found) {
        res = routes.refused(how == http::match::noMethod ? 405 : 404);
    } else if (routes.answerEarly(req, res)) {
    } else if (!takesBody) {
        routes.serve(req, res);
    } else if (!ex.hasBody && length.empty()) {
        res = routes.refused(411);
        res.closeAfter();  // what follows may be a body that cannot be told from a request
    } else {
        return std::nullopt;
    }
    return res;
}

// A request that announces a body is answered here when it will not be read: the library
// then drops what comes of it, and the connection. One without a body is answered on the
// next call, once the library counts it whole, so its connection stays open for another.
int httpServer::headersIn(MHD_Connection* c, exchange& ex) {
    const std::string length = ex.request.header("Content-Length");
    ex.hasBody = chunked(ex.request) || (!length.empty() && length != "0");
    if (!ex.hasBody) {
        return MHD_YES;
    }
    std::optional<http::response> res = beforeBody(ex);
    if (!res) {
        return MHD_YES;  // the body comes next, counted as it arrives
    }
    res->closeAfter();
    markAnswered(c);
    return answer(c, ex, *res);
}

int httpServer::requestIn(MHD_Connection* c, exchange& ex) {
    if (ex.refusedMidBody) {
        return MHD_NO;  // answered already, in our own words
    }
    markAnswered(c);
    std::optional<http::response> res = ex.hasBody ? std::nullopt : beforeBody(ex);
    if (!res) {
        res.emplace();
        routes.serve(ex.request, *res);
    }
    return answer(c, ex, *res);
}

int httpServer::bodyIn(MHD_Connection*, exchange& ex, const char* data, std::size_t size) {
    if (ex.refusedMidBody) {
        return MHD_YES;  // dropped while the client sees our answer and stops
    }
    if (ex.request.body.size() + size > limits.largestBody) {
        refuseMidBody(ex);
        return MHD_YES;
    }
    ex.request.body.append(data, size);
    return MHD_YES;
}

// The library takes no answer while a body arrives: the refusal goes straight to the socket,
// and our side of it closes. What more the client sends is read and dropped until it stops,
// or until the request's deadline cuts it off.
void httpServer::refuseMidBody(exchange& ex) {
    ex.refusedMidBody = true;
    ex.request.body.clear();
    ex.request.body.shrink_to_fit();
    http::response res = routes.refused(413);
    res.closeAfter();
    const std::string text = wireForm(res);
    send(ex.from->fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    shutdown(ex.from->fd, SHUT_WR);
    log(ex.request, res.status);
}

void httpServer::markAnswered(MHD_Connection* c) {
    const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (auto* state = info ? static_cast<connection*>(info->socket_context) : nullptr) {
        std::lock_guard hold(lock);
        state->answering = true;
    }
}

int httpServer::answer(MHD_Connection* c, const exchange& ex, const http::response& res) {
    MHD_Response* made = nullptr;
    if (res.file.empty()) {
        made = MHD_create_response_from_buffer(res.body.size(), const_cast<char*>(res.body.data()),
                                               MHD_RESPMEM_MUST_COPY);
    } else if (made = fileResponse(res.file); !made) {
        return answer(c, ex, routes.refused(404));  // gone since the route looked
    }
    if (!res.contentType.empty()) {
        MHD_add_response_header(made, "Content-Type", res.contentType.c_str());
    }
    for (const auto& [name, value] : res.headers) {
        MHD_add_response_header(made, name.c_str(), value.c_str());
    }
    const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(res.status), made);
    MHD_destroy_response(made);
    log(ex.request, res.status);
    return queued;
}

void httpServer::reap() {
    std::unique_lock hold(lock);
    while (!stopping.wait_for(hold, reapEvery, [this] { return stopped; })) {
        const std::int64_t due = nowMs() - static_cast<std::int64_t>(limits.requestSeconds) * 1000;
        for (connection* state : open) {
            if (!state->answering && !state->cut && state->requestStartMs < due) {
                // The library sees the socket fail and closes the connection itself.
                shutdown(state->fd, SHUT_RDWR);
                state->cut = true;
            }
        }
    }
}

}  // namespace board
