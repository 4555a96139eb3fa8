// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

namespace tamberlow {

// Every failure of the engine is fatal: it is thrown where it is found and
// reported once, at the top of the program, which then ends.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tamberlow
