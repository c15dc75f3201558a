// The real HTTP client against a small server on 127.0.0.1: statuses and bodies come through
// whole, bytes are sent as they are, and every way of getting no answer ends in one line, not a
// hang: no server, an answer too large, an address that is not http, an option the library
// refuses.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdarg>
#include <memory>
#include <thread>
#include <vector>

#include "platform/http/curlLibrary.h"
#include "platform/http/http.h"

namespace {

class curlClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Joins the Content-Type, body, name parameter and Authorization header with "|", so one
        // comparison checks that every part arrived unchanged.
        server.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            res.status = 201;
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body + "|" +
                                req.get_param_value("name") + "|" +
                                req.get_header_value("Authorization"),
                            "text/plain");
        });
        server.Get("/refused", [](const httplib::Request&, httplib::Response& res) {
            res.status = 429;
            res.set_content(R"({"error":"slow down"})", "application/json");
        });
        server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            // One byte more than http::largestBody, the smallest answer the client has to refuse.
            res.set_content(std::string(http::largestBody + 1, 'x'), "text/plain");
        });
        server.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/refused");
        });
        // Port 0 or less means nothing was bound, and the test stops here.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        serving = std::thread([this] { server.listen_after_bind(); });
        // The first request waits until the serving thread reports the server running.
        while (!server.is_running()) {
            std::this_thread::yield();
        }
        client = http::makeClient();
        ASSERT_TRUE(client);
    }
    void TearDown() override {
        server.stop();
        // saysWhyNoAnswerCame stops and joins the thread itself, so only a thread still joinable
        // is joined here; joining a thread twice throws.
        if (serving.joinable()) {
            serving.join();
        }
    }
    std::string at(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    httplib::Server server;
    std::thread serving;
    int port = 0;
    std::unique_ptr<http::client> client;
    std::atomic<int> requests{0};
};

TEST_F(curlClientTest, sendsTheBytesAsTheyAreAndTakesTheAnswerWhole) {
    // The NUL and the 0xFF byte would be cut or changed if the body were handled as a C string;
    // the length 4 keeps the NUL in the string.
    const std::string bytes("a\0b\xFF", 4);
    const http::response answer =
        client->post(at("/echo?name=" + http::percentEncode("Zoë & co")), bytes,
                     "application/octet-stream", {"Authorization: Bearer t0k"});
    EXPECT_EQ(answer.error, "");
    EXPECT_EQ(answer.status, 201);
    // The name comes back decoded by the server, so "Zoë & co" survives percentEncode and the
    // round trip.
    EXPECT_EQ(answer.body, "application/octet-stream|" + bytes + "|Zoë & co|Bearer t0k");
}

// A header value from elsewhere (a token in the board's answer) cannot smuggle in another.
TEST_F(curlClientTest, sendsNothingWithAHeaderLineBrokenInTwo) {
    // A CR LF and a lone LF each try to start a second header line; both must be refused before
    // anything is sent, giving status 0, an error and no request counted.
    for (const char* line : {"Authorization: Bearer a\r\nX-Evil: 1", "Zuvelo-Name-Key: a\nb"}) {
        const http::response answer = client->post(at("/echo"), "x", "text/plain", {line});
        EXPECT_EQ(answer.status, 0) << line;
        EXPECT_NE(answer.error, "") << line;
    }
    EXPECT_EQ(requests, 0);
}

TEST_F(curlClientTest, givesAnErrorStatusWithItsBody) {
    const http::response answer = client->get(at("/refused"));
    EXPECT_EQ(answer.error, "");
    EXPECT_EQ(answer.status, 429);
    EXPECT_EQ(answer.body, R"({"error":"slow down"})");
}

TEST_F(curlClientTest, followsNoRedirect) {
    const http::response answer = client->get(at("/moved"));
    // The 302 itself is the answer, not the 429 of /refused it points to.
    EXPECT_EQ(answer.status, 302);
}

TEST_F(curlClientTest, refusesAnAnswerTooLargeToBeTheBoards) {
    const http::response answer = client->get(at("/huge"));
    EXPECT_EQ(answer.error, "the answer was too large");
    EXPECT_EQ(answer.body, "");
}

TEST_F(curlClientTest, saysWhyNoAnswerCame) {
    // The port is kept after the server stops, so the request goes to a port nothing listens on;
    // the reason must still fit on one line.
    const int closedPort = port;
    server.stop();
    serving.join();
    const http::response answer =
        client->get("http://127.0.0.1:" + std::to_string(closedPort) + "/refused");
    EXPECT_EQ(answer.status, 0);
    EXPECT_FALSE(answer.error.empty());
    EXPECT_EQ(answer.error.find('\n'), std::string::npos);
}

TEST_F(curlClientTest, readsNoFileAndSpeaksNoOtherProtocol) {
    // Each address names a scheme other than http; none may give a body, and each gives a reason.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/"}) {
        const http::response answer = client->get(url);
        EXPECT_EQ(answer.status, 0) << url;
        EXPECT_EQ(answer.body, "") << url;
        EXPECT_FALSE(answer.error.empty()) << url;
    }
}

// libcurl's own setopt, but for one option it refuses as an older library would; every option
// asked for is noted.
const http::curlFunctions* realCurl = nullptr;
// CURLOPT_LASTENTRY is never one of the options set, so while it is the refused option every call
// goes through.
CURLoption refusedOption = CURLOPT_LASTENTRY;
std::vector<CURLoption> optionsSet;

// setopt is variadic, so the single argument is read by the option's type range: below
// CURLOPTTYPE_OBJECTPOINT a long, then an object pointer, then a function pointer, and from
// CURLOPTTYPE_OFF_T on a curl_off_t.
CURLcode standInSetopt(CURL* curl, CURLoption option, ...) {
    optionsSet.push_back(option);
    if (option == refusedOption) {
        return CURLE_UNKNOWN_OPTION;
    }
    std::va_list args;
    va_start(args, option);
    CURLcode code;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        code = realCurl->easySetopt(curl, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        code = realCurl->easySetopt(curl, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        code = realCurl->easySetopt(curl, option, va_arg(args, void (*)()));
    } else {
        code = realCurl->easySetopt(curl, option, va_arg(args, curl_off_t));
    }
    va_end(args);
    return code;
}

// A first post with nothing refused notes every option the client sets; then each one is refused
// in turn, and each post must fail naming a CURLOPT_ option without reaching the server.
TEST_F(curlClientTest, sendsNothingWhenTheLibraryRefusesAnyOption) {
    realCurl = http::loadCurl();
    ASSERT_TRUE(realCurl);
    http::curlFunctions standIn = *realCurl;
    standIn.easySetopt = standInSetopt;
    const auto checked = http::makeCurlClient(standIn);
    // These globals outlive a test, so they are reset before the first post.
    refusedOption = CURLOPT_LASTENTRY;
    optionsSet.clear();
    ASSERT_EQ(checked->post(at("/echo"), "x", "text/plain", {}).status, 201);
    const std::vector<CURLoption> everyOption = optionsSet;
    ASSERT_GT(everyOption.size(), 5u);
    for (const CURLoption option : everyOption) {
        refusedOption = option;
        const int before = requests;
        const http::response answer = checked->post(at("/echo"), "x", "text/plain", {});
        EXPECT_EQ(answer.status, 0) << option;
        EXPECT_NE(answer.error.find("libcurl refused the option CURLOPT_"), std::string::npos)
            << option << ": " << answer.error;
        EXPECT_EQ(requests, before) << "sent without option " << option;
    }
    // The full message joins the option's name, libcurl's own text for the refusal code and the
    // library version the game needs.
    refusedOption = CURLOPT_PROTOCOLS_STR;
    EXPECT_EQ(checked->get(at("/echo")).error,
              "libcurl refused the option CURLOPT_PROTOCOLS_STR (An unknown option was passed in "
              "to libcurl); the game needs libcurl 7.85 or later");
}

TEST(percentEncodeTest, leavesOnlyTheUnreservedCharacters) {
    // Letters, digits and - _ . ~ pass unchanged; every other byte becomes % and two upper-case
    // hex digits, so a space gives %20 and each byte of a UTF-8 character is encoded on its own,
    // as C3 A9 gives %C3%A9.
    EXPECT_EQ(http::percentEncode("az-AZ_09.~"), "az-AZ_09.~");
    EXPECT_EQ(http::percentEncode("a b&c=d/e?f#g%"), "a%20b%26c%3Dd%2Fe%3Ff%23g%25");
    EXPECT_EQ(http::percentEncode("\xC3\xA9\x01"), "%C3%A9%01");
}

}  // namespace
