// The rule for a name shown on the world board, the same one the board holds every name to.
#pragma once

#include <string>
#include <string_view>

// True when name is 1 to 20 characters of UTF-8, each printable: no control, format,
// private-use or surrogate code point, no line or paragraph separator, nothing unassigned to a
// character (U+FFFE, U+FFFF and their kind). Otherwise false, with why set to one line.
bool validPlayerName(std::string_view name, std::string& why);
