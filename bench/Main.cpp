// SPDX-License-Identifier: MIT
#include <QApplication>

#include <benchmark/benchmark.h>
#include <malloc.h>

int main(int argc, char** argv)
{
    // The window benchmarks need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A fixed threshold keeps every large buffer a fresh mapping, as on the
    // program's first load; glibc's sliding one would make the benchmarks that run
    // later take reused heap memory instead.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
