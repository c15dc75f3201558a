// A picture drawn far larger than its file (the count-down numerals at five times) may have a
// larger source beside it, in the folder large/ next to the file under the same name: the kits
// draw from it when the picture is shown larger than itself, and answer the picture's own size.
#pragma once

#include <string>

namespace kit {

// "./pic/1.png" gives "./pic/large/1.png"; "1.png" gives "large/1.png".
std::string largeSourcePath(const std::string& file);

}  // namespace kit
