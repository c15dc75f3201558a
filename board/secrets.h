// The board's secrets: a game's token and a name's key, drawn at random, shown once, and kept
// only as hashes that are compared without telling by their timing how much matched.
#pragma once

#include <string>

namespace board {

// 256 random bits as 64 hex digits: a new token or key.
std::string newSecret();

// The SHA-256 of text as 64 hex digits: what the store keeps of a secret.
std::string sha256Hex(const std::string& text);

// Whether secret hashes to storedHash, taking the same time however much of it matches. False
// for an empty storedHash (a game issued before games had tokens).
bool secretMatches(const std::string& secret, const std::string& storedHash);

}  // namespace board
