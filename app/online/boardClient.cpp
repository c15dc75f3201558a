// Requests to the world board and the reading of its answers. The board is another program,
// maybe not ours: every field is checked for its type and range before it is used.
#include "app/online/boardClient.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <limits>

namespace {

// Cap, in bytes, on what oneLine keeps. A longer text from the board is cut there, so one answer
// cannot flood the terminal.
constexpr std::size_t longestShownText = 200;
// Only claimName uses this status: a claim answered with it is the one case that yields a name
// key.
constexpr long statusCreated = 201;
// The only status sendRecording counts as the recording taken for checking; a 200 or 201 falls to
// error instead.
constexpr long statusAccepted = 202;
// For a recording this sets sentBefore; for a name claim it sets taken.
constexpr long statusConflict = 409;
// A request the board did not get to, or turned away for now: worth sending again.
constexpr long statusTimeout = 408;
// Like statusTimeout, this is a 4xx that goes to error rather than refusal, so the caller may send
// again.
constexpr long statusTooMany = 429;

using json = nlohmann::json;

// With exceptions off, malformed text comes back discarded instead of throwing. A valid array or
// number is turned away too, so callers only ever index into an object.
std::optional<json> parseObject(const std::string& body) {
    json value = json::parse(body, nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        return std::nullopt;
    }
    return value;
}

// The board's own words for a failed request, or its status when it gave none.
std::string failure(const http::response& answer) {
    // A transport error has no meaningful status, so it is reported before anything in the body.
    if (!answer.error.empty()) {
        return answer.error;
    }
    const std::optional<json> body = parseObject(answer.body);
    // Only a string "error" field is used, and it is passed through oneLine; e.g. {"error": 5}
    // falls through to the status text.
    if (body && body->contains("error") && (*body)["error"].is_string()) {
        return oneLine((*body)["error"].get<std::string>());
    }
    return "the board answered with status " + std::to_string(answer.status);
}

bool succeeded(const http::response& answer) {
    return answer.error.empty() && answer.status >= 200 && answer.status < 300;
}

// A game id as text: the board may give a number or a string.
std::optional<std::string> gameId(const json& value) {
    // Only unsigned integers pass, so a negative or fractional id gives nothing, as does an empty
    // string.
    if (value.is_number_unsigned()) {
        return std::to_string(value.get<unsigned long long>());
    }
    if (value.is_string() && !value.get<std::string>().empty()) {
        return value.get<std::string>();
    }
    return std::nullopt;
}

std::optional<long long> wholeNumber(const json& object, const char* key) {
    // A float such as 3.0 fails is_number_integer and gives nothing; signed and unsigned integers
    // both pass.
    if (!object.contains(key) || !object[key].is_number_integer()) {
        return std::nullopt;
    }
    return object[key].get<long long>();
}

// "2026-12-16T18:00:00Z", as the board writes its times; nothing for any other form.
std::optional<std::chrono::system_clock::time_point> isoInstant(const json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    std::tm parts{};
    const std::string text = value.get<std::string>();
    // strptime must consume the whole text: a trailing offset such as "+01:00", or fractional
    // seconds, leave end short of the terminator, and the time is dropped.
    const char* end = strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    if (!end || *end != '\0') {
        return std::nullopt;
    }
    // timegm reads the parts as UTC, matching the Z suffix, where mktime would apply the local
    // zone.
    return std::chrono::system_clock::from_time_t(timegm(&parts));
}

// A token or key from the board, fit to go back in a header: 16 to 512 characters that need no
// quoting, so no answer can make the game send a header of the board's choosing.
std::optional<std::string> secret(const json& object, const char* key) {
    if (!object.contains(key) || !object[key].is_string()) {
        return std::nullopt;
    }
    const std::string text = object[key].get<std::string>();
    // E.g. a 20-character base64 token passes; one with a space, quote or newline, or one of 15
    // characters, gives nothing.
    const bool fits = text.size() >= 16 && text.size() <= 512 &&
                      std::all_of(text.begin(), text.end(), [](char c) {
                          return std::isalnum(static_cast<unsigned char>(c)) ||
                                 std::string_view("-._~+/=").find(c) != std::string_view::npos;
                      });
    return fits ? std::optional(text) : std::nullopt;
}

}  // namespace

std::string oneLine(std::string_view text) {
    std::string line;
    for (std::size_t i = 0; i < text.size() && line.size() < longestShownText; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // C1 controls, as UTF-8, act as controls in some terminals too.
        const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c1) {
            // The extra increment skips the second byte, so the two-byte sequence becomes one
            // space.
            ++i;
            line += ' ';
        } else {
            // C0 controls (newline and tab included) and DEL become spaces; every other byte,
            // including the rest of UTF-8, is copied as is.
            line += byte < 0x20 || byte == 0x7F ? ' ' : text[i];
        }
    }
    return line;
}

boardClient::boardClient(http::client& client, std::string baseUrl)
    : client(client), baseUrl(std::move(baseUrl)) {
    while (!this->baseUrl.empty() && this->baseUrl.back() == '/') {
        this->baseUrl.pop_back();
    }
}

std::string boardClient::gameUrl(const issuedGame& game) const {
    // The id comes from the board, so it is percent-encoded: a '/' or '?' in it cannot change the
    // path.
    return baseUrl + "/api/games/" + http::percentEncode(game.id);
}

std::optional<issuedGame> boardClient::issueGame(std::string& error) {
    const http::response answer = client.post(baseUrl + "/api/games", "", "application/json", {});
    if (!succeeded(answer)) {
        error = failure(answer);
        return std::nullopt;
    }
    const std::optional<json> body = parseObject(answer.body);
    // A missing "game" field reaches gameId as null and yields nothing.
    const std::optional<std::string> id = body ? gameId(body->value("game", json())) : std::nullopt;
    const std::optional<long long> seed = body ? wholeNumber(*body, "seed") : std::nullopt;
    // The seed must fit an unsigned before the cast below; e.g. -1, or one past the largest
    // unsigned, is rejected rather than wrapped.
    if (!id || !seed || *seed < 0 || *seed > std::numeric_limits<unsigned>::max()) {
        error = "the board's answer holds no game and seed";
        return std::nullopt;
    }
    const std::optional<std::string> token = secret(*body, "token");
    if (!token) {
        error = "the board's answer holds no token for the game";
        return std::nullopt;
    }
    // A missing or unreadable expiry does not fail the issue; expires just stays empty.
    return issuedGame{*id, static_cast<unsigned>(*seed), *token,
                      isoInstant(body->value("expires", json()))};
}

sendResult boardClient::sendRecording(const issuedGame& game, const std::string& name,
                                      const std::string& nameKey, std::string_view recording) {
    // The token passed secret() when issued, so it cannot break this header line.
    http::headerLines headers{"Authorization: Bearer " + game.token};
    if (!nameKey.empty()) {
        headers.push_back("Zuvelo-Name-Key: " + nameKey);
    }
    const http::response answer =
        client.post(gameUrl(game) + "/recording?name=" + http::percentEncode(name), recording,
                    "application/octet-stream", headers);
    sendResult result;
    const bool again = answer.status == statusTimeout || answer.status == statusTooMany;
    if (answer.error.empty() && answer.status == statusAccepted) {
        result.taken = true;
        const std::optional<json> body = parseObject(answer.body);
        // A missing or malformed nameKey leaves the field empty; the send still counts as taken.
        result.nameKey = body ? secret(*body, "nameKey").value_or("") : "";
    } else if (answer.error.empty() && answer.status >= 400 && answer.status < 500 && !again) {
        result.refusal = failure(answer);
        result.sentBefore = answer.status == statusConflict;
    } else {
        result.error = failure(answer);
    }
    return result;
}

nameClaimResult boardClient::claimName(const std::string& name) {
    const http::response answer = client.post(
        baseUrl + "/api/names?name=" + http::percentEncode(name), "", "application/json", {});
    nameClaimResult result;
    const std::optional<json> body = parseObject(answer.body);
    if (answer.error.empty() && answer.status == statusCreated) {
        result.key = body ? secret(*body, "key").value_or("") : "";
        if (result.key.empty()) {
            result.error = "the board's answer holds no key for the name";
        }
    } else if (answer.error.empty() && answer.status >= 400 && answer.status < 500 &&
               answer.status != statusTimeout && answer.status != statusTooMany) {
        result.refusal = failure(answer);
        result.taken = answer.status == statusConflict;
    } else {
        result.error = failure(answer);
    }
    return result;
}

std::optional<boardVerdict> boardClient::verdict(const issuedGame& game, std::string& error) {
    const http::response answer = client.get(gameUrl(game));
    if (!succeeded(answer)) {
        error = failure(answer);
        return std::nullopt;
    }
    const std::optional<json> body = parseObject(answer.body);
    // A missing body or state becomes null, which equals none of the names below and ends in the
    // error at the bottom.
    const json state = body ? body->value("state", json()) : json();
    boardVerdict v;
    if (state == "checking") {
        // The default verdict's state is checking, so it is returned unchanged.
        return v;
    }
    if (state == "refused") {
        v.is = boardVerdict::state::refused;
        const json reason = body->value("reason", json());
        v.reason = reason.is_string() ? oneLine(reason.get<std::string>()) : "no reason given";
        return v;
    }
    // These are read only when the state is neither checking nor refused; an accepted state
    // lacking either integer ends as an error, not a verdict.
    const std::optional<long long> score = body ? wholeNumber(*body, "score") : std::nullopt;
    const std::optional<long long> rank = body ? wholeNumber(*body, "rank") : std::nullopt;
    if (state == "accepted" && score && rank) {
        v.is = boardVerdict::state::accepted;
        v.score = *score;
        v.rank = *rank;
        return v;
    }
    error = "the board's answer holds no state of the game";
    return std::nullopt;
}
