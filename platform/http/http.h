// A small HTTP client for the world board: a request, its status and body, or one line saying why
// no answer came. The game's own code asks through this interface and never sees the library
// underneath, so tests can answer in its place.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace http {

struct response {
    long status = 0;    // the HTTP status; 0 when no answer came
    std::string body;   // at most largestBody bytes
    std::string error;  // one line when no answer came (no connection, time out, too large)
};

// The longest answer body taken: the board answers in a few hundred bytes.
constexpr std::size_t largestBody = 64 * 1024;
// The longest a request takes, its connection included, before it ends with an error.
constexpr std::chrono::seconds longestExchange{15};

// Request headers besides the body's type, each a whole "Name: value" line without its end.
using headerLines = std::vector<std::string>;

class client {
  public:
    virtual ~client() = default;
    virtual response get(const std::string& url) = 0;
    virtual response post(const std::string& url, std::string_view body,
                          const std::string& contentType, const headerLines& headers) = 0;
};

// The real client, over http:// and https:// only, following no redirects, with bounded waits
// for the connection and the whole exchange. Nothing when the library cannot start.
std::unique_ptr<client> makeClient();

// Text made safe for a URL's path or query: everything but letters, digits and "-._~"
// percent-encoded, byte by byte.
std::string percentEncode(std::string_view text);

}  // namespace http
