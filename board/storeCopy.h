// Carrying a board's games from one store to another: the move from SQLite to PostgreSQL
// (import), and the backup of a live board into a new SQLite file, which import restores.
#pragma once

#include <cstdint>
#include <string>

#include "board/store.h"

namespace board {

struct copyCount {
    std::int64_t read = 0;
    std::int64_t written = 0;  // less than read only when merging
};

// Copies every game of from, with its recording and its place in the queue, into to. Unless
// merging, to must hold no game. Throws storeError.
copyCount copyGames(boardStore& from, boardStore& to, bool merge);

// zuvelo-board --database TO import FROM: the exit status; what went wrong on standard error.
int importBoard(const std::string& to, const std::string& from, bool merge);

// zuvelo-board --database DB backup FILE: a new SQLite file holding the board as of one moment,
// whether or not it is being served. The exit status.
int backupBoard(const std::string& database, const std::string& file);

}  // namespace board
