// The board's game of a run, from its seed to its verdict. Sending and polling run on a thread of
// their own so the window never stalls on the network; the program's end waits for them.
#include "app/online/boardGame.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/journal/journal.h"

namespace {

using namespace std::chrono_literals;

constexpr auto verdictWait = 60s;  // how long a check may take before the game stops asking
constexpr auto pollEvery = 500ms;

void sayOnStderr(const std::string& line) {
    std::fprintf(stderr, "zuvelo: %s\n", line.c_str());
}

void sayOnStdout(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// A folder of its own in the temporary folder, made with mode 0700 under a name no one can
// foresee, so no other user can read, swap or plant the recording.
std::string makePrivateFolder(std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        (tmp && *tmp == '/' ? std::string(tmp) : std::string("/tmp")) + "/zuvelo-board-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        error = "cannot make a folder for the recording in " + pattern;
        return "";
    }
    return pattern;
}

}  // namespace

std::unique_ptr<boardGame> boardGame::start(std::unique_ptr<http::client> client,
                                            const std::string& url, const std::string& name) {
    const std::string noBoard = "the board at " + url + " cannot be reached (";
    const std::string localOnly = "); this run keeps its scores in the local table only";
    if (!client) {
        sayOnStderr(noBoard + "no HTTP client" + localOnly);
        return nullptr;
    }
    boardApi api(*client, url);
    std::string error;
    const std::optional<issuedGame> game = api.issueGame(error);
    if (!game) {
        sayOnStderr(noBoard + error + localOnly);
        return nullptr;
    }
    const std::string folder = makePrivateFolder(error);
    if (folder.empty()) {
        sayOnStderr(error + "; this run keeps its scores in the local table only");
        return nullptr;
    }
    return std::unique_ptr<boardGame>(new boardGame(std::move(client), url, name, *game, folder));
}

boardGame::boardGame(std::unique_ptr<http::client> client, const std::string& url, std::string name,
                     issuedGame game, std::string folder)
    : client(std::move(client)),
      api(*this->client, url),
      url(url),
      name(std::move(name)),
      game(std::move(game)),
      folder(std::move(folder)),
      recording(this->folder + "/game.zrec") {}

boardGame::~boardGame() {
    finish();
}

void boardGame::gameOver() {
    if (sent) {
        return;
    }
    sent = true;
    journal::stop();  // the recording ends with this game, whole
    std::ifstream in(recording, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    removeFolder();
    if (bytes.empty()) {
        sayOnStderr("the recording of the game could not be read; nothing was sent to the board");
        return;
    }
    sender = std::thread(&boardGame::sendAndReport, this, std::move(bytes));
}

void boardGame::sendAndReport(std::string bytes) {
    const sendResult sending = api.sendRecording(game, name, bytes);
    if (sending.taken) {
        const std::string verdict = waitForVerdict();
        if (!verdict.empty()) {
            sayOnStdout(verdict);
        }
    } else if (!sending.refusal.empty()) {
        sayOnStdout("board: refused: " + sending.refusal);
    } else {
        sayOnStderr("the recording could not be sent to the board at " + url + " (" +
                    sending.error + "); the score is in the local table only");
    }
    reported = true;
}

// The line to print once the board has decided; empty when it had not within the wait, after
// a line on stderr.
std::string boardGame::waitForVerdict() {
    const auto giveUp = std::chrono::steady_clock::now() + verdictWait;
    std::string error;
    while (std::chrono::steady_clock::now() < giveUp) {
        const std::optional<boardVerdict> v = api.verdict(game, error);
        if (v && v->is == boardVerdict::state::accepted) {
            return "board: accepted, score " + std::to_string(v->score) + ", rank " +
                   std::to_string(v->rank);
        }
        if (v && v->is == boardVerdict::state::refused) {
            return "board: refused: " + v->reason;
        }
        std::this_thread::sleep_for(pollEvery);
    }
    sayOnStderr("the board had not checked the game " + game.id + " after " +
                std::to_string(verdictWait.count()) + " s" +
                (error.empty() ? std::string() : " (" + error + ")") + "; ask it later at " + url +
                "/api/games/" + http::percentEncode(game.id));
    return "";
}

void boardGame::finish() {
    if (!sent) {
        if (!folder.empty()) {
            sayOnStderr("no game was played to its end: nothing was sent to the board");
        }
        removeFolder();
        sent = true;
        return;
    }
    if (sender.joinable()) {
        // The verdict usually comes while the score is counted; a player who quits sooner is
        // told why the program lingers.
        if (!reported) {
            sayOnStderr("waiting for the board's verdict (a minute at most)");
        }
        sender.join();
    }
}

void boardGame::removeFolder() {
    if (folder.empty()) {
        return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    folder.clear();
}
