// What the game reads of a board's address before it speaks to it: whether what it sends would
// cross the network unencrypted.
#pragma once

#include <string>

// The host of an http:// or https:// address, without brackets, user or port; empty when the
// address names none.
std::string hostOf(const std::string& url);

// True for a name or address of this machine: localhost, 127.x.x.x, ::1.
bool isLoopbackHost(const std::string& host);

// One line to show before anything is sent, for a plain http:// address of another machine;
// empty for https:// and for this machine.
std::string plainHttpWarning(const std::string& url);
