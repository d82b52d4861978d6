/*
 * Turns a comma-separated file into a header and rows of trimmed cells, splitting the header and
 * the data lines the same way. Quotes have no special meaning, so a cell cannot hold a comma.
 */
#include "tools/corpus/csv.h"

#include <fstream>
#include <sstream>

namespace {
std::vector<std::string> splitLine(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    // An empty field between commas becomes an empty cell, but a trailing comma adds none: "a,,b"
    // gives three cells and "a,b," gives two.
    while (std::getline(in, cell, ',')) {
        while (!cell.empty() && (cell.back() == '\r' || cell.back() == ' ')) cell.pop_back();
        size_t start = 0;
        while (start < cell.size() && cell[start] == ' ') ++start;
        cells.push_back(cell.substr(start));
    }
    return cells;
}
}  // namespace

int CsvTable::column(const std::string& name) const {
    for (size_t i = 0; i < header.size(); ++i)
        if (header[i] == name) return static_cast<int>(i);
    return -1;
}

bool readCsv(const std::string& path, CsvTable& out, std::string& error) {
    // Clearing first means a reused table keeps no rows from an earlier file.
    out = {};
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (out.header.empty()) {
            out.header = splitLine(line);
            continue;
        }
        out.rows.push_back(splitLine(line));
    }
    if (out.header.empty()) {
        error = path + ": no header line";
        return false;
    }
    return true;
}
