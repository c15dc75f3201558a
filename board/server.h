// Serving the board: the HTTP server with its timeouts and log, the checking workers, and a
// clean stop on SIGINT or SIGTERM.
#pragma once

#include "board/boardOptions.h"
#include "board/checker.h"
#include "board/store.h"

namespace board {

// Serves until a stop signal; the program's exit status.
int serve(boardStore& store, const boardOptions& options, const checkLimits& limits);

}  // namespace board
