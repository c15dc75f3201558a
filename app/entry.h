// The program from start-up to the end of the scene loop, callable from every main and from tests.
#pragma once

#include <functional>

// Runs the whole program; its result is the exit status (0, or -1 when the kit cannot start).
int runGame();
// The same with a seed of the caller's choosing for the game's generator, where runGame takes
// the time; afterGame, when given, is called each time a game has run out its time. With oneRound
// the program ends when the player leaves the first game's results, instead of going back to the
// title. A game for the world board sets its round seed source first
// (journal::setRoundSeedSource): the round it starts is then reseeded with the board's seed.
int runGame(unsigned freshSeed, const std::function<void()>& afterGame = nullptr,
            bool oneRound = false);
