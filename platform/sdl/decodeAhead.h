// Pictures decoded ahead: the files the game names before it loads them are decoded on worker
// threads while the kit starts, and LoadImageFile takes each decode when it comes to that file.
#pragma once

#include <optional>
#include <string>

#include "platform/sdl/pictureDecode.h"

namespace sdlkit {

// Queues the files, in order, for the workers (started as needed); a file already queued or
// decoded is not queued again.
void decodeAhead(const char* const files[], int count);
// The decode of a queued file, waited for when a worker is at it and done here when none has
// started it; no value when the file was not queued (or was taken already).
std::optional<decodedFiles> takeDecodedAhead(const std::string& file);
// Drops every decode not taken, waiting for those in progress, and ends the workers.
void dropDecodesAhead();

}  // namespace sdlkit
