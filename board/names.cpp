// The board's ruling on a claimed name, from rules/: first the rule the game also holds names to
// (playerName), then how the name looks (nameKey, which only the board links).
#include "board/names.h"

#include "rules/nameKey.h"
#include "rules/playerName.h"

namespace board {

judgedName judgeName(const std::string& name) {
    // The rule the game itself holds names to first, so both refuse a name in the same words.
    if (std::string problem = playerNameProblem(name); !problem.empty()) {
        return {std::move(problem), "", ""};
    }
    nameRuling ruling = ruleOnName(name);
    return {std::move(ruling.problem), std::move(ruling.shown), std::move(ruling.key)};
}

}  // namespace board
