// The API's routes for names: claiming one, naming a game under one, and the checks a name's
// key and a game's token stand for. The store keeps only the hashes of both.
#include <nlohmann/json.hpp>

#include "board/admission.h"
#include "board/api.h"
#include "board/apiAnswers.h"
#include "board/common.h"
#include "board/secrets.h"

namespace board {

bool boardApi::holdsToken(const http::request& req, const gameRow& game, http::response& res) {
    const std::string authorization = req.header("Authorization");
    if (!authorization.starts_with("Bearer ") || authorization.size() == 7) {
        fail(res, 401, "the game's token is missing (Authorization: Bearer TOKEN)");
        res.header("WWW-Authenticate", "Bearer");
        return false;
    }
    if (!secretMatches(authorization.substr(7), game.tokenHash)) {
        fail(res, 403, "the token is not this game's");
        return false;
    }
    return true;
}

bool boardApi::mayUseName(const http::request& req, const judgedName& name, nameUse& use,
                          http::response& res) {
    const std::optional<nameClaim> claim = store.claimOf(name.compareKey);
    use.claimed = claim.has_value();
    if (claim && !secretMatches(req.header("Zuvelo-Name-Key"), claim->keyHash)) {
        fail(res, 403,
             "the name \"" + claim->name +
                 "\" (or one that looks the same) is claimed: its key is needed (Zuvelo-Name-Key)");
        return false;
    }
    return true;
}

// A name never claimed is claimed on the way, its key given in the answer, so that a player's
// first game makes the name theirs.
bool boardApi::claimIfFree(const judgedName& name, nameUse& use, http::response& res) {
    if (use.claimed) {
        return true;
    }
    use.key = newSecret();
    if (!store.claimName(name.shown, name.compareKey, sha256Hex(use.key), nowMs())) {
        fail(res, 409, "the name was claimed a moment ago by someone else");
        return false;
    }
    use.name = name.shown;
    return true;
}

void boardApi::giveBackClaim(const judgedName& name, const nameUse& use) {
    if (!use.claimed && !use.key.empty()) {
        store.releaseName(name.compareKey);
    }
}

void boardApi::addClaim(nlohmann::json& body, const nameUse& use) {
    if (!use.claimed && !use.key.empty()) {
        body["name"] = use.name;
        body["nameKey"] = use.key;
    }
}

namespace {

// The name the request asks for, judged; false, with 400 answered, when it is missing or cannot
// stand.
bool nameAsked(const http::request& req, judgedName& name, http::response& res) {
    if (!req.param("name")) {
        fail(res, 400, "the name is missing (?name=NAME)");
        return false;
    }
    name = judgeName(*req.param("name"));
    if (!name.problem.empty()) {
        fail(res, 400, name.problem);
        return false;
    }
    return true;
}

// Why a game cannot take a name now; empty when it can.
std::string namingProblem(const gameRow& game, std::int64_t now, int& status) {
    status = 409;
    if (game.state == gameState::issued) {
        return "the game's recording has not arrived";
    } else if (game.state == gameState::refused) {
        return "the game was refused: " + game.reason;
    } else if (game.state == gameState::removed || !game.name.empty()) {
        return "the game is named already";
    } else if (now > game.expiresMs) {
        status = 410;
        return "the game's " + std::to_string(gameLifetimeMs / 60000) +
               " minutes to be named ran out";
    }
    return {};
}

}  // namespace

void boardApi::nameGame(const http::request& req, http::response& res) {
    judgedName name;
    if (!nameAsked(req, name, res)) {
        return;
    }
    const std::optional<gameRow> game = store.findGame(req.gameId);
    nameUse use;
    if (!game) {
        return fail(res, 404, "the board issued no such game");
    } else if (!holdsToken(req, *game, res) || !mayUseName(req, name, use, res)) {
        return;
    }
    int status = 0;
    if (const std::string problem = namingProblem(*game, nowMs(), status); !problem.empty()) {
        return fail(res, status, problem);
    }
    if (!claimIfFree(name, use, res)) {
        return;
    }
    if (!store.nameGame(game->id, name.shown)) {
        giveBackClaim(name, use);
        return fail(res, 409, "the game is named already");
    }
    nlohmann::json body = {{"game", game->id}, {"name", name.shown}};
    addClaim(body, use);
    answer(res, 200, body);
}

void boardApi::claimName(const http::request& req, http::response& res) {
    judgedName name;
    if (!nameAsked(req, name, res)) {
        return;
    }
    // Shown once, here: the store keeps only its hash.
    const std::string key = newSecret();
    if (!store.claimName(name.shown, name.compareKey, sha256Hex(key), nowMs())) {
        return fail(res, 409, "the name, or one that looks the same, is taken");
    }
    answer(res, 201, {{"name", name.shown}, {"key", key}});
}

}  // namespace board
