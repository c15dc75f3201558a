// The game thread's share of a busy machine: asked for where the player's limits allow it.
#pragma once

namespace sdlkit {

// The nice value the game's thread asks for: a frame woken while other programs keep every core
// busy then gets a core at once, and the mouse read at its start reaches the screen in time.
constexpr int gameNice = -10;

// Lowers the calling thread's nice value to gameNice, or as far towards it as RLIMIT_NICE allows
// without the right to more; never raises it, and says nothing when refused. The nice value the
// thread has afterwards.
int raiseThreadPriority();

}  // namespace sdlkit
