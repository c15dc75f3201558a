// The board's own page at /: the best entries as plain HTML, readable on a phone, each with a
// link that watches its game in the page served at /play/.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "board/store.h"

namespace board {

// How many entries the ranking page lists.
constexpr int rankingLength = 100;

// The text with &, <, >, " and ' written as entities: safe in an element and in a quoted
// attribute alike.
std::string htmlEscaped(std::string_view text);

// The whole page for these entries, best first.
std::string rankingPage(const std::vector<boardEntry>& entries);

}  // namespace board
