// Helpers of the high-score file's tests: tables as their exact bytes, and files written and
// read whole.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scenes/hiScore.h"

namespace hiScoreTesting {

using bytes = std::vector<std::uint8_t>;
using table = std::array<int, 6>;

const table defaults = {30, 25, 20, 15, 10, 0};

inline bytes littleEndian(const std::vector<int>& entries) {
    bytes out;
    for (int v : entries) {
        const auto bits = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(static_cast<std::uint8_t>(bits >> shift));
        }
    }
    return out;
}

inline void writeFile(const std::string& path, const bytes& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()),
              static_cast<std::streamsize>(content.size()));
}

inline bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
}

// Everything in the folder but the table and its lock file: a save must leave no temporary
// behind.
inline std::vector<std::string> strayFiles(const std::string& folder) {
    std::vector<std::string> stray;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != hiScoreFile && name != std::string(hiScoreFile) + ".lock") {
            stray.push_back(name);
        }
    }
    return stray;
}

inline table loaded() {
    table scores;
    scores.fill(-999);  // the scene does not fill its table before loading
    hiScore().load(scores.data());
    return scores;
}

}  // namespace hiScoreTesting
