// Writes small PNG pictures for test fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A width x height picture filled with one RGBA colour. True when written.
bool writeSolidPng(const std::string& path, int width, int height, std::uint32_t rgba);
// A picture from RGBA bytes, rows top first.
bool writePng(const std::string& path, int width, int height,
              const std::vector<std::uint8_t>& rgba);

}  // namespace testing_support
