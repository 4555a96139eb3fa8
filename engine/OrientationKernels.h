// SPDX-License-Identifier: MIT
#pragma once

namespace tamberlow {

// Which build of its loops UprightRows turns 4 x 4 squares of pixels with, for the
// tests to run each: the compiler's vectors where it has them (GCC and clang),
// else plain C++, which every compiler builds and the tests check as well.
enum class TransposeKernels { Portable, Vectors };

// The kernels UprightRows runs: the vectors wherever this build has them.
[[nodiscard]] TransposeKernels WidestTransposeKernels();

// Makes UprightRows run kernels from now on. False, changing nothing, when this
// build has none of them.
bool UseTransposeKernels(TransposeKernels kernels);

} // namespace tamberlow
