// The rule for a name shown on the world board: one rule, which the board holds every name to
// and the game checks before it plays for the board.
#pragma once

#include <string>
#include <string_view>

// Empty when name can stand on the board: 1 to 20 characters of valid UTF-8, each printable (no
// control, format or private-use code point, no line or paragraph separator, no noncharacter
// such as U+FFFF), and not only spaces. Otherwise why not, in one line.
std::string playerNameProblem(std::string_view name);
