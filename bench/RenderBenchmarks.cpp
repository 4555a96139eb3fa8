// SPDX-License-Identifier: MIT
#include "TestPictures.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tamberlow {

namespace {

    // A camera's 12 megapixels.
    constexpr int PhotoWidth = 4032;
    constexpr int PhotoHeight = 3024;

    // Runs the program with the arguments, its output thrown away, and waits for it; marks the
    // benchmark as failed unless it ends with status 0.
    bool Run(benchmark::State& state, std::vector<std::string> arguments)
    {
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        int status = -1;
        const bool ran = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0
            && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!ran)
            state.SkipWithError((arguments[0] + " failed").c_str());
        return ran;
    }

    // tamberlow-render, which the build puts beside this program.
    std::string Renderer()
    {
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        return self.substr(0, self.rfind('/') + 1) + "tamberlow-render";
    }

    // A whole run of the renderer with its default of one stamp, writing the format of the extension.
    void BM_Render(benchmark::State& state, const char* extension)
    {
        const std::filesystem::path& photo = bench::TestJpeg(PhotoWidth, PhotoHeight);
        const std::string output = (photo.parent_path() / "scene").string() + extension;
        for (auto _ : state)
            if (!Run(state, { Renderer(), photo.string(), output, "--clock", "36000" }))
                break;
    }

    // libjpeg-turbo's own command decoding the same photo, its pixels thrown away.
    void BM_Djpeg(benchmark::State& state)
    {
        const std::filesystem::path& photo = bench::TestJpeg(PhotoWidth, PhotoHeight);
        for (auto _ : state)
            if (!Run(state, { "djpeg", "-outfile", "/dev/null", photo.string() }))
                break;
    }

} // namespace

BENCHMARK_CAPTURE(BM_Render, png, ".png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Render, bmp, ".bmp")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Render, ppm, ".ppm")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Djpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace tamberlow
