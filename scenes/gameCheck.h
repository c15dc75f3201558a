// The game scene's check of its own state, taken into the recording at least once a second of
// play: a replay that parts from its recording stops at the first check that differs.
#pragma once

#include "platform/journal/journalFormat.h"

class aim;
class item;
class que;
class target;

constexpr int stateCheckFrames = 30;  // the game checks its state when timer is a multiple

// The state of the running game: timer, score, cue, shade and fire mode as they are; the shots,
// the targets and the item as hashes of everything that decides what they do next.
journal::gameState gameStateOf(int timer, const aim& aim1, const target* const* targets,
                               int targetCount, const item& powerUp, const que& cueBox);
