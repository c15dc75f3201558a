// The five best scores kept between runs in "HiScore.dat": five signed 32-bit little-endian
// integers, best first, read into the score scene's table and written back when it ends.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class hiScore {
  public:
    // scores[0..4] from the file; a place the file does not hold whole takes its default
    // (30, 25, 20, 15, 10), and so does every place when the file is missing or cannot be read.
    // scores[5], the player's entry, becomes 0. A replay gets the table as the recorded game
    // read it.
    void load(int scores[6]);
    // Merges what this game added to the table it loaded (the player's entry) into the table as
    // it is on disk now, under a lock, so games that share the file keep each other's scores;
    // without a load it writes scores[0..4] as they are. The old file is replaced in one rename
    // (through a link, the file the link points at), so a failed or interrupted save leaves it
    // whole. A table that cannot be read is never saved over. A failure is said once on stderr
    // and the game goes on. A replay writes nothing.
    void save(const int scores[6]);

  private:
    // The table to write given the one on disk now; added gets the entries this save adds.
    std::array<int, 5> mergedWith(const std::array<int, 5>& onDisk, const int scores[6],
                                  std::vector<int>& added) const;

    std::optional<std::array<int, 5>> readAtLoad;
    std::vector<int> alreadySaved;  // this game's entries that a save has merged already
};

constexpr const char* hiScoreFile = "HiScore.dat";

// Where the table is kept: hiScoreFile in the working folder unless start-up chose another
// path. Missing folders of the path are made at the first save; an empty path keeps no table.
// Each message about the table is said once per path set.
void setHiScorePath(const std::string& path);
const std::string& hiScorePath();

// The steps of a save, for tests that make one fail or stop between them.
namespace hiScoreSeam {

// read: of the table, at a load and again under the lock at a save.
enum class saveStep { open, write, flush, sync, close, rename, read };

// Asked before each step; false makes that step fail as a full disk or a read-only folder
// would. A test may also end the process from here to stand for a crash. Empty: no hook.
void setStepHook(std::function<bool(saveStep)> hook);
// What the hook says of a step; true without a hook.
bool stepAllowed(saveStep step);

}  // namespace hiScoreSeam
