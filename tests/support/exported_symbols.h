// The names a built Linux module exports (defined dynamic symbols, as nm
// lists them), sorted; empty when nm cannot be run.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#if !defined(_WIN32)
inline std::vector<std::string> exportedSymbols(const std::string& module) {
    const std::string cmd = "nm -D --defined-only " + module;
    std::vector<std::string> symbols;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return symbols;
    char line[512];
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        std::string type = s.size() > 17 ? s.substr(17, 1) : "";
        if (type == "T" || type == "D" || type == "B" || type == "W" || type == "V" || type == "R" || type == "u")
            symbols.push_back(s.substr(19, s.find('\n') - 19));
    }
    pclose(p);
    std::sort(symbols.begin(), symbols.end());
    return symbols;
}
#endif
