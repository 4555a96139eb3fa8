// SPDX-License-Identifier: MIT
// make-icon FILE: writes the program's icon as a PNG file, for the desktop entry.

#include "ui/ProgramIcon.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-icon FILE\n");
        return 2;
    }
    if (!tamberlow::ProgramIcon().save(argv[1], "PNG")) {
        std::fprintf(stderr, "make-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
