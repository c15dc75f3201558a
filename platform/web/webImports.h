// The web kit's calls into its JavaScript half (webImports.js, which hands them to the page's
// kit in page/kit*.js). Strings are UTF-8 in the module's memory; colours are 0x00RRGGBB.
#pragma once

#include "platform/platform.h"

extern "C" {

// Window, input and time.
int webInit(int width, int height);
void webEnd();
void webSetCaption(const char* text);
void webSetCursorVisible(int show);
void webYieldIfDue();           // lets the page breathe when no wait did so for a while (async)
void webWaitWhileHidden();      // returns when the tab is visible again (async)
void webSleepUntil(double ms);  // returns at or after the page clock reads ms (async)
double webNowMs();
void webMousePos(int* x, int* y);
int webTakeButtons();
int webTakeKey(int code);
void webGameEnded(int status);
// The world board's answer for the round being started: -2 while the page waits for it, -1 for
// none (no board, or it cannot be reached), else the seed (0 to 2^32 - 1). Never waits.
double webRoundSeed();
// The round played for the board is recorded whole (its journal stopped): the page sends it now.
void webRoundRecorded();

// Pictures and drawing.
int webLoadImage(const char* file, int maxSide);
int webImageSize(int image, int* w, int* h);
int webReleaseImage(int image);
void webReleaseAllImages();
void webClear();
void webRect(int x, int y, int w, int h, Color color, int fill);
void webDisc(int x, int y, int r, Color color, int fill);
void webTri(int x1, int y1, int x2, int y2, int x3, int y3, Color color, int fill);
int webImageCentered(double cx, double cy, int w, int h, double angle, int image, int trans,
                     int flip);
int webImageCorners(const int* corners, int image, int trans);

// Text.
int webCreateFont(int cellHeight, int maxFonts);
int webReleaseFont(int font);
int webText(int x, int y, const char* text, Color color, int font);

// Sound effects and music.
int webLoadSound(const char* file, int buffers);
int webSoundVolume(int sound, double gain);
int webStartSound(int sound);
int webSoundPlaying(int sound);
int webHaltSound(int sound);
int webReleaseSound(int sound);
void webReleaseAllSounds();
int webStartMusic(const char* file);
int webMusicPlaying();
int webMusicFailed();
void webHaltMusic();
}
