// A first look at a music file, shared by the kits: whether it can be music at all (MIDI, MP3 or
// WAV), before a decoder or synthesizer spends a thread on it. The synthesizer takes any file
// at load time and fails only when asked to play it, once on every start.
#pragma once

#include <string>

namespace kit {

// "" when the file looks like music the kits play; else why it cannot be.
std::string musicFileProblem(const std::string& path);

}  // namespace kit
