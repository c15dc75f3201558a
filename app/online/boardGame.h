// The one game of a run that goes to the world board: its seed asked for as the player starts the
// round, its recording kept in the player's data folder and sent as that round ends (again,
// after a pause, when a send fails), and the board's verdict printed on standard output when it
// comes, while the player goes on. The recording is deleted only once the verdict came.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/online/boardClient.h"
#include "app/online/nameKeys.h"
#include "platform/http/http.h"
#include "platform/journal/journal.h"

// How long the game waits, and for what; tests shorten them.
struct boardTimings {
    using ms = std::chrono::milliseconds;
    ms firstRetry{1000};     // the pause after the first failed send, doubled after each
    ms longestRetry{30000};  // the longest pause between sends
    ms verdictWait{60000};   // how long a check may take before the game stops asking
    ms pollEvery{500};       // between questions about the verdict
    ms quitWait{45000};      // once the player quits, no request starts later than this
    ms gameWindow{900000};   // the game's lifetime when the board names no expiry
    ms sendWindow{50000};    // after the round's end: the board takes it for a minute at most
};

class boardGame {
  public:
    // Warns of a plain http:// board on another machine, claims the name on that board unless
    // its key is kept in dataFolder already and picks the file the recording goes to in
    // dataFolder/unsent/. Nothing, after one line on stderr, when the name is another's, the
    // board cannot be reached or there is nowhere to keep the recording: the run goes on with
    // the local table only.
    static std::unique_ptr<boardGame> start(std::unique_ptr<http::client> client,
                                            const std::string& url, const std::string& name,
                                            const std::string& dataFolder,
                                            const boardTimings& timings = {});
    ~boardGame();
    boardGame(const boardGame&) = delete;
    boardGame& operator=(const boardGame&) = delete;

    // The round's seed, for the journal as the player starts the round: the first call asks the
    // board for a game on a thread of its own, later calls tell whether it answered. none when it
    // could not give one (the round plays unranked, said on stderr).
    journal::roundSeedAnswer roundSeedNow();
    // Where the game is to be recorded: a file not yet made, in a folder only this user reads.
    const std::string& recordingPath() const { return recording; }

    // The first game of the run has ended: the recording is closed and, when the round played
    // the board's seed, read and sent from a thread of its own; later games are the player's
    // alone.
    void gameOver();
    // Waits, within bounds (said on stderr), for the verdict to be printed. Called at the
    // program's end, however it ends.
    void finish();
    // The longest finish() waits: the last request may start quitWait after it is called.
    std::chrono::seconds longestFinish() const;

  private:
    using clock = std::chrono::steady_clock;

    boardGame(std::unique_ptr<http::client> client, const std::string& url, std::string name,
              std::string nameKey, const std::string& dataFolder, std::string recording,
              const boardTimings& timings);
    void askForGame();
    void sendAndReport(std::string bytes);
    sendResult deliver(const std::string& bytes, int& tries);
    std::string waitForVerdict();
    bool pause(std::chrono::milliseconds length);
    void removeRecording();

    std::unique_ptr<http::client> client;
    boardClient api;
    std::string url;
    std::string name;
    std::string nameKey;
    nameKeys keys;    // where a key the board gives with the recording's answer is kept
    issuedGame game;  // once asked for and given: the round plays its seed
    enum class asking { notYet, waiting, given, refused };
    std::atomic<asking> issue{asking::notYet};
    bool roundSeeded = false;  // the journal took the board's seed for the round
    std::thread asker;
    std::string recording;
    boardTimings timings;
    clock::time_point windowEnd;  // when the board takes the recording no longer
    bool sent = false;
    std::atomic<bool> reported{false};
    std::mutex quitLock;
    std::condition_variable quitting;
    std::optional<clock::time_point> lastRequestBy;  // set when the player quits
    std::thread sender;
};
