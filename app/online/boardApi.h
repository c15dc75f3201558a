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
};

class boardApi {
  public:
    // baseUrl: where the board is, as the player gave it ("http://host:8080", a trailing "/"
    // allowed).
    boardApi(http::client& client, std::string baseUrl);

    // A new game and its seed; nothing, with error set to one line, when none came.
    std::optional<issuedGame> issueGame(std::string& error);
    sendResult sendRecording(const issuedGame& game, const std::string& name,
                             std::string_view recording);
    // Nothing, with error set, when the board did not answer with a state.
    std::optional<boardVerdict> verdict(const issuedGame& game, std::string& error);

  private:
    std::string gameUrl(const issuedGame& game) const;

    http::client& client;
    std::string baseUrl;
};

// Text from the board made fit for a terminal: one line, no control characters, bounded length.
std::string oneLine(std::string_view text);
