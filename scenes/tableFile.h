// The file operations under the high-score table: reading it, finding the file behind links,
// the lock that two games sharing a folder take around a save, and the replace in one rename.
#pragma once

#include <string>

namespace tableFile {

constexpr int places = 5;
constexpr int bytesPerEntry = 4;
constexpr int fileBytes = places * bytesPerEntry;

enum class readResult { read, missing, unreadable };

// Up to fileBytes bytes of the file into bytes, their count in got. missing only when there is
// no such file (nor folder for it); anything else that stops the read is unreadable, with why
// set to the reason.
readResult readHead(const std::string& path, unsigned char* bytes, int& got, std::string& why);

// The file a path names once every link on the way is followed; the path itself when it is no
// link. A dangling link gives its target, so a save makes the file the link points at.
std::string behindLinks(const std::string& path);

// Makes the missing folders of the file's path, private to the player as the XDG rules ask.
void makeFolders(const std::string& path);

// An exclusive flock on "<path>.lock" beside the table for as long as it lives. held() is false
// when the lock file cannot be made or another game keeps the lock past a few seconds: the save
// then goes on unguarded rather than hang the game.
class tableLock {
  public:
    explicit tableLock(const std::string& path);
    ~tableLock();
    tableLock(const tableLock&) = delete;
    tableLock& operator=(const tableLock&) = delete;
    bool held() const { return fd >= 0; }

  private:
    int fd = -1;
};

// Removes the temporaries "<path>.XXXXXX" that saves killed midway left beside the table. Only
// under the lock: then no other save is writing one.
void clearStaleTemporaries(const std::string& path);

// Writes the bytes to a new file beside path, makes them durable and renames it over path.
// False, with why set to the reason, when a step fails: the old file is then as it was and the
// temporary gone.
bool replaceDurably(const std::string& path, const unsigned char* bytes, std::string& why);

}  // namespace tableFile
