// The five best scores kept between runs in "HiScore.dat": five signed 32-bit little-endian
// integers, best first, read into the score scene's table and written back when it ends.
#pragma once

#include <functional>
#include <string>

class hiScore {
  public:
    // scores[0..4] from the file; a place the file does not hold whole takes its default
    // (30, 25, 20, 15, 10). scores[5], the player's entry, becomes 0.
    void load(int scores[6]);
    // Writes scores[0..4]. The old file is replaced in one rename, so a failed or interrupted
    // save leaves it whole: the scores of this run are then lost, never the table.
    void save(const int scores[6]);
};

constexpr const char* hiScoreFile = "HiScore.dat";

// Where the table is kept: hiScoreFile in the working folder unless start-up chose another
// path. Missing folders of the path are made at the first save; an empty path keeps no table.
void setHiScorePath(const std::string& path);
const std::string& hiScorePath();

// The steps of a save, for tests that make one fail or stop between them.
namespace hiScoreSeam {

enum class saveStep { open, write, flush, sync, close, rename };

// Asked before each step; false makes that step fail as a full disk or a read-only folder
// would. A test may also end the process from here to stand for a crash. Empty: no hook.
void setStepHook(std::function<bool(saveStep)> hook);

}  // namespace hiScoreSeam
