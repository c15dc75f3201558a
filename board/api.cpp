// The routes of the API. Every answer is JSON but a recording's bytes; every error is
// {"error": "..."} with one line and a fitting status.
#include "board/api.h"

#include <nlohmann/json.hpp>

#include "board/admission.h"
#include "board/apiAnswers.h"
#include "board/common.h"
#include "board/metrics.h"
#include "board/names.h"
#include "board/secrets.h"

namespace board {
namespace {

using json = nlohmann::json;
using Request = http::request;
using Response = http::response;

constexpr const char* gamePath = "/api/games/{game}";
// The largest id is 2^53 - 1 = 9007199254740991, and secureRandom's bits are masked down to it.
constexpr std::uint64_t idMask = (std::uint64_t{1} << 53) - 1;  // exact in any JSON reader
// A request without a limit gets defaultTopLimit entries; showTop clamps a given limit into 1 to
// largestTopLimit.
constexpr int defaultTopLimit = 10;
constexpr int largestTopLimit = 100;

// What the error answers say when a handler gave no reason of its own.
std::string statusReason(int status) {
    // The 413 text states the 256 KB figure itself, the same as largestRecordingBytes in
    // board/admission.h. Any status not listed gets a generic line: 500 and up say the board
    // failed, and the rest say the request was refused.
    switch (status) {
        case 400:
            return "bad request";
        case 404:
            return "nothing is here";
        case 405:
            return "method not allowed";
        case 411:
            return "the body's length is missing";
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

}  // namespace

// Each kind of POST has its own rate limit, named to the store and sized by its per-minute
// setting.
boardApi::boardApi(boardStore& store, checkWorkers& workers, const apiSettings& settings)
    : store(store),
      workers(workers),
      settings(settings),
      gameLimit(store, "games", settings.gamesPerMinute),
      recordingLimit(store, "recordings", settings.recordingsPerMinute),
      nameLimit(store, "names", settings.namesPerMinute) {}

std::string boardApi::clientAddress(const Request& req) const {
    if (settings.trustProxy) {
        // The proxy appends the address it saw; what comes before is the client's own say.
        const std::string forwarded = req.header("X-Forwarded-For");
        // With no comma, find_last_of gives npos, and npos + 1 wraps to 0, so the whole header is
        // taken.
        const std::string last = forwarded.substr(forwarded.find_last_of(',') + 1);
        const auto first = last.find_first_not_of(' ');
        if (first != std::string::npos) {
            return last.substr(first, last.find_last_not_of(' ') - first + 1);
        }
    }
    return req.peer;
}

http::handler boardApi::route(void (boardApi::*handler)(const Request&, Response&)) {
    // The handler captures this, so the boardApi must outlive the router it is added to.
    return [this, handler](const Request& req, Response& res) { (this->*handler)(req, res); };
}

void boardApi::addTo(http::router& routes) {
    // turnAwayOverRate returns true only after it has written a 429 answer.
    routes.before([this](const Request& req, Response& res) { return turnAwayOverRate(req, res); });
    routes.add("POST", "/api/games", route(&boardApi::issueGame));
    routes.add("POST", std::string(gamePath) + "/recording", route(&boardApi::takeRecording), true);
    routes.add("POST", std::string(gamePath) + "/name", route(&boardApi::nameGame));
    routes.add("POST", "/api/names", route(&boardApi::claimName));
    routes.add("GET", gamePath, route(&boardApi::showGame));
    routes.add("GET", std::string(gamePath) + "/recording", route(&boardApi::giveRecording));
    routes.add("GET", "/api/top", route(&boardApi::showTop));
    routes.add("GET", "/api/health", route(&boardApi::showHealth));
    routes.add("GET", "/metrics", route(&boardApi::showMetrics));
    routes.refusal([](int status, Response& res) { fail(res, status, statusReason(status)); });
    routes.failure([](Response& res) {
        try {
            // Rethrowing the exception in flight sorts it by type: a storeError becomes 503 and
            // any other std::exception becomes 500, each logged first. This works only while an
            // exception is being handled.
            throw;
        } catch (const storeError& error) {
            logLine(std::string("store: ") + error.what());
            fail(res, 503, statusReason(503));
        } catch (const std::exception& error) {
            logLine(std::string("error: ") + error.what());
            fail(res, 500, statusReason(500));
        }
    });
}

// Before the body is read: a client past its rate is turned away without reading a byte of
// it. (A body too large, or a route that takes none, the HTTP layer turns away itself.)
bool boardApi::turnAwayOverRate(const Request& req, Response& res) {
    // Only POSTs are counted; every GET passes.
    if (req.method != "POST") {
        return false;
    }
    // The path picks the limit: "/api/games/7/recording" counts as a recording, "/api/names" and
    // "/api/games/7/name" count as names, and "/api/games" counts as a game.
    const bool isRecording = req.path.ends_with("/recording");
    const bool isName = req.path == "/api/names" || req.path.ends_with("/name");
    rateLimit& limit = isRecording ? recordingLimit : isName ? nameLimit : gameLimit;
    if (!limit.allow(clientAddress(req), nowMs())) {
        const char* what = isRecording ? "recordings" : isName ? "names" : "games";
        fail(res, 429,
             std::string("too many ") + what + " from this address; try again in a minute");
        // The body stays unread, and closeAfter ends the connection after this answer.
        res.header("Retry-After", "60");
        res.closeAfter();
        return true;
    }
    return false;
}

void boardApi::issueGame(const Request&, Response& res) {
    // Shown once, here: the store keeps only its hash.
    const std::string token = newSecret();
    gameRow game;
    game.tokenHash = sha256Hex(token);
    // The seed is 32 random bits, and the game expires gameLifetimeMs (15 minutes) after its
    // issue.
    game.seed = static_cast<std::uint32_t>(secureRandom());
    game.issuedMs = nowMs();
    game.expiresMs = game.issuedMs + gameLifetimeMs;
    // Ids are drawn until one is nonzero and the store's addGame accepts it.
    do {
        game.id = static_cast<std::int64_t>(secureRandom() & idMask);
    } while (game.id == 0 || !store.addGame(game));
    metrics().gameIssued();
    answer(res, 200,
           {{"game", game.id},
            {"seed", game.seed},
            {"token", token},
            {"expires", isoTime(game.expiresMs)}});
}

// A recording is taken only with its game's token; with a name (a client that sends and names
// in one go), as naming a game takes it. Either refusal spends nothing.
void boardApi::takeRecording(const Request& req, Response& res) {
    // The checks run in this order: the name's shape (400), the game's existence (404), the token
    // and the name's use, each answered by its helper, then the game's state (409). Only after all
    // of them is the recording judged for admission.
    const std::int64_t id = req.gameId;
    std::optional<judgedName> name;
    if (req.param("name")) {
        name = judgeName(*req.param("name"));
        if (!name->problem.empty()) {
            return fail(res, 400, name->problem);
        }
    }
    const std::optional<gameRow> game = store.findGame(id);
    nameUse use;
    if (!game) {
        return fail(res, 404, "the board issued no such game");
    } else if (!holdsToken(req, *game, res) || (name && !mayUseName(req, *name, use, res))) {
        return;
    } else if (game->state != gameState::issued) {
        return fail(res, 409, sentAlreadyText);
    }
    const std::string shown = name ? name->shown : std::string();
    const std::int64_t now = nowMs();
    if (const std::string problem = arrivalProblem(*game, req.body, now); !problem.empty()) {
        // refuseOnArrival stores the refusal with its reason; when it returns false, the request
        // is answered as a game already sent.
        if (!store.refuseOnArrival(id, shown, problem, now)) {
            return fail(res, 409, sentAlreadyText);
        }
        logLine("game " + std::to_string(id) + ": refused on arrival: " + problem);
        metrics().refusedOnArrival();
        // An expired game gets 410, and any other admission problem gets 422.
        return fail(res, now > game->expiresMs ? 410 : 422, problem);
    }
    // The name is claimed only once the recording has passed admission, and it is given back if
    // queueing fails.
    if (name && !claimIfFree(*name, use, res)) {
        return;
    }
    if (!queue(req, id, shown, res)) {
        if (name) {
            giveBackClaim(*name, use);  // the name goes back with the game it came with
        }
        return;
    }
    json body = {{"game", id}, {"state", "checking"}};
    addClaim(body, use);
    answer(res, 202, body);
}

// Stores and queues the recording; false, with the refusal answered, when it cannot be.
bool boardApi::queue(const Request& req, std::int64_t id, const std::string& name, Response& res) {
    // The store caps how many recordings one address may have waiting at
    // settings.queuedPerAddress; addressFull and sentAlready are each answered below.
    const queueResult queued = store.queueRecording(id, name, clientAddress(req), req.body, nowMs(),
                                                    settings.queuedPerAddress);
    if (queued == queueResult::addressFull) {
        fail(res, 429,
             "too many recordings from this address wait for their check; try again "
             "when one is done");
        res.header("Retry-After", std::to_string(settings.queueRetrySeconds));
        return false;
    }
    if (queued == queueResult::sentAlready) {
        fail(res, 409, sentAlreadyText);
        return false;
    }
    // Workers are woken only after the recording is stored, so the worker that wakes can find it.
    workers.wake();
    metrics().recordingTaken();
    return true;
}

void boardApi::showGame(const Request& req, Response& res) {
    const std::optional<gameRow> game = store.findGame(req.gameId);
    if (!game) {
        return fail(res, 404, "the board issued no such game");
    }
    json body = {{"game", game->id}, {"state", stateName(game->state)}};
    // An issued game past its expiry is shown as refused with a reason, although its stored state
    // stays issued.
    if (game->state == gameState::issued && nowMs() > game->expiresMs) {
        body["state"] = "refused";
        body["reason"] = "the game expired before its recording arrived";
    } else if (game->state == gameState::issued) {
        body["expires"] = isoTime(game->expiresMs);
    } else if (game->state == gameState::accepted && game->name.empty()) {
        body["score"] = game->score;  // on the board once it is named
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
    // Only games in the accepted state give their recording; any other state answers 404, like an
    // unknown id.
    const std::optional<std::string> recording = store.recordingOf(req.gameId, gameState::accepted);
    if (!recording) {
        return fail(res, 404, "no accepted game has this id");
    }
    res.body = *recording;
    res.contentType = "application/octet-stream";
}

void boardApi::showTop(const Request& req, Response& res) {
    int limit = defaultTopLimit;
    if (const auto given = req.param("limit")) {
        const std::string& text = *given;
        // Six digits at most keep std::stoi within int. "0" becomes 1, "500" becomes 100 and "007"
        // becomes 7; "-3", "1.5" or an empty value is refused.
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

// For a keeper's checks: 503 when the store does not answer, else how the queue stands.
void boardApi::showHealth(const Request&, Response& res) {
    try {
        const queueSummary queue = store.queueStats();
        // The age is 0 when nothing waits, and it clamps at 0 if oldestMs is ahead of the clock;
        // 1500 ms waited shows as 1.5 seconds.
        const std::int64_t age =
            queue.waiting > 0 ? std::max<std::int64_t>(0, nowMs() - queue.oldestMs) : 0;
        answer(res, 200,
               {{"store", "reachable"},
                {"checksWaiting", queue.waiting},
                {"oldestWaitingSeconds", static_cast<double>(age) / 1000}});
    } catch (const storeError& error) {
        logLine(std::string("health: the store failed: ") + error.what());
        answer(res, 503, {{"store", "unreachable"}, {"error", statusReason(503)}});
    }
}

void boardApi::showMetrics(const Request&, Response& res) {
    // A failing store only leaves the queue out: the counters are still served, with a null
    // pointer in place of the queue.
    std::optional<queueSummary> queue;
    try {
        queue = store.queueStats();
    } catch (const storeError& error) {
        logLine(std::string("metrics: the store failed: ") + error.what());
    }
    res.body = metrics().prometheusText(queue ? &*queue : nullptr, nowMs());
    // The content type is the Prometheus text exposition format, version 0.0.4.
    res.contentType = "text/plain; version=0.0.4; charset=utf-8";
}

}  // namespace board
