// The program from start-up to the end of the scene loop, callable from main and from tests.
#pragma once

// Runs the whole program; its result is the exit status (0, or -1 when the kit cannot start).
int runGame();
// The same with a seed of the caller's choosing for rand, where runGame takes the time.
int runGame(unsigned freshSeed);
