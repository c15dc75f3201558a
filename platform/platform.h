// The game kit: window, pictures, drawing, text, sound, music, input and time, as the game calls
// them. One header, three backends chosen at link time: platform/sdl (the real one),
// platform/headless (virtual clock, scripted input, call log) for the tests and zuvelo-replay,
// and platform/web (the page's canvas and Web Audio) for the browser.
//
// Handles of pictures, sounds and fonts are ints; -1 is invalid, and drawing, playing, querying
// or releasing an invalid or stale handle does nothing. Operations return 0 on success and -1 on
// failure unless their comment says otherwise; the game only looks at the results it needs.
//
// The answers that decide what happens in the game (the mouse, the buttons, the Escape key, the
// frame's end, whether a sound or the music plays, a picture's size) reach the game's own code
// only through the journal (platform/journal/journal.h), which records and replays them. The
// game's sources are built with ZUVELO_GAME_CODE defined, which leaves those operations out of
// this header: a scene that asks the kit around the journal does not compile.
#pragma once

#include <cstdint>

// A colour value made by RGBColor: 0x00RRGGBB.
using Color = std::uint32_t;

constexpr int KeyEscape = 1;  // the only key code the game asks about

constexpr int MouseLeft = 1;  // bits of QueryMouseButtons
constexpr int MouseRight = 2;
constexpr int MouseMiddle = 4;

constexpr int MaxFonts = 40;        // CreateFontToHandle fails beyond this many live fonts
constexpr int MaxImageSide = 8192;  // LoadImageFile refuses wider or taller pictures
// LoadImageFile refuses pictures of more pixels, whatever their bit depth: 64 MiB as RGBA.
constexpr long MaxImagePixels = 4096L * 4096L;

// --- Window and lifecycle -------------------------------------------------------------------

// The kit's short name, as a recording names the kit that made it: "sdl", "headless" or "web".
// Never null; callable at any time, before PlatformInit too.
const char* KitName();

// Title of the window. Takes effect at PlatformInit, or at once if the window exists.
int SetWindowCaption(const char* text);
// 1: run in a window (the only mode the game asks for); 0: desktop full screen.
int ChangeWindowMode(int windowed);
// Size of the client area and of the drawing screen; bits and refresh are accepted and ignored
// in a window. Call before PlatformInit.
int SetScreenSize(int width, int height, int bits, int refresh);
// Opens the window, renderer, sound and input. 0 when up; -1 when the window or renderer cannot
// be made (the reason goes to stderr). No sound device is not a failure: the game runs silently.
int PlatformInit();
// Tears everything down. Does not end the program. Safe to call more than once. A program that
// ends without it has the kit torn down at exit all the same.
int PlatformEnd();
// Handles pending window events and shows the last whole frame drawn. 0 normally; -1 on this and
// every later call once the window was asked to close. A frame is shown once, at the first WaitMs
// or PumpWindowMessages after its drawing; nothing is shown when nothing was drawn since.
#ifndef ZUVELO_GAME_CODE  // an answer: see the top
int PumpWindowMessages();
#endif
// The file in which the kit keeps the player's own choices (the mute of its M key), beside the
// table; NULL or "" keeps them only while the program runs. Call before PlatformInit. A kit with
// a store of its own (the page) ignores it.
int SetKitSettingsFile(const char* file);
// 0 hides the system cursor over the window, 1 shows it.
int SetCursorVisible(int show);

// --- Input ----------------------------------------------------------------------------------

// The cursor in client pixels of the 800 x 600 picture; may lie outside it. The freshest
// position: pending events are taken in first.
#ifndef ZUVELO_GAME_CODE  // an answer: see the top
int QueryMousePos(int* x, int* y);
#endif
// Bit mask of MouseLeft, MouseRight, MouseMiddle: a button counts as held when it is held or was
// pressed since the previous call, so a click shorter than a frame is never lost. Held as of the
// last time events were taken in (PumpWindowMessages, WaitMs, QueryMousePos).
#ifndef ZUVELO_GAME_CODE  // an answer: see the top
int QueryMouseButtons();
#endif
// 1 while the key is held or was pressed since the previous call for it, else 0, as of the last
// time events were taken in. While the window is in the background this waits, handling events,
// until it is active again or asked to close.
#ifndef ZUVELO_GAME_CODE  // an answer: see the top
int KeyIsDown(int code);
#endif

// --- Time -----------------------------------------------------------------------------------

// Milliseconds since the kit started, a 31-bit count (wraps after 2^31 ms).
int TickMs();
// Waits exactly ms milliseconds, never less, handling window events while more than a few
// milliseconds remain. ms <= 0 returns at once.
int WaitMs(int ms);

// --- Pictures -------------------------------------------------------------------------------

// Names picture files the game will load soon, in the order it will load them, so that the kit
// may decode them ahead, on other threads, while it starts (the SDL kit does; the others need
// not). Nothing the game sees changes: LoadImageFile still answers from each file as it is when
// called. What was decoded of a file never loaded is freed by PlatformEnd. Callable at any time,
// before PlatformInit too.
void HintImageFiles(const char* const files[], int count);
// Decodes a PNG file into a picture with alpha. -1 for a missing, unreadable, corrupt or non-PNG
// file, one wider or taller than MaxImageSide or of more than MaxImagePixels pixels, one whose
// data is too short for the size it claims, or when memory runs out. flags is ignored (the game
// passes 0). Pictures, sounds and fonts that fail to load say so once on stderr, with the file and
// why. A larger source of the picture in the folder large/ beside it (pic/large/1.png for
// pic/1.png) is loaded with it when there is one: the picture is then drawn from that source
// wherever it is shown larger than itself, so it stays sharp, and keeps its own size in every
// other respect.
int LoadImageFile(const char* file, int flags);
// Width and height in pixels (of the file itself, not of its larger source); -1 and *w, *h
// untouched for an invalid handle.
#ifndef ZUVELO_GAME_CODE  // an answer: see the top
int QueryImageSize(int image, int* w, int* h);
#endif
int ReleaseImage(int image, int flags = 0);
int ReleaseAllImages(int flags);

// --- Drawing (into the drawing screen; shown by PumpWindowMessages) ---------------------------

Color RGBColor(int r, int g, int b);
// Clears the whole drawing screen to black, and begins a frame: each frame is drawn whole from a
// ClearFrame, and what was drawn before the last present is not kept. While the window is in
// the background this waits, handling events, until it is active again or asked to close (the
// game pauses).
int ClearFrame();
// fill 1 fills x1 <= x < x2, y1 <= y < y2; fill 0 draws the outline of that box. Swapped corners
// are put in order; a box of no width or height draws nothing.
int DrawRectangle(int x1, int y1, int x2, int y2, Color color, int fill);
// Disc of radius r pixels centred on (x, y): the pixels (px, py) whose centres lie within r + 1/2
// of it, (px - x)^2 + (py - y)^2 <= r^2 + r, so that the rows at the top, bottom, left and right
// are as wide as the curve there and no lone pixel sticks out; nothing for r < 0, one pixel for
// r == 0. fill 0 keeps those outside the disc of r - 1.
int DrawDisc(int x, int y, int r, Color color, int fill);
// Triangle over three vertices given in any order.
int DrawTri(int x1, int y1, int x2, int y2, int x3, int y3, Color color, int fill);
// Picture centred on (x, y), scaled by scale, turned by angle radians clockwise on screen about
// its centre. trans 1 blends by the picture's alpha, 0 copies it opaque; flip 1 mirrors it. The
// scaled size is rounded to whole pixels w x h, placed from (x - w / 2, y - h / 2) before turning.
int DrawImageCentered(int x, int y, double scale, double angle, int image, int trans, int flip);
// Picture stretched over the quadrilateral of its corners: top-left, top-right, bottom-right,
// bottom-left.
int DrawImageFourCorners(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int image,
                         int trans);

// --- Text -----------------------------------------------------------------------------------

// A font of the default sans-serif face (face NULL) whose cell is size pixels high, light weight
// where the face has one, no smoothing. The remaining arguments are accepted as the game passes
// them (3, -1, -1, -1, 0, -1, -1). -1 on failure or when MaxFonts fonts already exist.
int CreateFontToHandle(const char* face, int size, int thick, int type, int charset, int edge,
                       int italic, int slot, int id);
int ReleaseFont(int font);
// UTF-8 text with the top-left of its box at (x, y), written horizontally. edgeColor and
// vertical are accepted as the game passes them (0, 0).
int DrawTextFont(int x, int y, const char* text, Color color, int font, Color edgeColor,
                 int vertical);
// printf-style formatting, then drawn as DrawTextFont draws.
int DrawTextFontFormat(int x, int y, Color color, int font, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// --- Sound effects --------------------------------------------------------------------------

// Decodes a WAV file into memory with `buffers` playback buffers (that many overlapping plays).
// shared is accepted as the game passes it (-1). -1 on failure.
int LoadSoundFile(const char* file, int buffers, int shared);
// Volume kept with the handle for later plays: 255 full, v attenuated by 10 * log10(v / 255) dB,
// 0 silent.
int SetSoundVolume(int volume, int sound);
// Plays from the beginning in the background on the handle's next buffer in turn. type and
// fromStart are accepted as the game passes them (1, 1).
int StartSound(int sound, int type, int fromStart);
// 1 while any of the handle's buffers sounds, else 0.
#ifndef ZUVELO_GAME_CODE  // an answer: see the top
int SoundIsPlaying(int sound);
#endif
int HaltSound(int sound);
int ReleaseSound(int sound, int flags = 0);
int ReleaseAllSounds(int flags);

// --- Music ----------------------------------------------------------------------------------

// Replaces the current music and plays the file once in the background (MIDI as MIDI, MP3 as
// streamed sound). type is accepted as the game passes it (1). -1 if it cannot be played. Never
// holds up the frame: a file not played before may load in the background and start when ready;
// if that load fails, the music ends as if it had played (MusicIsPlaying turns 0). A file that
// failed to load is refused at once, with no new load, until its size or time changes.
int StartMusicFile(const char* file, int type);
// 1 while the music sounds or is loading to start, 0 when it has ended or none was started. A
// MIDI piece ends within half a second of its last note, not after the synthesizer's tail.
#ifndef ZUVELO_GAME_CODE  // an answer: see the top
int MusicIsPlaying();
#endif
// Stops the current music. The kit may keep what it loaded, so that starting it again is instant.
int HaltMusic();
