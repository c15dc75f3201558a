// The board's game of a run, from its seed to its verdict. Sending and polling run on a thread of
// their own so the window never stalls on the network; the program's end waits for them, within
// a bound it states.
#include "app/online/boardGame.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/online/boardAddress.h"
#include "app/online/nameKeys.h"
#include "app/online/unsentRecording.h"
#include "platform/journal/journal.h"

namespace {

void sayOnStderr(const std::string& line) {
    std::fprintf(stderr, "zuvelo: %s\n", line.c_str());
}

void sayOnStdout(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

template <class duration>
std::string seconds(duration length) {
    return std::to_string(std::chrono::ceil<std::chrono::seconds>(length).count()) + " s";
}

// The end of the game's window on this machine's steady clock: the board's expiry when it named
// one, its lifetime from now otherwise.
std::chrono::steady_clock::time_point windowEndOf(const issuedGame& game,
                                                  std::chrono::milliseconds lifetime) {
    const auto left = game.expires ? *game.expires - std::chrono::system_clock::now()
                                   : std::chrono::system_clock::duration(lifetime);
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::max(left, std::chrono::system_clock::duration::zero()));
}

// What the recording's file is named after before the board names the game: the moment and the
// process, unique enough beside the folder's own check.
std::string roundLabel() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count()) + "-" +
           std::to_string(getpid());
}

// The key of the name on this board: kept from before, or claimed now and kept. Empty, after a
// line on stderr, when the board refuses the name or the key cannot be had or kept.
std::string nameKeyFor(boardClient& api, const std::string& url, const std::string& name,
                       const std::string& dataFolder, const std::string& localOnly) {
    const nameKeys keys(dataFolder);
    if (std::string key = keys.keyFor(url, name); !key.empty()) {
        return key;
    }
    const nameClaimResult claim = api.claimName(name);
    std::string error;
    if (!claim.refusal.empty()) {
        error =
            "the board at " + url + " refuses the name \"" + oneLine(name) + "\": " + claim.refusal;
        if (claim.taken) {
            error += " (if it is yours, its key belongs in " + keys.path() + ")";
        }
    } else if (!claim.error.empty()) {
        error = "the board at " + url + " cannot be reached (" + claim.error + ")";
    } else if (!keys.keep(url, name, claim.key, error)) {
        error = "the name's key could not be kept (" + error + ")";
    }
    if (!error.empty()) {
        sayOnStderr(error + localOnly);
        return "";
    }
    return claim.key;
}

}  // namespace

std::unique_ptr<boardGame> boardGame::start(std::unique_ptr<http::client> client,
                                            const std::string& url, const std::string& name,
                                            const std::string& dataFolder,
                                            const boardTimings& timings) {
    if (const std::string warning = plainHttpWarning(url); !warning.empty()) {
        sayOnStderr(warning);
    }
    const std::string noBoard = "the board at " + url + " cannot be reached (";
    const std::string localOnly = "; this run keeps its scores in the local table only";
    if (!client) {
        sayOnStderr(noBoard + "no HTTP client)" + localOnly);
        return nullptr;
    }
    boardClient api(*client, url);
    std::string nameKey = nameKeyFor(api, url, name, dataFolder, localOnly);
    if (nameKey.empty()) {
        return nullptr;
    }
    std::string error;
    std::string recording = newUnsentRecording(dataFolder, roundLabel(), error);
    if (recording.empty()) {
        sayOnStderr(error + localOnly);
        return nullptr;
    }
    return std::unique_ptr<boardGame>(new boardGame(std::move(client), url, name,
                                                    std::move(nameKey), dataFolder,
                                                    std::move(recording), timings));
}

boardGame::boardGame(std::unique_ptr<http::client> client, const std::string& url, std::string name,
                     std::string nameKey, const std::string& dataFolder, std::string recording,
                     const boardTimings& timings)
    : client(std::move(client)),
      api(*this->client, url),
      url(url),
      name(std::move(name)),
      nameKey(std::move(nameKey)),
      keys(dataFolder),
      recording(std::move(recording)),
      timings(timings) {}

boardGame::~boardGame() {
    finish();
}

journal::roundSeedAnswer boardGame::roundSeedNow() {
    asking expected = asking::notYet;
    if (issue.compare_exchange_strong(expected, asking::waiting)) {
        asker = std::thread(&boardGame::askForGame, this);
    }
    switch (issue.load()) {
        case asking::given:
            roundSeeded = true;
            return {journal::roundSeedState::seed, game.seed};
        case asking::refused:
            return {};
        default:
            return {journal::roundSeedState::pending, 0};
    }
}

void boardGame::askForGame() {
    std::string error;
    if (std::optional<issuedGame> given = api.issueGame(error)) {
        game = std::move(*given);
        issue = asking::given;
        return;
    }
    sayOnStderr("the board at " + url + " gave no game (" + error +
                "); this round plays unranked, its score in the local table only");
    issue = asking::refused;
}

void boardGame::gameOver() {
    if (sent) {
        return;
    }
    sent = true;
    journal::stop();  // the recording ends with this game, whole
    if (!roundSeeded) {
        // The board's seed came too late for the round, or never: nothing of it is the board's.
        removeRecording();
        recording.clear();
        return;
    }
    // The board takes the recording for a minute after the round could have ended.
    windowEnd = std::min(windowEndOf(game, timings.gameWindow), clock::now() + timings.sendWindow);
    std::ifstream in(recording, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        sayOnStderr("the recording of the game could not be read from " + recording +
                    "; nothing was sent to the board");
        return;
    }
    sender = std::thread(&boardGame::sendAndReport, this, std::move(bytes));
}

void boardGame::sendAndReport(std::string bytes) {
    const auto began = clock::now();
    int tries = 0;
    const sendResult sending = deliver(bytes, tries);
    std::string verdict;
    std::string unkept;
    if (!sending.nameKey.empty() && !keys.keep(url, name, sending.nameKey, unkept)) {
        sayOnStderr(unkept);  // a key the board gave as its claim of the name was forgotten
    }
    if (sending.taken) {
        verdict = waitForVerdict();
    } else if (!sending.refusal.empty()) {
        verdict = "board: refused: " + sending.refusal;
    } else {
        sayOnStderr("the recording could not be sent to the board at " + url + " (" +
                    sending.error + "; " + std::to_string(tries) + " tries in " +
                    seconds(clock::now() - began) + "); the score is in the local table, the " +
                    "recording is kept in " + recording);
    }
    if (!verdict.empty()) {
        sayOnStdout(verdict);
        removeRecording();
    }
    reported = true;
}

// Sends until the board takes or refuses the recording; a send that fails is tried again after
// a pause that doubles each time, while the game's window is open and the player has not quit
// too long ago.
sendResult boardGame::deliver(const std::string& bytes, int& tries) {
    boardTimings::ms pauseFor = timings.firstRetry;
    for (tries = 1;; ++tries) {
        sendResult sending = api.sendRecording(game, name, nameKey, bytes);
        // A send whose answer was lost may have reached the board: the game's state tells.
        if (sending.sentBefore && tries > 1) {
            sending = sendResult{};
            sending.taken = true;
        }
        if (sending.taken || !sending.refusal.empty() || clock::now() + pauseFor >= windowEnd ||
            !pause(pauseFor)) {
            return sending;
        }
        pauseFor = std::min(pauseFor * 2, timings.longestRetry);
    }
}

// The line to print once the board has decided; empty when it had not within the wait, after
// a line on stderr.
std::string boardGame::waitForVerdict() {
    const auto began = clock::now();
    std::string error;
    do {
        const std::optional<boardVerdict> v = api.verdict(game, error);
        if (v && v->is == boardVerdict::state::accepted) {
            return "board: accepted, score " + std::to_string(v->score) + ", rank " +
                   std::to_string(v->rank);
        }
        if (v && v->is == boardVerdict::state::refused) {
            return "board: refused: " + v->reason;
        }
    } while (clock::now() - began < timings.verdictWait && pause(timings.pollEvery));
    sayOnStderr("the board had not checked the game " + game.id + " after " +
                seconds(clock::now() - began) +
                (error.empty() ? std::string() : " (" + error + ")") + "; ask it later at " + url +
                "/api/games/" + http::percentEncode(game.id) + "; the recording is kept in " +
                recording);
    return "";
}

// Waits for the length given; false, at once, when the player quit and the last request's time
// has come.
bool boardGame::pause(std::chrono::milliseconds length) {
    const auto until = clock::now() + length;
    std::unique_lock<std::mutex> held(quitLock);
    for (;;) {
        const auto now = clock::now();
        if (lastRequestBy && now >= *lastRequestBy) {
            return false;
        }
        if (now >= until) {
            return true;
        }
        quitting.wait_until(held, lastRequestBy ? std::min(until, *lastRequestBy) : until);
    }
}

std::chrono::seconds boardGame::longestFinish() const {
    return std::chrono::ceil<std::chrono::seconds>(timings.quitWait) + http::longestExchange;
}

void boardGame::finish() {
    if (asker.joinable()) {
        asker.join();
    }
    if (!sent) {
        if (!recording.empty()) {
            sayOnStderr("no game was played to its end: nothing was sent to the board");
        }
        removeRecording();
        sent = true;
        return;
    }
    if (!sender.joinable()) {
        return;
    }
    // The verdict usually comes while the score is counted; a player who quits sooner is told
    // why the program lingers, and for how long at most.
    if (!reported) {
        {
            const std::lock_guard<std::mutex> held(quitLock);
            lastRequestBy = clock::now() + timings.quitWait;
        }
        quitting.notify_all();
        sayOnStderr("waiting for the board's verdict (" + seconds(longestFinish()) + " at most)");
    }
    sender.join();
}

void boardGame::removeRecording() {
    std::error_code ignored;
    std::filesystem::remove(recording, ignored);
}
