// Sanitizer builds of the SDL kit's tests only: keeps every dynamically loaded library mapped
// until the process ends. SDL unloads its video and sound driver libraries (EGL, mesa, dbus...)
// when it quits; memory those libraries keep for the life of the process would then be reported
// as leaks from an "<unknown module>" that no suppression can name. Kept loaded, such memory stays
// reachable, and a real leak inside them is reported under the library's own name, which
// tests/lsan.supp can suppress.
#include <dlfcn.h>

extern "C" int dlclose(void*) noexcept {
    return 0;
}
