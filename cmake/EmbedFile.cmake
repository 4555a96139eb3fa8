# SPDX-License-Identifier: MIT
# Writes INPUT's bytes as a C++ array, behind NAMESPACE::SYMBOL().
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(([^,]*,){16})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}
    "#include <cstdint>\n#include <span>\n\nnamespace ${NAMESPACE} {\n\n"
    "static const std::uint8_t data[] = {\n${bytes}\n};\n\n"
    "std::span<const std::uint8_t> ${SYMBOL}() { return data; }\n\n}\n")
