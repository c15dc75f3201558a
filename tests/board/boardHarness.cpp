// The board tests' harness: scratch PostgreSQL, board processes, recordings and HTTP calls.
#include "tests/board/boardHarness.h"

#include "board/admission.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <pqxx/pqxx>
#include <sstream>
#include <thread>

// spawn reads environ so that each child inherits the test program's whole environment before the
// extras are added.
extern char** environ;

namespace board_tests {
namespace {

namespace fs = std::filesystem;

// Every PostgreSQL program path is built by appending to this folder, so it must keep its trailing
// slash; start checks that initdb and pg_ctl exist under it before anything else.
const std::string postgresBin = "/usr/lib/postgresql/15/bin/";

std::string makeFolder() {
    // mkdtemp replaces the trailing XXXXXX in place inside pattern's buffer, which is why it is
    // given data(); when it fails the result is the empty string.
    std::string pattern = (fs::temp_directory_path() / "zuvelo-board-test-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : "";
}

// A missing or unreadable file yields an empty string, which processEnded relies on to treat a
// vanished /proc entry as ended.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The pointers point into the strings' own buffers, so texts must outlive the result and must not
// be changed while it is used; the trailing nullptr ends the array as execve expects.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts) {
        out.push_back(t.data());
    }
    out.push_back(nullptr);
    return out;
}

// Starts a program with its output (and error) in the file; the environment with extras.
pid_t spawn(std::vector<std::string> args, const std::string& outFile,
            const std::map<std::string, std::string>& extra) {
    // Copying environ into owned strings lets the extras be appended; an extra whose name is
    // already set appears a second time, after the inherited entry.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        env.emplace_back(*e);
    }
    for (const auto& [name, value] : extra) {
        env.push_back(name + "=" + value);
    }
    auto argv = pointers(args);
    auto envp = pointers(env);
    // In the child only the redirection and execve run; exit status 127 marks an exec that failed,
    // such as one given a wrong program path, and runProgram then returns 127.
    const pid_t pid = fork();
    if (pid == 0) {
        // Standard output and standard error share one truncated file, so their text is
        // interleaved in the order it is written.
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(out, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// waitpid is retried only while a signal interrupts it; a process ended by a signal reports 128
// plus that signal, so SIGTERM (15) gives 143.
int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int runProgram(const std::vector<std::string>& args, std::string* out,
               const std::map<std::string, std::string>& environment) {
    // Each run gets its own temporary folder for its output, so runs never share a file; the
    // folder is removed once the output has been read.
    const std::string folder = makeFolder();
    const int status = waitFor(spawn(args, folder + "/out", environment));
    if (out) {
        *out = readFile(folder + "/out");
    }
    fs::remove_all(folder);
    return status;
}

std::string boardProgram() {
    return ZUVELO_BOARD_PROGRAM;
}
std::string replayProgram() {
    return ZUVELO_REPLAY_PROGRAM;
}
// real-replay is linked once per folder to the real replay program, beside the per-mode links that
// replay makes.
standInFolder::standInFolder() : folder(makeFolder()) {
    fs::create_symlink(replayProgram(), folder + "/real-replay");
}

standInFolder::~standInFolder() {
    fs::remove_all(folder);
}

// A second call with the same mode finds the link already there; the error goes into exists and is
// ignored, so the same path is returned again.
std::string standInFolder::replay(const std::string& mode) const {
    const std::string link = folder + "/replay-" + mode;
    std::error_code exists;
    fs::create_symlink(STAND_IN_REPLAY, link, exists);
    return link;
}

// Marks are files named started-PID; substr(8) drops the eight characters of "started-", so
// started-4321 gives 4321.
std::vector<pid_t> standInFolder::started() const {
    std::vector<pid_t> pids;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("started-")) {
            pids.push_back(std::stoi(name.substr(8)));
        }
    }
    return pids;
}

std::string standInReplay(const std::string& mode) {
    // The function-local static gives every caller one shared folder, created on the first call
    // and removed at program exit.
    static const standInFolder shared;
    return shared.replay(mode);
}

bool processEnded(pid_t pid) {
    // The state letter follows the last ") " in /proc/PID/stat; rfind is used because the command
    // name in parentheses may itself contain ") ". An empty read means the entry is gone.
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto state = stat.rfind(") ");
    return stat.empty() || (state != std::string::npos && stat[state + 2] == 'Z');
}

// --- PostgreSQL ------------------------------------------------------------------------------

scratchPostgres* scratchPostgres::get(std::string& why) {
    // Both statics persist across calls: once a start fails, failure stays set, no later start is
    // tried, and every later caller gets nullptr with the same reason.
    static std::unique_ptr<scratchPostgres> server;
    static std::string failure;
    if (!server && failure.empty()) {
        // The constructor is private, which is why new is used here rather than make_unique.
        std::unique_ptr<scratchPostgres> s(new scratchPostgres());
        if (s->start(failure)) {
            server = std::move(s);
        }
    }
    why = failure;
    return server.get();
}

bool scratchPostgres::start(std::string& why) {
    if (!fs::exists(postgresBin + "initdb") || !fs::exists(postgresBin + "pg_ctl")) {
        why = "PostgreSQL 15's programs are not installed (" + postgresBin + ")";
        return false;
    }
    folder = makeFolder();
    // initdb refuses root: as root, the cluster belongs to the postgres user.
    std::vector<std::string> as;
    // As root, the folder is handed to the postgres user and every command is prefixed with
    // runuser, so initdb and pg_ctl run as that user.
    if (geteuid() == 0) {
        const passwd* pg = getpwnam("postgres");
        if (!pg || chown(folder.c_str(), pg->pw_uid, pg->pw_gid) != 0) {
            why = "there is no postgres user to run the cluster as";
            return false;
        }
        as = {"/usr/sbin/runuser", "-u", "postgres", "--"};
        user = "postgres";
    } else {
        user = getpwuid(geteuid())->pw_name;
    }
    // The lambda puts the runuser words in front when they are set; on failure it names the
    // program at index as.size(), the first word after that prefix, with the first 400 characters
    // of its output.
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), as.begin(), as.end());
        std::string out;
        const int status = runProgram(args, &out);
        if (status != 0) {
            why = args[as.size()] + " failed: " + out.substr(0, 400);
        }
        return status == 0;
    };
    // pg_ctl start runs only if initdb succeeded; -w waits until the server accepts connections,
    // and the empty listen_addresses leaves only the Unix socket in folder, which newDatabase uses
    // as its host.
    return run({postgresBin + "initdb", "-D", folder + "/data", "-U", user, "--auth=trust", "-E",
                "UTF8", "--no-sync"}) &&
           run({postgresBin + "pg_ctl", "-D", folder + "/data", "-l", folder + "/log", "-w", "-o",
                "-k " + folder + " -c listen_addresses='' -c fsync=off", "start"});
}

// Immediate mode stops the server without a clean shutdown, so teardown does not wait for open
// connections; as root the same runuser prefix is added.
scratchPostgres::~scratchPostgres() {
    std::vector<std::string> args = {
        postgresBin + "pg_ctl", "-D", folder + "/data", "-m", "immediate", "stop"};
    if (geteuid() == 0) {
        args.insert(args.begin(), {"/usr/sbin/runuser", "-u", "postgres", "--"});
    }
    runProgram(args);
    fs::remove_all(folder);
}

std::string scratchPostgres::newDatabase() {
    // The counter makes each name unique within this server, and the DROP clears any leftover
    // database of that name first.
    const std::string name = "board" + std::to_string(++databases);
    const std::string base = "postgresql:///";
    // When host names a folder, libpq takes it as the directory of the Unix socket.
    const std::string where = "?host=" + folder + "&user=" + user;
    pqxx::connection admin(base + "postgres" + where);
    // A nontransaction is used because CREATE DATABASE and DROP DATABASE cannot run inside a
    // transaction block.
    pqxx::nontransaction w(admin);
    w.exec("DROP DATABASE IF EXISTS " + name);
    w.exec("CREATE DATABASE " + name);
    return base + name + where;
}

// --- databases -------------------------------------------------------------------------------

testDatabase::testDatabase(storeKind kind) : kind(kind), folder(makeFolder()) {
    // For PostgreSQL, a failed get leaves url_ empty and why_ set, which is how a test learns to
    // skip.
    if (kind == storeKind::sqlite) {
        url_ = "sqlite:" + folder + "/board.sqlite";
    } else if (scratchPostgres* server = scratchPostgres::get(why_)) {
        url_ = server->newDatabase();
    }
}

testDatabase::~testDatabase() {
    fs::remove_all(folder);
}

// issued_ms and expires_ms move back by the same ms, so the game's lifetime keeps its length;
// backdating by 60000 a game issued at 1000000 gives issued_ms 940000.
void testDatabase::backdate(std::int64_t game, std::int64_t ms) {
    execute("UPDATE games SET issued_ms = issued_ms - " + std::to_string(ms) +
            ", expires_ms = expires_ms - " + std::to_string(ms) +
            " WHERE id = " + std::to_string(game));
}

int testDatabase::queuedChecks() {
    return static_cast<int>(number("SELECT COUNT(*) FROM checks"));
}

void testDatabase::execute(const std::string& sql) {
    // Appending RETURNING 0 lets a statement take number's row-reading path; on SQLite, stepping
    // the statement is what runs it.
    number(sql + " RETURNING 0");
}

// Each call opens and closes its own connection, so it sees whatever the board has committed; on
// PostgreSQL a missing row or a null first column gives 0.
std::int64_t testDatabase::number(const std::string& sql) {
    if (kind == storeKind::postgresql) {
        pqxx::connection c(url_);
        pqxx::work w(c);
        const pqxx::result r = w.exec(sql);
        w.commit();
        return r.empty() || r[0][0].is_null() ? 0 : r[0][0].as<std::int64_t>();
    }
    sqlite3* db = nullptr;
    // substr(7) drops the "sqlite:" prefix the constructor added, leaving the file path; the busy
    // timeout waits up to 5 s for a lock the board holds.
    sqlite3_open(url_.substr(7).c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    std::int64_t value = 0;
    // The remaining rows are stepped through so that a statement touching several rows runs to its
    // end before it is finalized.
    if (sqlite3_step(s) == SQLITE_ROW) {
        value = sqlite3_column_int64(s, 0);
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return value;
}

void testDatabase::setReachable(bool reachable) {
    const auto slash = url_.find("///") + 3;
    const auto question = url_.find('?');
    const std::string name = url_.substr(slash, question - slash);
    pqxx::connection admin(url_.substr(0, slash) + "postgres" + url_.substr(question));
    pqxx::nontransaction w(admin);
    w.exec("ALTER DATABASE " + name + " WITH ALLOW_CONNECTIONS " + (reachable ? "true" : "false"));
    // Refusing new connections leaves open sessions alive, so those on this database are ended as
    // well.
    if (!reachable) {
        w.exec_params("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1",
                      name);
    }
}

// --- board processes -------------------------------------------------------------------------

boardProcess::boardProcess(std::vector<std::string> args,
                           std::map<std::string, std::string> environment)
    : logFile(makeFolder() + "/board.log") {
    // Port 0 lets the system pick a free port, which is then read from the board's log line.
    args.insert(args.begin(), {boardProgram(), "--listen", "127.0.0.1:0"});
    pid = spawn(args, logFile, environment);
    const std::string mark = "serving http://127.0.0.1:";
    // Up to 300 checks 50 ms apart, about 15 s, wait for the serving line; if the process exits
    // first, pid becomes -1 and port_ stays 0, which tests check as a failed start.
    for (int wait = 0; wait < 300 && port_ == 0; ++wait) {
        const std::string text = log();
        if (const auto at = text.find(mark); at != std::string::npos) {
            // stoi reads the leading digits after the mark and stops at the first character that
            // is not a digit.
            port_ = std::stoi(text.substr(at + mark.size()));
        } else if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

boardProcess::~boardProcess() {
    kill(SIGTERM);
    // The log sits alone in a folder of its own, so removing its parent removes everything made
    // for this process.
    fs::remove_all(fs::path(logFile).parent_path());
}

std::string boardProcess::log() const {
    return readFile(logFile);
}

// Reaping right after the signal keeps the board from lingering as a zombie; setting pid to -1
// makes later calls, the destructor's included, do nothing.
void boardProcess::kill(int signal) {
    if (pid > 0) {
        ::kill(pid, signal);
        waitFor(pid);
        pid = -1;
    }
}

rawConnection::rawConnection(int port) : fd(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // connected records whether connect succeeded; the 30 s receive timeout bounds each recv that
    // readAll makes.
    connected = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    timeval wait{.tv_sec = 30, .tv_usec = 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
}

rawConnection::~rawConnection() {
    close(fd);
}

void rawConnection::send(const std::string& text) {
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

// Reading stops once the text so far ends with end, or when the peer closes, recv fails or the
// timeout passes; with an empty end, only a close or the timeout stops it.
std::string rawConnection::readAll(const std::string& end) {
    std::string all;
    char buffer[4096];
    ssize_t n;
    while ((end.empty() || !all.ends_with(end)) && (n = recv(fd, buffer, sizeof buffer, 0)) > 0) {
        all.append(buffer, static_cast<std::size_t>(n));
    }
    return all;
}

httplib::Client boardProcess::client() const {
    httplib::Client c("127.0.0.1", port_);
    // The 30 s read timeout matches rawConnection's, so a board that never answers fails a call
    // instead of hanging the test.
    c.set_read_timeout(30);
    return c;
}

// --- the client's side -----------------------------------------------------------------------

// What an honest client keeps: each game's token, and the key of each name it was given one for
// (by any board of the test program: a name is claimed afresh with each new database).
namespace {
// secretsLock guards both maps, which any of the client calls below may touch.
std::mutex secretsLock;
std::map<std::int64_t, std::string> tokens;
std::map<std::string, std::string> nameKeys;

// The key is stored under the name the board returns, not the one sent, so lookups must use the
// board's tidied form; a later key for the same name replaces the earlier one.
void rememberKey(const reply& answer, const char* field) {
    if (answer.body.is_object() && answer.body.contains(field) && answer.body.contains("name")) {
        std::lock_guard hold(secretsLock);
        nameKeys[answer.body["name"].get<std::string>()] = answer.body[field].get<std::string>();
    }
}
}  // namespace

issued issueGame(httplib::Client& client) {
    const auto res = client.Post("/api/games", "", "application/octet-stream");
    // A missing response or a status other than 200 gives a default issued with game 0; body.at
    // throws if a field is absent.
    if (!res || res->status != 200) {
        return {};
    }
    const json body = json::parse(res->body);
    issued game{body.at("game").get<std::int64_t>(), body.at("seed").get<std::uint32_t>(),
                body.at("token").get<std::string>()};
    std::lock_guard hold(secretsLock);
    tokens[game.game] = game.token;
    return game;
}

recording honestRecording(std::uint32_t seed, std::optional<std::uint32_t> roundSeed) {
    const std::string folder = makeFolder();
    const std::string file = folder + "/game.zrec";
    recording made;
    // A board's round starts on a seed of the program's own and is reseeded as it begins.
    const std::uint32_t startSeed = roundSeed ? seed : seed ^ 0x9e3779b9u;
    std::vector<std::string> bot{BOT_RECORDER,
                                 "--seed",
                                 std::to_string(startSeed),
                                 "--round-seed",
                                 std::to_string(roundSeed.value_or(seed)),
                                 "--out",
                                 file};
    // If the bot fails, made keeps empty bytes and score 0; otherwise the score is the number
    // after "score: " in the replay program's output.
    if (runProgram(bot) == 0) {
        made.bytes = readFile(file);
        std::string out;
        runProgram({replayProgram(), file}, &out);
        if (const auto at = out.find("score: "); at != std::string::npos) {
            made.score = std::stoi(out.substr(at + 7));
        }
    }
    fs::remove_all(folder);
    return made;
}

httplib::Headers honestHeaders(std::int64_t game, const std::string& name) {
    std::lock_guard hold(secretsLock);
    httplib::Headers headers;
    // An unknown game id inserts an empty token through operator[], so the header is "Bearer "
    // alone.
    headers.emplace("Authorization", "Bearer " + tokens[game]);
    // The board tidies the name it shows (plain spaces around and doubled): the key is kept
    // under that.
    std::string shown;
    // A space is kept only when it follows a non-space, so leading spaces vanish and runs shrink
    // to one: "  Ann   Lee  " becomes "Ann Lee ", then "Ann Lee" once the trailing space is
    // dropped.
    for (const char c : name) {
        if (c != ' ' || (!shown.empty() && shown.back() != ' ')) {
            shown += c;
        }
    }
    if (shown.ends_with(' ')) {
        shown.pop_back();
    }
    if (const auto key = nameKeys.find(shown); key != nameKeys.end()) {
        headers.emplace("Zuvelo-Name-Key", key->second);
    }
    return headers;
}

// The recording sent to path as a client sends it; the answer, with any key it gives kept.
reply postRecording(httplib::Client& client, const std::string& path, const std::string& bytes,
                    const httplib::Headers& headers) {
    const auto res = client.Post(path.c_str(), headers, bytes, "application/octet-stream");
    if (!res) {
        return {};
    }
    // With exceptions off, a body that is not JSON parses to a discarded value rather than
    // throwing.
    reply answer{res->status, json::parse(res->body, nullptr, false)};
    rememberKey(answer, "nameKey");
    return answer;
}

reply sendWithHeaders(httplib::Client& client, std::int64_t game, const std::string& bytes,
                      const std::string& name, const httplib::Headers& headers) {
    const std::string path = "/api/games/" + std::to_string(game) +
                             "/recording?name=" + httplib::detail::encode_query_param(name);
    return postRecording(client, path, bytes, headers);
}

reply sendUnnamed(httplib::Client& client, std::int64_t game, const std::string& bytes) {
    // The path carries no name parameter; with an empty name, honestHeaders adds the token, and a
    // key only if one was remembered under an empty name.
    return postRecording(client, "/api/games/" + std::to_string(game) + "/recording", bytes,
                         honestHeaders(game, ""));
}

reply sendRecording(httplib::Client& client, std::int64_t game, const std::string& bytes,
                    const std::string& name) {
    return sendWithHeaders(client, game, bytes, name, honestHeaders(game, name));
}

reply nameGame(httplib::Client& client, std::int64_t game, const std::string& name,
               const httplib::Headers& headers) {
    const std::string path = "/api/games/" + std::to_string(game) +
                             "/name?name=" + httplib::detail::encode_query_param(name);
    const auto res = client.Post(path.c_str(), headers, "", "application/octet-stream");
    if (!res) {
        return {};
    }
    reply answer{res->status, json::parse(res->body, nullptr, false)};
    rememberKey(answer, "nameKey");
    return answer;
}

reply nameGame(httplib::Client& client, std::int64_t game, const std::string& name) {
    return nameGame(client, game, name, honestHeaders(game, name));
}

std::int64_t roundMs(const std::string& bytes) {
    board::recordingSummary facts;
    std::string error;
    // The round runs from roundFrame through the last frame inclusive: with frames 3300 and
    // roundFrame 61 that is 3240 frames times frameMs, multiplied in 64 bits.
    if (!board::summarize(bytes, facts, error) || !facts.hasRoundSeed) {
        return 0;
    }
    return std::int64_t{facts.frames - facts.roundFrame + 1} * board::frameMs;
}

reply claimName(httplib::Client& client, const std::string& name) {
    const std::string path = "/api/names?name=" + httplib::detail::encode_query_param(name);
    const auto res = client.Post(path.c_str(), "", "application/octet-stream");
    if (!res) {
        return {};
    }
    reply answer{res->status, json::parse(res->body, nullptr, false)};
    // Claiming answers with the key in a field named key, not nameKey as the other calls do.
    rememberKey(answer, "key");
    return answer;
}

reply getJson(httplib::Client& client, const std::string& path) {
    // When no response comes, the result is status 0 with a null body.
    const auto res = client.Get(path.c_str());
    if (!res) {
        return {};
    }
    return {res->status, json::parse(res->body, nullptr, false)};
}

json waitForVerdict(httplib::Client& client, std::int64_t game) {
    json state;
    // Up to 600 polls 100 ms apart, about a minute; the first object whose state is not "checking"
    // is returned, otherwise the last body read, which may not be an object.
    for (int wait = 0; wait < 600; ++wait) {
        state = getJson(client, "/api/games/" + std::to_string(game)).body;
        if (state.is_object() && state.value("state", "") != "checking") {
            return state;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return state;
}

}  // namespace board_tests
