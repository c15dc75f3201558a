// Starting the window system quietly, and saying in SDL's own words why no display opened.
#pragma once

#include <string>

namespace sdlkit {

// While true, the Wayland client library's log lines are dropped: SDL tries Wayland after X11
// fails, and the library's "XDG_RUNTIME_DIR is invalid or not set" would come before the kit's
// own line that says what went wrong. Afterwards its lines go to stderr as they would have.
void quietWindowLibrary(bool quiet);

// Why no display opened, after SDL fell back to a driver that shows nothing: each display the
// environment names, tried alone, with SDL's error for it. Leaves the video subsystem shut.
std::string noDisplayReason();

}  // namespace sdlkit
