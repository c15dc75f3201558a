// Where a picture's larger source is kept.
#include "platform/common/largeSource.h"

namespace kit {

std::string largeSourcePath(const std::string& file) {
    const auto slash = file.find_last_of('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    return file.substr(0, name) + "large/" + file.substr(name);
}

}  // namespace kit
