// A PNG file's size from its header alone, for a kit that needs no pixels (checking a recording).
#pragma once

#include <string>

namespace kit {

// Reads the signature and header of a PNG file. False for a missing or non-regular file, one
// that is not a PNG, a damaged header, or a side of 0 or over maxSide; why, when given, then
// says which in a few words. The picture data is not read: a file damaged past its header passes.
bool readPngSize(const char* path, int maxSide, int& width, int& height,
                 std::string* why = nullptr);

}  // namespace kit
