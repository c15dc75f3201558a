// The file operations under the high-score table. A save goes through a temporary file and a
// rename so that the old table survives a failed write, a full disk or a crash; the lock keeps
// two games' saves from crossing.
#include "scenes/tableFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "scenes/hiScore.h"

namespace tableFile {

namespace {

using hiScoreSeam::saveStep;

constexpr const char* temporarySuffix = ".XXXXXX";
constexpr const char* lockSuffix = ".lock";
constexpr int linkHops = 40;  // as many as the kernel follows before it gives up
constexpr int lockTries = 300;
constexpr long lockPauseNs = 10 * 1000 * 1000;

// A step the test hook refuses fails as the real one would: a full disk for the writes, no
// permission for the rest.
bool stepGoesThrough(saveStep step) {
    if (hiScoreSeam::stepAllowed(step)) {
        return true;
    }
    const bool writing = step == saveStep::write || step == saveStep::flush ||
                         step == saveStep::sync || step == saveStep::close;
    errno = writing ? ENOSPC : step == saveStep::read ? EIO : EACCES;
    return false;
}

std::string reason() {
    return std::strerror(errno);
}

// The folder a file is in, "." for a bare file name.
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new file of its own beside the table, made by name pattern: created afresh and never
// through a link or a file that someone left under a name they could guess. The name is put in
// temporary; -1 when none could be made.
int createTemporary(const std::string& path, std::string& temporary) {
    temporary = path + temporarySuffix;
    const int fd = stepGoesThrough(saveStep::open) ? mkstemp(temporary.data()) : -1;
    if (fd < 0) {
        temporary.clear();
        return -1;
    }
    // mkstemp makes it readable by its owner only; the table is as readable as any new file.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return fd;
}

bool writeAll(int fd, const unsigned char* bytes) {
    int done = 0;
    while (done < fileBytes) {
        const ssize_t wrote = write(fd, bytes + done, static_cast<std::size_t>(fileBytes - done));
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        done += static_cast<int>(wrote);
    }
    return true;
}

// Writes the bytes to a new temporary file and makes them durable. False at the first step
// that fails, errno saying why.
bool writeDurably(std::string& temporary, const std::string& path, const unsigned char* bytes) {
    const int fd = createTemporary(path, temporary);
    if (fd < 0) {
        return false;
    }
    bool ok = stepGoesThrough(saveStep::write) && writeAll(fd, bytes);
    ok = ok && stepGoesThrough(saveStep::flush);
    ok = ok && stepGoesThrough(saveStep::sync) && fsync(fd) == 0;
    const int failure = errno;
    // close can report a delayed write error; the file is closed whatever it says.
    const bool closed = close(fd) == 0;
    if (!ok) {
        errno = failure;
    }
    return ok && stepGoesThrough(saveStep::close) && closed;
}

// Makes the rename itself survive a power cut; a failure here loses nothing already written.
void syncFolder(const std::string& path) {
    const int folder = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}

bool isTemporaryName(const std::string& name, const std::string& table) {
    const std::size_t randomPart = std::strlen(temporarySuffix) - 1;
    if (name.size() != table.size() + 1 + randomPart || name.compare(0, table.size(), table) != 0 ||
        name[table.size()] != '.') {
        return false;
    }
    for (std::size_t i = table.size() + 1; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

readResult readHead(const std::string& path, unsigned char* bytes, int& got, std::string& why) {
    got = 0;
    const int fd = stepGoesThrough(saveStep::read) ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return readResult::missing;
        }
        why = reason();
        return readResult::unreadable;
    }
    while (got < fileBytes) {
        const ssize_t n = read(fd, bytes + got, static_cast<std::size_t>(fileBytes - got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            why = reason();
            close(fd);
            return readResult::unreadable;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<int>(n);
    }
    close(fd);
    return readResult::read;
}

std::string behindLinks(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop < linkHops; ++hop) {
        char target[PATH_MAX];
        const ssize_t length = readlink(at.c_str(), target, sizeof target);
        if (length <= 0 || length == static_cast<ssize_t>(sizeof target)) {
            return at;
        }
        const std::string next(target, static_cast<std::size_t>(length));
        at = next.front() == '/' ? next : folderOf(at) + "/" + next;
    }
    return at;  // a loop of links: reading it says so
}

void makeFolders(const std::string& path) {
    const std::string folder = folderOf(path);
    for (auto slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        mkdir(folder.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos) {
            return;
        }
    }
}

tableLock::tableLock(const std::string& path) {
    const mode_t mask = umask(0);
    umask(mask);
    fd = open((path + lockSuffix).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666 & ~mask);
    for (int tries = 0; fd >= 0; ++tries) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || tries == lockTries) {
            close(fd);
            fd = -1;
            return;
        }
        const timespec pause{0, lockPauseNs};
        nanosleep(&pause, nullptr);
    }
}

tableLock::~tableLock() {
    if (fd >= 0) {
        close(fd);  // closing the last descriptor lets the lock go
    }
}

void clearStaleTemporaries(const std::string& path) {
    const std::string folder = folderOf(path);
    DIR* listing = opendir(folder.c_str());
    if (!listing) {
        return;
    }
    const std::string table = nameOf(path);
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        struct stat info {};
        const std::string stale = folder + "/" + name;
        if (isTemporaryName(name, table) && lstat(stale.c_str(), &info) == 0 &&
            S_ISREG(info.st_mode)) {
            unlink(stale.c_str());
        }
    }
    closedir(listing);
}

bool replaceDurably(const std::string& path, const unsigned char* bytes, std::string& why) {
    // Beside the real file, so the rename stays within one file system.
    std::string temporary;
    if (writeDurably(temporary, path, bytes) && stepGoesThrough(saveStep::rename) &&
        std::rename(temporary.c_str(), path.c_str()) == 0) {
        syncFolder(path);
        return true;
    }
    why = reason();
    if (!temporary.empty()) {
        unlink(temporary.c_str());
    }
    return false;
}

}  // namespace tableFile
