// The board's own view of HTTP: a request as the routes see it, the answer they give, and the
// table that routes by method and path. Nothing here names the server library that carries it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace board::http {

// Header names compare without regard to case, as HTTP has them.
struct caseless {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct request {
    std::string method;
    std::string path;  // percent-decoded, without the query
    std::map<std::string, std::string> query;
    std::map<std::string, std::string, caseless> headers;
    std::string body;
    std::string peer;         // the address of the connection's other end
    std::int64_t gameId = 0;  // the {game} of the route's pattern, when it has one

    std::string header(const std::string& name) const;
    std::optional<std::string> param(const std::string& name) const;
};

struct response {
    int status = 200;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string file;  // sent instead of the body when set: a path the route checked

    void header(const std::string& name, const std::string& value);
    // Ends the connection after this answer, as after any refusal whose body was not read.
    void closeAfter() { header("Connection", "close"); }
    void redirect(const std::string& to);
};

using handler = std::function<void(const request&, response&)>;

// How a request was matched: by a route, or no route has its path, or none its method.
enum class match { found, noPath, noMethod };

class router {
  public:
    // A pattern is a path where "{game}" stands for an id of 1 to 16 digits (request.gameId);
    // a pattern ending in '*' takes every path that starts with what comes before. Only a route
    // that takes a body waits for one: every other answers as soon as the headers are in.
    void add(const std::string& method, const std::string& pattern, handler route,
             bool takesBody = false);
    // Looked at once the headers are in, before any route and any body: true when it answered.
    void before(std::function<bool(const request&, response&)> check) { early = std::move(check); }
    // Fills the answer to a request refused with this status, before or without a route.
    void refusal(std::function<void(int status, response&)> fill) { refuse = std::move(fill); }
    // Turns what a route threw into an answer.
    void failure(std::function<void(response&)> fill) { failed = std::move(fill); }

    // Finds the route of a request (setting its gameId); HEAD is served as GET.
    match find(request& req, bool& takesBody) const;
    bool answerEarly(const request& req, response& res) const;
    // Runs the route found for the request; what it throws becomes the failure's answer.
    void serve(const request& req, response& res) const;
    // A JSON-or-otherwise refusal, as the API's errors look.
    response refused(int status) const;

  private:
    struct entry {
        std::string method;
        std::string pattern;
        handler route;
        bool takesBody = false;
    };
    const entry* lookup(request& req, match& how) const;
    // Runs the part of the board the request reached; what it throws becomes an answer.
    void guarded(const std::function<void()>& part, response& res) const;

    std::vector<entry> routes;
    std::function<bool(const request&, response&)> early;
    std::function<void(int, response&)> refuse;
    std::function<void(response&)> failed;
};

// "%41b+c" as "Ab+c": the path's decoding. Query values also take '+' for a space.
std::string percentDecoded(const std::string& text, bool plusIsSpace = false);
// Splits "a=1&b=%20" into its decoded pairs; the first of a repeated name counts.
std::map<std::string, std::string> queryParams(const std::string& query);

}  // namespace board::http
