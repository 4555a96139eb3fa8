// SPDX-License-Identifier: MIT
#pragma once

#include "forms/Forms.h"

#include <QString>

#include <string_view>
#include <utility>

namespace tamberlow {

[[nodiscard]] inline QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Creates a control named as the window's definition names it.
template<class Control, class... Arguments>
[[nodiscard]] Control* Named(const forms::Control& definition, Arguments&&... arguments)
{
    auto* control = new Control(std::forward<Arguments>(arguments)...);
    control->setObjectName(Text(definition.name));
    return control;
}

// Creates a control named and captioned as the window's definition says.
template<class Control, class Parent>
[[nodiscard]] Control* Captioned(const forms::Control& definition, Parent* parent)
{
    return Named<Control>(definition, Text(definition.caption), parent);
}

} // namespace tamberlow
