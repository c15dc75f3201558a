// The routes of the API. Every answer is JSON but a recording's bytes; every error is
// {"error": "..."} with one line and a fitting status.
#include "board/api.h"

#include <nlohmann/json.hpp>

#include "board/admission.h"
#include "board/common.h"
#include "rules/playerName.h"

namespace board {
namespace {

using json = nlohmann::json;
using httplib::Request;
using httplib::Response;

constexpr const char* gamePath = R"(/api/games/(\d{1,16}))";
constexpr std::uint64_t idMask = (std::uint64_t{1} << 53) - 1;  // exact in any JSON reader
constexpr int defaultTopLimit = 10;
constexpr int largestTopLimit = 100;

void answer(Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void fail(Response& res, int status, const std::string& error) {
    answer(res, status, {{"error", error}});
}

std::int64_t pathId(const Request& req) {
    return std::stoll(req.matches[1].str());
}

// What the error answers say when a handler gave no reason of its own.
std::string statusReason(int status) {
    switch (status) {
        case 400:
            return "bad request";
        case 404:
            return "nothing is here";
        case 405:
            return "method not allowed";
        case 413:
            return "the body is larger than 256 KB";
        case 414:
            return "the address is too long";
        case 503:
            return "the board's database cannot be reached; try again later";
        default:
            return status >= 500 ? "the board failed" : "the request was refused";
    }
}

// A length that is not a plain number counts as too large.
bool declaresTooLarge(const std::string& length) {
    if (length.empty()) {
        return false;
    }
    if (length.size() > 9 || length.find_first_not_of("0123456789") != std::string::npos) {
        return true;
    }
    return std::stoul(length) > largestRecordingBytes;
}

}  // namespace

boardApi::boardApi(boardStore& store, checkWorkers& workers, const apiSettings& settings)
    : store(store),
      workers(workers),
      settings(settings),
      gameLimit(settings.gamesPerMinute),
      recordingLimit(settings.recordingsPerMinute) {}

std::string boardApi::clientAddress(const Request& req) const {
    if (settings.trustProxy) {
        // The proxy appends the address it saw; what comes before is the client's own say.
        const std::string forwarded = req.get_header_value("X-Forwarded-For");
        const std::string last = forwarded.substr(forwarded.find_last_of(',') + 1);
        const auto first = last.find_first_not_of(' ');
        if (first != std::string::npos) {
            return last.substr(first, last.find_last_not_of(' ') - first + 1);
        }
    }
    return req.remote_addr;
}

httplib::Server::Handler boardApi::route(void (boardApi::*handler)(const Request&, Response&)) {
    return [this, handler](const Request& req, Response& res) { (this->*handler)(req, res); };
}

void boardApi::addTo(httplib::Server& server) {
    server.set_pre_routing_handler(
        [this](const Request& req, Response& res) { return checkLimits(req, res); });
    server.Post(std::string(gamePath) + "/recording", route(&boardApi::takeRecording));
    server.Get(gamePath, route(&boardApi::showGame));
    server.Get(std::string(gamePath) + "/recording", route(&boardApi::giveRecording));
    server.Get("/api/top", route(&boardApi::showTop));
    server.set_error_handler([](const Request&, Response& res) {
        if (res.body.empty()) {
            fail(res, res.status, statusReason(res.status));
        }
    });
    server.set_exception_handler([](const Request&, Response& res, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const storeError& error) {
            logLine(std::string("store: ") + error.what());
            fail(res, 503, statusReason(503));
        } catch (const std::exception& error) {
            logLine(std::string("error: ") + error.what());
            fail(res, 500, statusReason(500));
        }
    });
}

// Before the body is read: a body too large, or a client past its rate, is turned away
// without reading a byte of it.
httplib::Server::HandlerResponse boardApi::checkLimits(const Request& req, Response& res) {
    using result = httplib::Server::HandlerResponse;
    if (req.method != "POST") {
        return result::Unhandled;
    }
    if (declaresTooLarge(req.get_header_value("Content-Length"))) {
        fail(res, 413, statusReason(413));
        res.set_header("Connection", "close");
        return result::Handled;
    }
    const bool isRecording = req.path.ends_with("/recording");
    rateLimit& limit = isRecording ? recordingLimit : gameLimit;
    if (!limit.allow(clientAddress(req), nowMs())) {
        fail(res, 429,
             isRecording ? "too many recordings from this address; try again in a minute"
                         : "too many games from this address; try again in a minute");
        res.set_header("Retry-After", "60");
        res.set_header("Connection", "close");
        return result::Handled;
    }
    if (req.path == "/api/games") {
        // Issued here, before any body is read: a game needs none, and a plain POST with no
        // length would otherwise hold its connection until the read times out.
        issueGame(req, res);
        if (req.get_header_value("Content-Length") != "0") {
            res.set_header("Connection", "close");
        }
        return result::Handled;
    }
    return result::Unhandled;
}

void boardApi::issueGame(const Request&, Response& res) {
    gameRow game;
    game.seed = static_cast<std::uint32_t>(secureRandom());
    game.issuedMs = nowMs();
    game.expiresMs = game.issuedMs + gameLifetimeMs;
    do {
        game.id = static_cast<std::int64_t>(secureRandom() & idMask);
    } while (game.id == 0 || !store.addGame(game));
    answer(res, 200,
           {{"game", game.id}, {"seed", game.seed}, {"expires", isoTime(game.expiresMs)}});
}

void boardApi::takeRecording(const Request& req, Response& res) {
    const std::int64_t id = pathId(req);
    if (!req.has_param("name")) {
        return fail(res, 400, "the name is missing (?name=NAME)");
    }
    const std::string name = req.get_param_value("name");
    if (const std::string problem = playerNameProblem(name); !problem.empty()) {
        return fail(res, 400, problem);
    }
    const std::optional<gameRow> game = store.findGame(id);
    if (!game) {
        return fail(res, 404, "the board issued no such game");
    }
    const std::string sent = "a recording was sent for this game already";
    if (game->state != gameState::issued) {
        return fail(res, 409, sent);
    }
    const std::int64_t now = nowMs();
    if (const std::string problem = arrivalProblem(*game, req.body, now); !problem.empty()) {
        if (!store.refuseOnArrival(id, name, problem, now)) {
            return fail(res, 409, sent);
        }
        logLine("game " + std::to_string(id) + ": refused on arrival: " + problem);
        return fail(res, now > game->expiresMs ? 410 : 422, problem);
    }
    if (!store.queueRecording(id, name, req.body, now)) {
        return fail(res, 409, sent);
    }
    workers.wake();
    answer(res, 202, {{"game", id}, {"state", "checking"}});
}

void boardApi::showGame(const Request& req, Response& res) {
    const std::optional<gameRow> game = store.findGame(pathId(req));
    if (!game) {
        return fail(res, 404, "the board issued no such game");
    }
    json body = {{"game", game->id}, {"state", stateName(game->state)}};
    if (game->state == gameState::issued && nowMs() > game->expiresMs) {
        body["state"] = "refused";
        body["reason"] = "the game expired before its recording arrived";
    } else if (game->state == gameState::issued) {
        body["expires"] = isoTime(game->expiresMs);
    } else if (game->state == gameState::accepted) {
        body["score"] = game->score;
        body["rank"] = store.rankOf(*game);
        body["name"] = game->name;
    } else if (game->state == gameState::refused) {
        body["reason"] = game->reason;
    }
    answer(res, 200, body);
}

void boardApi::giveRecording(const Request& req, Response& res) {
    const std::optional<std::string> recording =
        store.recordingOf(pathId(req), gameState::accepted);
    if (!recording) {
        return fail(res, 404, "no accepted game has this id");
    }
    res.set_content(*recording, "application/octet-stream");
}

void boardApi::showTop(const Request& req, Response& res) {
    int limit = defaultTopLimit;
    if (req.has_param("limit")) {
        const std::string text = req.get_param_value("limit");
        if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != text.npos) {
            return fail(res, 400, "the limit must be a whole number");
        }
        limit = std::clamp(std::stoi(text), 1, largestTopLimit);
    }
    json entries = json::array();
    for (const boardEntry& e : store.top(limit)) {
        entries.push_back({{"rank", e.rank},
                           {"name", e.name},
                           {"score", e.score},
                           {"game", e.game},
                           {"when", isoTime(e.whenMs)}});
    }
    answer(res, 200, entries);
}

}  // namespace board
