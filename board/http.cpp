// Routing by method and path, and the decoding of paths and queries, for the board's HTTP layer.
#include "board/http.h"

#include <strings.h>

#include <exception>

namespace board::http {
namespace {

constexpr std::string_view gameMark = "{game}";
// Sixteen digits stay below the 19 that int64 holds, so stoll on them cannot overflow.
constexpr std::size_t longestId = 16;

// Gives -1 for anything that is not a hex digit, which percentDecoded takes as no escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// True when the path fits the pattern; the digits that stood for {game} go to id.
bool fits(const std::string& pattern, const std::string& path, std::int64_t& id) {
    std::size_t p = 0;
    std::size_t at = 0;
    while (p < pattern.size()) {
        // A '*' counts as a wildcard only as the pattern's last character; anywhere else it must
        // match the path literally.
        if (pattern[p] == '*' && p + 1 == pattern.size()) {
            return true;
        }
        if (pattern.compare(p, gameMark.size(), gameMark) == 0) {
            const std::size_t start = at;
            while (at < path.size() && at - start < longestId && path[at] >= '0' &&
                   path[at] <= '9') {
                ++at;
            }
            // Refuses when no digit stood there or when a 17th digit follows; leading zeros pass,
            // so /games/007 gives id 7.
            if (at == start || (at < path.size() && path[at] >= '0' && path[at] <= '9')) {
                return false;
            }
            id = std::stoll(path.substr(start, at - start));
            p += gameMark.size();
        } else if (at < path.size() && path[at] == pattern[p]) {
            ++at;
            ++p;
        } else {
            return false;
        }
    }
    // The path must be used up, so /games/42/ does not fit /games/{game}.
    return at == path.size();
}

}  // namespace

bool caseless::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::string request::header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

std::optional<std::string> request::param(const std::string& name) const {
    const auto found = query.find(name);
    return found == query.end() ? std::nullopt : std::optional(found->second);
}

void response::header(const std::string& name, const std::string& value) {
    headers.emplace_back(name, value);
}

void response::redirect(const std::string& to) {
    status = 302;
    header("Location", to);
}

void router::add(const std::string& method, const std::string& pattern, handler route,
                 bool takesBody) {
    routes.push_back({method, pattern, std::move(route), takesBody});
}

const router::entry* router::lookup(request& req, match& how) const {
    const std::string method = req.method == "HEAD" ? "GET" : req.method;
    how = match::noPath;
    // Routes are tried in the order they were added, and the first that fits both path and method
    // wins; once any path fits, a miss is reported as noMethod rather than noPath.
    for (const entry& e : routes) {
        std::int64_t id = 0;
        if (!fits(e.pattern, req.path, id)) {
            continue;
        }
        how = match::noMethod;
        if (e.method == method) {
            // A pattern without {game} leaves gameId 0.
            req.gameId = id;
            how = match::found;
            return &e;
        }
    }
    return nullptr;
}

match router::find(request& req, bool& takesBody) const {
    match how = match::noPath;
    const entry* e = lookup(req, how);
    takesBody = e && e->takesBody;
    return how;
}

void router::serve(const request& req, response& res) const {
    // Works on a copy because lookup writes gameId and the caller's request is const.
    request copy = req;
    match how = match::noPath;
    const entry* e = lookup(copy, how);
    if (!e) {
        res = refused(how == match::noMethod ? 405 : 404);
        return;
    }
    guarded([&] { e->route(copy, res); }, res);
}

bool router::answerEarly(const request& req, response& res) const {
    bool answered = false;
    if (early) {
        guarded([&] { answered = early(req, res); }, res);
    }
    // Also true when the check threw, since guarded has left a 500 answer that must go out.
    return answered || res.status >= 500;
}

void router::guarded(const std::function<void()>& part, response& res) const {
    try {
        part();
    } catch (const std::exception&) {
        // Drops whatever the route had written before throwing, so no half-built answer leaves.
        res = response();
        res.status = 500;
        if (failed) {
            failed(res);  // may look at the exception again: it is still being handled
        }
    }
}

response router::refused(int status) const {
    response res;
    res.status = status;
    if (refuse) {
        refuse(status, res);
    }
    return res;
}

std::string percentDecoded(const std::string& text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after '%': a trailing "%4" or a "%zz" is copied as it
        // stands. A decoded %2B stays '+', since only a literal '+' turns into a space.
        const int high = i + 2 < text.size() && text[i] == '%' ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low >= 0) {
            // Any byte can result, %00 included.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += plusIsSpace && text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

std::map<std::string, std::string> queryParams(const std::string& query) {
    std::map<std::string, std::string> params;
    std::size_t start = 0;
    // The <= lets a pair after the last '&' be read, and an empty query runs once on an empty pair
    // that is skipped.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) {
            end = query.size();
        }
        const std::string pair = query.substr(start, end - start);
        if (!pair.empty()) {
            const auto equals = pair.find('=');
            // A pair without '=' gets an empty value, and only the first '=' splits, so a=b=c
            // gives the name a the value b=c.
            params.emplace(percentDecoded(pair.substr(0, equals), true),
                           equals == std::string::npos
                               ? std::string()
                               : percentDecoded(pair.substr(equals + 1), true));
        }
        start = end + 1;
    }
    return params;
}

}  // namespace board::http
