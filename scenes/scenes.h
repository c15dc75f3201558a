// The three scenes. Each runs its own frame loop and returns when it has set sceneNo to the next
// scene (or to quit); the scene loop calls them through a table indexed by sceneNo.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The title's music: it goes on into the game, which starts it again whenever it ends.
constexpr const char* titleMusicFile = "./sound/BGM.mp3";

// Once the start picture is hit, the longest the title waits for the world board's seed: 10 s of
// frames, a third of the time the board gives a round to begin. The round then begins unranked,
// on the seed the program started with.
constexpr int roundSeedWaitFrames = 625;
// The board's seed for the round about to begin, when it gave one: the game scene reseeds the
// generator with it before anything of the round draws a number, and clears it.
extern std::optional<std::uint32_t> roundSeedToPlay;

void titleScene();
// Adds the files of the pictures the title loads as it starts, in the order it loads them.
void titleImageFiles(std::vector<const char*>& files);
void gameScene();
void scoreScene();
