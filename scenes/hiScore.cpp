// Reading and writing the high-score file. The bytes are packed one by one so the file is
// little-endian on any host; a save goes through a temporary file and a rename so that the old
// table survives a failed write, a full disk or a crash.
#include "scenes/hiScore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace {

constexpr int storedPlaces = 5;
constexpr int entryBytes = 4;
constexpr int fileBytes = storedPlaces * entryBytes;
constexpr int playerPlace = 5;

std::function<bool(hiScoreSeam::saveStep)>& stepHook() {
    static std::function<bool(hiScoreSeam::saveStep)> hook;
    return hook;
}

std::string& tablePath() {
    static std::string path = hiScoreFile;
    return path;
}

bool stepAllowed(hiScoreSeam::saveStep step) {
    return !stepHook() || stepHook()(step);
}

int defaultScore(int place) {
    return 30 - 5 * place;
}

int decodeEntry(const unsigned char* bytes) {
    const std::uint32_t bits =
        static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return static_cast<int>(bits);
}

void encodeEntry(int value, unsigned char* bytes) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < entryBytes; ++i) {
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
}

// Up to fileBytes bytes of the file; 0 when it cannot be opened or read (a folder reads as
// nothing).
int readHead(unsigned char* bytes) {
    std::FILE* in = std::fopen(tablePath().c_str(), "rb");
    if (!in) {
        return 0;
    }
    const auto got = std::fread(bytes, 1, fileBytes, in);
    std::fclose(in);
    return static_cast<int>(got);
}

// A new file of its own beside the table, made by name pattern: created afresh and never
// through a link or a file that someone left under a name they could guess. The name is put in
// path; nullptr when none could be made.
std::FILE* createTemporary(std::string& path) {
    path = tablePath() + ".XXXXXX";
    const int fd = stepAllowed(hiScoreSeam::saveStep::open) ? mkstemp(path.data()) : -1;
    if (fd < 0) {
        path.clear();
        return nullptr;
    }
    // mkstemp makes it readable by its owner only; the table is as readable as any new file.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::FILE* out = fdopen(fd, "wb");
    if (!out) {
        close(fd);
    }
    return out;
}

// Writes the bytes to a new temporary file and makes them durable; path gets its name. False at
// the first step that fails.
bool writeDurably(std::string& path, const unsigned char* bytes) {
    std::FILE* out = createTemporary(path);
    if (!out) {
        return false;
    }
    bool ok = stepAllowed(hiScoreSeam::saveStep::write) &&
              std::fwrite(bytes, 1, fileBytes, out) == static_cast<std::size_t>(fileBytes);
    ok = ok && stepAllowed(hiScoreSeam::saveStep::flush) && std::fflush(out) == 0;
    ok = ok && stepAllowed(hiScoreSeam::saveStep::sync) && fsync(fileno(out)) == 0;
    // fclose can report a delayed write error; the stream is closed whatever it says.
    const bool closed = std::fclose(out) == 0;
    return ok && stepAllowed(hiScoreSeam::saveStep::close) && closed;
}

// The folder the table is kept in, "." for a bare file name.
std::string tableFolder() {
    const auto slash = tablePath().rfind('/');
    return slash == std::string::npos ? "." : tablePath().substr(0, slash == 0 ? 1 : slash);
}

// Makes the table's missing folders, private to the player as the XDG rules ask. A folder that
// cannot be made shows up as a failed save.
void makeTableFolder() {
    const std::string folder = tableFolder();
    for (auto slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        mkdir(folder.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos) {
            return;
        }
    }
}

// Makes the rename itself survive a power cut; a failure here loses nothing already written.
void syncTableFolder() {
    const int folder = open(tableFolder().c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}

}  // namespace

void hiScore::load(int scores[6]) {
    unsigned char bytes[fileBytes];
    const int wholeEntries = readHead(bytes) / entryBytes;
    for (int place = 0; place < storedPlaces; ++place) {
        scores[place] =
            place < wholeEntries ? decodeEntry(bytes + place * entryBytes) : defaultScore(place);
    }
    scores[playerPlace] = 0;
}

void hiScore::save(const int scores[6]) {
    unsigned char bytes[fileBytes];
    for (int place = 0; place < storedPlaces; ++place) {
        encodeEntry(scores[place], bytes + place * entryBytes);
    }
    if (tablePath().empty()) {
        return;
    }
    makeTableFolder();
    // Beside the real file, so the rename stays within one file system.
    std::string temporary;
    if (writeDurably(temporary, bytes) && stepAllowed(hiScoreSeam::saveStep::rename) &&
        std::rename(temporary.c_str(), tablePath().c_str()) == 0) {
        syncTableFolder();
        return;
    }
    if (!temporary.empty()) {
        std::remove(temporary.c_str());
    }
}

void setHiScorePath(const std::string& path) {
    tablePath() = path;
}

const std::string& hiScorePath() {
    return tablePath();
}

void hiScoreSeam::setStepHook(std::function<bool(saveStep)> hook) {
    stepHook() = std::move(hook);
}
