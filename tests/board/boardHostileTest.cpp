// The board against traffic meant to hold it down: bodies too large however they are sent,
// many slow connections from one address, idle and trickling connections; its peak memory read
// from /proc, every connection on loopback and bounded in count and size.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "tests/board/boardHarness.h"

namespace board_tests {
namespace {

constexpr std::size_t megabyte = 1024 * 1024;

long peakMemoryKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// A TCP connection to the board from a loopback address of the test's choosing.
class clientSocket {
  public:
    clientSocket(const char* from, int port) : fd(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in local{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {}, .sin_zero = {}};
        inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in board{.sin_family = AF_INET,
                          .sin_port = htons(static_cast<std::uint16_t>(port)),
                          .sin_addr = {htonl(INADDR_LOOPBACK)},
                          .sin_zero = {}};
        connected = bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                    connect(fd, reinterpret_cast<sockaddr*>(&board), sizeof board) == 0;
    }
    ~clientSocket() { close(fd); }

    void send(const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

    // The board's answer: its head and as much body as it says, or what came before it closed
    // or nothing came for the wait.
    std::string answer(int seconds = 10) {
        std::string all;
        char buffer[4096];
        pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
        while (!whole(all) && poll(&p, 1, seconds * 1000) > 0) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) {
                break;
            }
            all.append(buffer, static_cast<std::size_t>(n));
        }
        return all;
    }

    // True when the board ends the connection within the wait; what it sent first is dropped.
    bool closedWithin(int seconds) {
        char buffer[4096];
        pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
        while (poll(&p, 1, seconds * 1000) > 0) {
            if (recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0) {
                return true;
            }
        }
        return false;
    }

    // True while the board keeps the connection open and has said nothing on it.
    bool held() {
        char byte;
        const ssize_t n = recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }

    // Sends the head, then a body of that many bytes (in chunks when chunked), for as long as
    // the board reads it; stops at the board's first word. That answer.
    std::string push(const std::string& head, std::size_t bodyBytes, bool chunked) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        const std::string block(64 * 1024, 'x');
        std::string pending = head;
        std::size_t left = bodyBytes;
        for (;;) {
            if (pending.empty() && left > 0) {
                const std::size_t n = std::min(left, block.size());
                left -= n;
                pending =
                    chunked ? hex(n) + "\r\n" + block.substr(0, n) + "\r\n" : block.substr(0, n);
                pending += chunked && left == 0 ? "0\r\n\r\n" : "";
            }
            pollfd p{.fd = fd,
                     .events = static_cast<short>(pending.empty() ? POLLIN : POLLOUT),
                     .revents = 0};
            if (poll(&p, 1, 10000) <= 0 || (p.revents & (POLLHUP | POLLERR)) ||
                (pending.empty() && left == 0)) {
                return answer();
            }
            const ssize_t sent = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno != EAGAIN) {
                return answer();
            }
            pending.erase(0, sent < 0 ? 0 : static_cast<std::size_t>(sent));
        }
    }

    bool connected = false;

  private:
    static bool whole(const std::string& answer) {
        const auto end = answer.find("\r\n\r\n");
        const auto length = answer.find("Content-Length: ");
        return end != std::string::npos && length != std::string::npos && length < end &&
               answer.size() >= end + 4 + std::stoul(answer.substr(length + 16));
    }
    static std::string hex(std::size_t n) {
        char text[20];
        std::snprintf(text, sizeof text, "%zx", n);
        return text;
    }
    int fd;
};

std::string statusOf(const std::string& answer) {
    return answer.substr(0, std::min<std::size_t>(answer.find("\r\n"), 40));
}

class boardHostile : public testing::Test {
  protected:
    testDatabase database{storeKind::sqlite};
};

TEST_F(boardHostile, EveryBodyTooLargeIsRefusedAsItArrivesWithoutGrowingTheBoard) {
    boardProcess board({"--database", database.url()});
    ASSERT_NE(board.port(), 0) << board.log();
    auto client = board.client();
    const std::string recording =
        "/api/games/" + std::to_string(issueGame(client).game) + "/recording?name=Ann";
    const long before = peakMemoryKb(board.processId());
    const struct {
        const char* label;
        std::string head;
        std::size_t bytes;
        bool chunked;
        const char* status;
    } cases[] = {
        {"declared too large",
         "POST " + recording + " HTTP/1.1\r\nHost: x\r\nContent-Length: " +
             std::to_string(64 * megabyte) + "\r\n\r\n",
         64 * megabyte, false, "HTTP/1.1 413"},
        {"chunked too large",
         "POST " + recording + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
         64 * megabyte, true, "HTTP/1.1 413"},
        {"chunked to no such path",
         "POST /nothing HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", 64 * megabyte,
         true, "HTTP/1.1 404"},
        {"no length", "POST " + recording + " HTTP/1.1\r\nHost: x\r\n\r\n", 32 * megabyte, false,
         "HTTP/1.1 411"},
        {"no length to no such path", "POST /nothing HTTP/1.1\r\nHost: x\r\n\r\n", 32 * megabyte,
         false, "HTTP/1.1 404"},
        {"a method the API does not serve",
         "PUT /api/top HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", 32 * megabyte,
         true, "HTTP/1.1 405"},
        {"headers too large",
         "GET /api/top HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(256 * 1024, 'p') + "\r\n\r\n",
         0, false, "HTTP/1.1 431"},
    };
    for (const auto& c : cases) {
        clientSocket hostile("127.0.0.1", board.port());
        ASSERT_TRUE(hostile.connected);
        EXPECT_EQ(statusOf(hostile.push(c.head, c.bytes, c.chunked)).substr(0, 12), c.status)
            << c.label;
    }
    const long rise = peakMemoryKb(board.processId()) - before;
    EXPECT_LE(rise, 24 * 1024) << "the board's peak memory rose by " << rise << " KB";
    EXPECT_EQ(
        getJson(client, recording.substr(0, recording.find("/recording"))).body.value("state", ""),
        "issued");
}

TEST_F(boardHostile, ABodyAnnouncedTooLargeGets413BeforeAnyContinue) {
    boardProcess board({"--database", database.url()});
    for (const char* path : {"/api/games/1/recording?name=Ann", "/nothing", "/api/games"}) {
        clientSocket client("127.0.0.1", board.port());
        client.send(std::string("POST ") + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                    std::to_string(3 * megabyte) + "\r\nExpect: 100-continue\r\n\r\n");
        const std::string answer = client.answer();
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 413") << path << ": " << statusOf(answer);
        EXPECT_EQ(answer.find("100 Continue"), std::string::npos) << path;
    }
}

TEST_F(boardHostile, SlowConnectionsFromOneAddressLeaveTheBoardToOthers) {
    boardProcess board({"--database", database.url()});
    ASSERT_NE(board.port(), 0) << board.log();
    std::vector<std::unique_ptr<clientSocket>> slow;
    for (int i = 0; i < 200; ++i) {
        slow.push_back(std::make_unique<clientSocket>("127.0.0.2", board.port()));
        slow.back()->send("GET /api/top HTTP/1.1\r\nHost: x\r\n");  // and never the end
    }
    clientSocket other("127.0.0.3", board.port());
    ASSERT_TRUE(other.connected);
    other.send("GET /api/top HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(statusOf(other.answer(2)), "HTTP/1.1 200 OK");
    // The connections past the cap are closed as they come; those under it stay until their
    // deadline.
    auto held = [&] {
        return std::count_if(slow.begin(), slow.end(), [](auto& s) { return s->held(); });
    };
    for (int wait = 0; wait < 50 && held() > 16; ++wait) {
        usleep(100000);
    }
    EXPECT_EQ(held(), 16);
}

TEST_F(boardHostile, BehindATrustedProxyTheProxysConnectionsAreNotCapped) {
    boardProcess board(
        {"--database", database.url(), "--trust-proxy", "--connections-per-address", "4"});
    ASSERT_NE(board.port(), 0) << board.log();
    std::vector<std::unique_ptr<clientSocket>> proxied;
    for (int i = 0; i < 20; ++i) {
        proxied.push_back(std::make_unique<clientSocket>("127.0.0.1", board.port()));
        proxied.back()->send("GET /api/top HTTP/1.1\r\nHost: x\r\n");
    }
    usleep(300000);
    for (auto& p : proxied) {
        EXPECT_TRUE(p->held());
    }
    proxied.back()->send("X-Forwarded-For: 10.0.0.9\r\n\r\n");
    EXPECT_EQ(statusOf(proxied.back()->answer(2)), "HTTP/1.1 200 OK");
}

TEST_F(boardHostile, IdleAndTricklingConnectionsAreClosedByTheirDeadlines) {
    boardProcess quick({"--database", database.url(), "--request-seconds", "2"});
    ASSERT_NE(quick.port(), 0) << quick.log();
    clientSocket idle("127.0.0.1", quick.port());
    ASSERT_TRUE(idle.connected);
    EXPECT_TRUE(idle.closedWithin(20)) << "a connection that never sends";
    // Headers, then a body, each a byte a second: every byte keeps the connection busy, so
    // only the whole request's deadline ends it.
    for (const std::string head : {"GET /api/top HTTP/1.1\r\nHost: x\r\nX-Pad: ",
                                   "POST /api/games/1/recording?name=Ann HTTP/1.1\r\nHost: "
                                   "x\r\nContent-Length: 99\r\n\r\n"}) {
        clientSocket trickle("127.0.0.1", quick.port());
        ASSERT_TRUE(trickle.connected);
        trickle.send(head);
        bool closed = false;
        for (int second = 0; second < 20 && !closed; ++second) {
            trickle.send("a");
            closed = trickle.closedWithin(1);
        }
        EXPECT_TRUE(closed) << head;
    }
    // A kept-alive connection that goes quiet after its answer is closed too, by the shorter
    // idle deadline (5 s) well before the request's (20 s).
    boardProcess board({"--database", database.url()});
    clientSocket kept("127.0.0.1", board.port());
    kept.send("GET /api/top HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(kept.closedWithin(12));
    auto client = board.client();
    EXPECT_NE(issueGame(client).game, 0);
}

}  // namespace
}  // namespace board_tests
