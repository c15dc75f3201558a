// Fuzz target: any bytes as "HiScore.dat", loaded as the score scene loads it. The table must
// hold the file's whole entries in order, the defaults where the file ends, and the player's 0,
// whatever the file holds; nothing may crash or read out of bounds.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scenes/hiScore.h"

// The journal names the kit in the recordings it makes; no kit is linked here.
const char* KitName() {
    return "fuzz";
}

namespace {

// A private working folder for the whole run, so the fuzzer never touches a real table. The
// loader reads "HiScore.dat" in the working folder, so each input is loaded from inside it and
// the fuzzer's own folder is taken back at once: its corpus and crash files are relative to it.
struct privateFolder {
    std::string path;
    int home = -1;

    privateFolder() {
        home = open(".", O_RDONLY | O_DIRECTORY);
        // Memory first: on disk each input costs a hundred times as long.
        for (const char* base : {"/dev/shm", "/tmp"}) {
            std::string name = std::string(base) + "/zuvelo-hiscore-fuzz-XXXXXX";
            if (mkdtemp(name.data())) {
                path = name;
                break;
            }
        }
        if (home < 0 || path.empty()) {
            std::abort();
        }
    }
    ~privateFolder() {
        std::remove((path + "/" + hiScoreFile).c_str());
        rmdir(path.c_str());
    }
    void enter() const {
        if (chdir(path.c_str()) != 0) {
            std::abort();
        }
    }
    void leave() const {
        if (fchdir(home) != 0) {
            std::abort();
        }
    }
};

int expectedEntry(const std::uint8_t* data, std::size_t size, int place) {
    const std::size_t at = static_cast<std::size_t>(place) * 4;
    if (at + 4 > size) {
        return 30 - 5 * place;
    }
    return static_cast<int>(static_cast<std::uint32_t>(data[at]) |
                            static_cast<std::uint32_t>(data[at + 1]) << 8 |
                            static_cast<std::uint32_t>(data[at + 2]) << 16 |
                            static_cast<std::uint32_t>(data[at + 3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const privateFolder folder;
    folder.enter();
    std::FILE* out = std::fopen(hiScoreFile, "wb");
    if (!out || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) {
        std::abort();
    }
    int scores[6] = {-7, -7, -7, -7, -7, -7};  // the scene does not fill its table first
    hiScore().load(scores);
    folder.leave();
    for (int place = 0; place < 5; ++place) {
        if (scores[place] != expectedEntry(data, size, place)) {
            std::abort();
        }
    }
    if (scores[5] != 0) {
        std::abort();
    }
    return 0;
}
