// Names claimed by their players: the rule the game and the board share, and the key by how a
// name looks that the board alone keeps, joined into one ruling.
#pragma once

#include <string>

namespace board {

struct judgedName {
    std::string problem;     // why it cannot stand (blank, a stack of marks...); empty when it can
    std::string shown;       // the name as the board shows it, its plain spaces tidied
    std::string compareKey;  // the same for every name that looks the same
};

judgedName judgeName(const std::string& name);

}  // namespace board
