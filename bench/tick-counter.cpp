// SPDX-License-Identifier: MIT
// Counts how often one function of a running program is entered, through a
// kernel uprobe, without changing or stopping the program.
//
// tamberlow-tick-counter <pid> <executable> <symbol> <seconds>
// prints the number of entries during the given wall-clock time.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <linux/perf_event.h>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::vector<char> ReadWhole(const char* file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The file offset of a function's first instruction, from the symbol table.
std::optional<std::uint64_t> SymbolFileOffset(const std::vector<char>& image, const std::string& symbol)
{
    if (image.size() < sizeof(Elf64_Ehdr) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0
        || image[EI_CLASS] != ELFCLASS64)
        return std::nullopt;
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_SYMTAB && sections[i].sh_type != SHT_DYNSYM)
            continue;
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(image.data() + sections[i].sh_offset);
        const char* names = image.data() + sections[sections[i].sh_link].sh_offset;
        std::size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (std::size_t s = 0; s < count; ++s) {
            if (ELF64_ST_TYPE(symbols[s].st_info) != STT_FUNC || symbols[s].st_shndx == SHN_UNDEF
                || symbol != names + symbols[s].st_name)
                continue;
            const Elf64_Shdr& text = sections[symbols[s].st_shndx];
            return symbols[s].st_value - text.sh_addr + text.sh_offset;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: " << argv[0] << " <pid> <executable> <symbol> <seconds>\n";
        return 2;
    }
    int pid = std::atoi(argv[1]);
    std::optional<std::uint64_t> offset = SymbolFileOffset(ReadWhole(argv[2]), argv[3]);
    if (!offset) {
        std::cerr << argv[3] << " is not a function of " << argv[2] << "\n";
        return 1;
    }
    unsigned type = 0;
    std::ifstream("/sys/bus/event_source/devices/uprobe/type") >> type;

    perf_event_attr attributes {};
    attributes.size = sizeof attributes;
    attributes.type = type;
    attributes.config1 = reinterpret_cast<std::uint64_t>(argv[2]);
    attributes.config2 = *offset;
    attributes.disabled = 1;
    long descriptor = syscall(SYS_perf_event_open, &attributes, pid, -1, -1, 0);
    if (descriptor < 0) {
        std::perror("perf_event_open");
        return 1;
    }
    ioctl(int(descriptor), PERF_EVENT_IOC_RESET, 0);
    ioctl(int(descriptor), PERF_EVENT_IOC_ENABLE, 0);
    std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[4])));
    ioctl(int(descriptor), PERF_EVENT_IOC_DISABLE, 0);
    std::uint64_t hits = 0;
    if (read(int(descriptor), &hits, sizeof hits) != sizeof hits) {
        std::perror("read");
        return 1;
    }
    std::cout << hits << "\n";
    return 0;
}
