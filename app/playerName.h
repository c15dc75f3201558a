// The rule for a name shown on the world board, the same one the board holds every name to.
#pragma once

#include <string>
#include <string_view>

// True when name is 1 to 20 characters of UTF-8, each printable (no control, format or
// private-use code point, no line or paragraph separator, no noncharacter such as U+FFFF), and
// not only spaces. Otherwise false, with why set to one line.
bool validPlayerName(std::string_view name, std::string& why);
