// The clock, the secure random numbers and the log line of the board.
#include "board/common.h"

#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace board {

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string isoTime(std::int64_t ms) {
    // Integer division drops the milliseconds, so 1500 gives second 1 and the stamp is to the
    // whole second.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    // The reentrant form writes into a local tm, so threads stamping at once share no static
    // result; UTC matches the trailing Z.
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::uint64_t secureRandom() {
    std::uint64_t value = 0;
    auto* at = reinterpret_cast<unsigned char*>(&value);
    std::size_t got = 0;
    // Repeats until all eight bytes are filled: a short read adds what it gave, and a call cut by
    // a signal returns -1 with EINTR and adds nothing.
    while (got < sizeof value) {
        const ssize_t n = getrandom(at + got, sizeof value - got, 0);
        if (n < 0 && errno != EINTR) {
            throw std::runtime_error("the kernel gives no random numbers");
        }
        got += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    return value;
}

void logLine(const std::string& line) {
    const std::string whole = isoTime(nowMs()) + " " + line + "\n";
    std::fwrite(whole.data(), 1, whole.size(), stderr);  // one write: lines never interleave
}

std::string printable(const std::string& text, std::size_t most) {
    std::string out;
    for (const char c : text.substr(0, most)) {
        // A byte of 0x80 or above fails one test or the other, whether char is signed or not, so
        // each byte of a UTF-8 character becomes its own '?'.
        out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    }
    return out;
}

}  // namespace board
