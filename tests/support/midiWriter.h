// MIDI fixtures: a file both kits take as music.
#pragma once

#include <string>

namespace testing_support {

// One track: a piano note held for `beats` half seconds.
std::string oneNoteMidi(unsigned beats = 1);
bool writeOneNoteMidi(const std::string& path, unsigned beats = 1);

}  // namespace testing_support
