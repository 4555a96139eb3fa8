// SPDX-License-Identifier: MIT
#pragma once

namespace tamberlow {

// Which build of its loops BitBlt runs, for the tests and the benchmarks to
// choose: the program itself takes the widest the processor has, once at
// start-up. The tests run each in turn, since the machines they run on all have
// AVX2; the benchmarks time the portable loops beside the widest. In WebAssembly
// the vectors are Simd128, there whenever the module was built with them.
enum class BlitKernels { Portable, Avx2, Simd128 };

// The kernels the program runs: the widest this processor, or this build of the
// WebAssembly module, has.
[[nodiscard]] BlitKernels WidestBlitKernels();

// Makes BitBlt run kernels from now on. False, changing nothing, when this
// processor cannot run them.
bool UseBlitKernels(BlitKernels kernels);

} // namespace tamberlow
