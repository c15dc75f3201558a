// How the SDL kit keeps the memory of the libraries beneath it small: the heap the music loaders
// allocate from, and the settings of the MIDI synthesizers the mixer makes.
#pragma once

namespace sdlkit {

// At start-up, before any worker thread or synthesizer exists.
void limitLibraryMemory();

}  // namespace sdlkit
