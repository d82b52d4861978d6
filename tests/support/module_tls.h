// Whether a built Linux module asks for thread-local storage (a PT_TLS
// segment in its ELF program headers).
#pragma once

#if !defined(_WIN32)
#include <elf.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Fails (returns false with `error` set) on a file that is no 64-bit ELF.
inline bool moduleHoldsThreadLocals(const std::string& module, bool& holds, std::string& error) {
    std::ifstream in(module, std::ios::binary);
    Elf64_Ehdr header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_phentsize != sizeof(Elf64_Phdr)) {
        error = module + ": no 64-bit ELF file";
        return false;
    }
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    in.seekg(static_cast<std::streamoff>(header.e_phoff));
    if (!in.read(reinterpret_cast<char*>(segments.data()),
                 static_cast<std::streamsize>(segments.size() * sizeof(Elf64_Phdr)))) {
        error = module + ": program headers cut short";
        return false;
    }
    holds = false;
    for (const Elf64_Phdr& s : segments) holds |= s.p_type == PT_TLS;
    return true;
}
#endif
