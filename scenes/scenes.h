// The three scenes. Each runs its own frame loop and returns when it has set sceneNo to the next
// scene (or to quit); the scene loop calls them through a table indexed by sceneNo.
#pragma once

#include <vector>

// The title's music: it goes on into the game, which starts it again whenever it ends.
constexpr const char* titleMusicFile = "./sound/BGM.mp3";

void titleScene();
// Adds the files of the pictures the title loads as it starts, in the order it loads them.
void titleImageFiles(std::vector<const char*>& files);
void gameScene();
void scoreScene();
