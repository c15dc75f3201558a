// What the SDL kit's sound effects and music share: whether the mixer is open, and the music's
// own start-up and tear-down inside the audio's.
#pragma once

namespace sdlkit {

extern bool audioUp;  // the mixer is open (on a real device or the silent one)

// Before audio starts: the sound library's own error lines are dropped.
void quietSoundLibrary();
void openMusic();   // after the mixer opens: decoders and the MIDI soundfont
void closeMusic();  // before it closes: halts and frees all music
// Once a frame on the main thread: starts music whose load has finished on the worker.
void pollMusic();

// Mute, by the M key: the choice as kept in the settings file (read when the kit comes up), the
// mixer's last stage that silences it, and the key's toggle, which keeps the new choice.
void loadMute();
void addMute();
void toggleMute();
bool isMuted();

}  // namespace sdlkit
