// The one game of a run that goes to the world board: its seed asked for before the window
// opens, its recording taken and sent when that game ends, and the board's verdict printed on
// standard output when it comes, while the player goes on.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "app/online/boardApi.h"
#include "platform/http/http.h"

class boardGame {
  public:
    // Asks the board for a game and makes the private folder its recording goes to. Nothing,
    // after one line on stderr, when the board gives no game: the run goes on with the local
    // table only.
    static std::unique_ptr<boardGame> start(std::unique_ptr<http::client> client,
                                            const std::string& url, const std::string& name);
    ~boardGame();
    boardGame(const boardGame&) = delete;
    boardGame& operator=(const boardGame&) = delete;

    unsigned seed() const { return game.seed; }
    // Where the game is to be recorded: a file not yet made, in a folder only this user reads.
    const std::string& recordingPath() const { return recording; }

    // The first game of the run has ended: the recording is closed and read, and sent from a
    // thread of its own; later games are the player's alone.
    void gameOver();
    // Waits, within bounds, for the verdict to be printed; says so on stderr when that takes
    // a while. Called at the program's end, however it ends.
    void finish();

  private:
    boardGame(std::unique_ptr<http::client> client, const std::string& url, std::string name,
              issuedGame game, std::string folder);
    void sendAndReport(std::string bytes);
    std::string waitForVerdict();
    void removeFolder();

    std::unique_ptr<http::client> client;
    boardApi api;
    std::string url;
    std::string name;
    issuedGame game;
    std::string folder;
    std::string recording;
    bool sent = false;
    std::atomic<bool> reported{false};
    std::thread sender;
};
