// Fuzz target: any bytes as a recording, checked and read as a replay reads one. Nothing may
// crash or read out of bounds; a recording that passes the check must read to its end with as
// many frames as its end mark counts, and written again from its answers give the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/journal/journalFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    journal::recordingReader reader(bytes);
    journal::recordingFacts facts;
    std::string error;
    if (!reader.check(facts, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) {
            std::abort();  // a refusal says what is wrong, on one line
        }
        return 0;
    }
    journal::recordingWriter writer;
    std::string again = writer.start(facts);
    journal::answer a;
    while (reader.next(a)) {
        writer.add(a);
    }
    again += writer.takeFrame(facts.finished);
    if (writer.frames() != facts.frames || again != bytes) {
        std::abort();
    }
    return 0;
}
