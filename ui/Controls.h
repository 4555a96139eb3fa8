// SPDX-License-Identifier: MIT
#pragma once

#include <utility>

namespace tamberlow {

// Creates a control named as the window's definition names it.
template<class Control, class... Arguments>
[[nodiscard]] Control* Named(const char* name, Arguments&&... arguments)
{
    auto* control = new Control(std::forward<Arguments>(arguments)...);
    control->setObjectName(name);
    return control;
}

} // namespace tamberlow
