// What the board's tests share: a scratch PostgreSQL server of their own, board processes
// started and killed as a keeper would, honest recordings made for the seeds the board issues,
// and the HTTP calls of a client.
#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace board_tests {

using json = nlohmann::json;

enum class storeKind { sqlite, postgresql };

// A cluster made with initdb in a temporary folder, listening on a Unix socket there only;
// stopped and removed at the end of the test program.
class scratchPostgres {
  public:
    // The running server, started on first use; nullptr (with why set) when PostgreSQL's
    // programs are not installed or it would not start.
    static scratchPostgres* get(std::string& why);
    ~scratchPostgres();
    // The address of a fresh, empty database.
    std::string newDatabase();

  private:
    scratchPostgres() = default;
    bool start(std::string& why);
    std::string folder;
    std::string user;
    int databases = 0;
};

// A database for one test, of either kind, in a folder that goes with it.
class testDatabase {
  public:
    // Skips the test (by leaving url empty and why set) when PostgreSQL is not to be had.
    explicit testDatabase(storeKind kind);
    ~testDatabase();
    const std::string& url() const { return url_; }
    const std::string& why() const { return why_; }
    // Moves a game's issue back in time, as if it had been issued ms earlier.
    void backdate(std::int64_t game, std::int64_t ms);
    // How many checks are queued or under way.
    int queuedChecks();
    // On PostgreSQL: shuts the database to every connection (ending those open), or opens it
    // again, as when its server goes away and comes back.
    void setReachable(bool reachable);
    // Runs SQL that both stores speak, as a keeper at the database would.
    void execute(const std::string& sql);
    // The first column of the first row of a query.
    std::int64_t number(const std::string& sql);

  private:
    storeKind kind;
    std::string folder;
    std::string url_;
    std::string why_;
};

// A running zuvelo-board, its log in a file. Ended with SIGTERM when it goes.
class boardProcess {
  public:
    explicit boardProcess(std::vector<std::string> args,
                          std::map<std::string, std::string> environment = {});
    ~boardProcess();
    int port() const { return port_; }
    pid_t processId() const { return pid; }
    std::string log() const;
    void kill(int signal);  // and reaps it
    httplib::Client client() const;

  private:
    pid_t pid = -1;
    int port_ = 0;
    std::string logFile;
};

// A raw connection, for what a well-behaved client never sends.
class rawConnection {
  public:
    explicit rawConnection(int port);
    ~rawConnection();
    void send(const std::string& text);
    // Everything until the board closes the connection, or sends the end given (or 30 s pass).
    std::string readAll(const std::string& end = {});
    bool connected = false;

  private:
    int fd;
};

// Runs a program to its end; its exit status (or 128 + signal), its output in out.
int runProgram(const std::vector<std::string>& args, std::string* out = nullptr,
               const std::map<std::string, std::string>& environment = {});

std::string boardProgram();
std::string replayProgram();

// A folder of stand-ins for zuvelo-replay (standInReplay.sh): each is a link named
// replay-MODE, for the board gives its replay no environment to say the mode in. Beside them:
// real-replay, a link to the real one, and the marks the stand-ins leave (started-PID).
class standInFolder {
  public:
    standInFolder();
    ~standInFolder();
    // The program to give the board: the stand-in behaving as mode says.
    std::string replay(const std::string& mode) const;
    const std::string& path() const { return folder; }
    // The stand-ins that marked their start, by process id.
    std::vector<pid_t> started() const;

  private:
    std::string folder;
};

// A stand-in in a folder shared by the whole test program, for modes that leave no mark.
std::string standInReplay(const std::string& mode);

// True when the process is gone or a zombie (dead, waiting to be reaped by whoever took it).
bool processEnded(pid_t pid);

// A game issued by the board: its id, seed and token. The token is remembered too, by id, for
// sendRecording.
struct issued {
    std::int64_t game = 0;
    std::uint32_t seed = 0;
    std::string token;
};
issued issueGame(httplib::Client& client);

// An honest recording of a whole round played for a board on this seed (the program starting on
// a seed of its own, the round reseeded with the board's as it begins), made over the headless
// kit, and the score its replay reaches. With a round seed, the program starts on seed and the
// round is reseeded with roundSeed.
struct recording {
    std::string bytes;
    int score = 0;
};
recording honestRecording(std::uint32_t seed, std::optional<std::uint32_t> roundSeed = {});

// How long ago a bot's round (honestRecording's) is to have been issued for its recording to
// arrive in time: a little more than its round takes to play (about 54 s), well within the
// minute after that which the board waits.
constexpr std::int64_t botRoundIssuedMs = 60 * 1000;

// Sends a recording; the status and the JSON answer.
struct reply {
    int status = 0;
    json body;
};
// Sends as an honest client does: with the token issueGame was given for the game and the key
// of the name, once the board gave one (claimed here, or on a recording's way).
reply sendRecording(httplib::Client& client, std::int64_t game, const std::string& bytes,
                    const std::string& name);
// Sends with these headers alone, for what an honest client never sends.
reply sendWithHeaders(httplib::Client& client, std::int64_t game, const std::string& bytes,
                      const std::string& name, const httplib::Headers& headers);
// Sends with the game's token and no name, as the clients do the moment a round ends.
reply sendUnnamed(httplib::Client& client, std::int64_t game, const std::string& bytes);
// POST /api/games/GAME/name?name=NAME, as an honest client does (with the game's token and the
// name's key, once known), or with these headers alone.
reply nameGame(httplib::Client& client, std::int64_t game, const std::string& name);
reply nameGame(httplib::Client& client, std::int64_t game, const std::string& name,
               const httplib::Headers& headers);
// How long the round of a recording takes to play, from its seed to its end; 0 for a recording
// that holds no round seed.
std::int64_t roundMs(const std::string& bytes);
// POST /api/names?name=NAME; the key of a name claimed is remembered for sendRecording.
reply claimName(httplib::Client& client, const std::string& name);
// The headers an honest client sends with a recording of this game under this name.
httplib::Headers honestHeaders(std::int64_t game, const std::string& name);
reply getJson(httplib::Client& client, const std::string& path);

// The game's state once its check has ended (or after a minute).
json waitForVerdict(httplib::Client& client, std::int64_t game);

}  // namespace board_tests
