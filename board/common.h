// What every part of the board shares: the clock, the secure source of numbers, and the log.
#pragma once

#include <cstdint>
#include <string>

namespace board {

// Milliseconds since the epoch.
std::int64_t nowMs();

// "2026-12-16T17:35:00Z": the form of every time the API gives.
std::string isoTime(std::int64_t ms);

// Numbers no one can predict, from the kernel's generator (getrandom), for seeds and game ids.
std::uint64_t secureRandom();

// One line on standard error, stamped with the time; whole lines even from many threads.
void logLine(const std::string& line);

// The text with anything outside printable ASCII shown as '?', for a log line or a reason that
// quotes what a client sent.
std::string printable(const std::string& text, std::size_t most = 200);

}  // namespace board
