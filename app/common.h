// The program-wide state every scene shares: the scene number, the score, the frame start time,
// the pictures loaded once at start-up and the six cue colours.
#pragma once

#include <vector>

#include "platform/platform.h"

constexpr int sceneTitle = 0;
constexpr int sceneGame = 1;
constexpr int sceneScore = 2;
constexpr int sceneQuit = 3;

constexpr int screenWidth = 800;
constexpr int screenHeight = 600;

extern int sceneNo;         // the scene to run next, or sceneQuit
extern int score;           // points of the current game
extern int frameStartTime;  // TickMs() at the top of the running frame; read by syncFrame

extern int hitMarkImage;      // drawn over a target that has been hit
extern int countImages[4];    // countImages[d] is the numeral d, for d = 1, 2, 3
extern int scoreScreenImage;  // the score scene's background
extern int crowdImage;        // one figure of the score scene's crowd
extern int frameImage;        // the frame drawn over the whole screen in every scene
extern Color cueColors[6];    // the colour of each cue, index = cue number

// Loads the shared pictures and makes the cue colours. A picture that cannot be loaded leaves -1.
void loadCommonResources();
// Adds the files of the shared pictures, in the order loadCommonResources loads them.
void commonImageFiles(std::vector<const char*>& files);

// A picture stretched over the whole screen, blended by its alpha.
void drawOverScreen(int image);
// The frame picture over the whole screen, as every scene draws it once a frame.
void drawFrameImage();
