// The world board's API as the game uses it: ask for a game, send its recording, read the
// verdict. JSON in and out; every text the board sends back is made one printable line before
// anyone shows it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http/http.h"

struct issuedGame {
    std::string id;
    unsigned seed = 0;
    std::string token;  // the game's credential: sent with its recording, shown nowhere
    // When the board stops taking the game's recording, if it said so in a form the game reads.
    std::optional<std::chrono::system_clock::time_point> expires;
};

struct boardVerdict {
    enum class state { checking, accepted, refused };
    state is = state::checking;
    long long score = 0;
    long long rank = 0;
    std::string reason;  // why it was refused, one line
};

// What a send came to: taken for checking, refused by the board at once (reason), or not
// delivered (no answer, the board failed or was too busy; error), which may be tried again.
struct sendResult {
    bool taken = false;
    std::string refusal;
    bool sentBefore = false;  // the refusal says a recording came first (409)
    std::string error;
    std::string nameKey;  // when the board claimed the name on the way: its key, to keep
};

// What a claim came to: the name's key, or the board's refusal (taken: another player has the
// name or one that looks the same), or no answer (error).
struct nameClaimResult {
    std::string key;
    std::string refusal;
    bool taken = false;
    std::string error;
};

class boardClient {
  public:
    // baseUrl: where the board is, as the player gave it ("http://host:8080", a trailing "/"
    // allowed).
    boardClient(http::client& client, std::string baseUrl);

    // A new game and its seed; nothing, with error set to one line, when none came.
    std::optional<issuedGame> issueGame(std::string& error);
    // nameKey: the name's key when the player has one, else empty.
    sendResult sendRecording(const issuedGame& game, const std::string& name,
                             const std::string& nameKey, std::string_view recording);
    nameClaimResult claimName(const std::string& name);
    // Nothing, with error set, when the board did not answer with a state.
    std::optional<boardVerdict> verdict(const issuedGame& game, std::string& error);

  private:
    std::string gameUrl(const issuedGame& game) const;

    http::client& client;
    std::string baseUrl;
};

// Text from the board made fit for a terminal: one line, no control characters, bounded length.
std::string oneLine(std::string_view text);
