// A small reader for comma-separated files with a header line: values are
// looked up by column name, so extra columns and their order do not matter.
#pragma once

#include <string>
#include <vector>

struct CsvTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    int column(const std::string& name) const;  // -1 when absent
};

bool readCsv(const std::string& path, CsvTable& out, std::string& error);
