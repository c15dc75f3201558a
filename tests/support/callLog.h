// Reading the headless kit's call log in tests: the calls of one name, in the order made.
#pragma once

#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace testing_support {

inline std::vector<headless::call> callsNamed(const std::vector<headless::call>& calls,
                                              const std::string& name) {
    std::vector<headless::call> found;
    for (const headless::call& c : calls) {
        if (c.name == name) {
            found.push_back(c);
        }
    }
    return found;
}

// The calls of one name made so far in the running frame.
inline std::vector<headless::call> callsNow(const std::string& name) {
    return callsNamed(headless::currentFrameCalls(), name);
}

}  // namespace testing_support
