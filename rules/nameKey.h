// The board's ruling on a name a player claims: whether it would show as a name at all, and the
// key that every name looking the same shares, so that one player's name cannot be copied.
#pragma once

#include <string>
#include <string_view>

struct nameRuling {
    std::string problem;  // why the name cannot stand, in one line; empty when it can
    std::string shown;    // the name as a board shows it: composed (NFC), plain spaces tidied
    std::string key;      // the same for every name that looks the same; empty with a problem
};

// The rule of rules/playerName.h, and more: a name is refused when it would show blank or as a
// stack of marks (a character that shows as nothing, a filler, a blank symbol, any space but
// plain ones, a combining mark that follows no letter, more than two marks on one letter). Plain
// spaces before, after or doubled are tidied away rather than refused, so "Ada L " is "Ada L".
// The key is the name composed compatibly and case folded (NFKC_Casefold), its spaces tidied,
// then reduced to Unicode's confusable skeleton (UTS #39): "Ada L" and "Аda L" (Cyrillic A)
// share it. Throws std::runtime_error only when ICU cannot load its own data.
nameRuling ruleOnName(std::string_view name);
