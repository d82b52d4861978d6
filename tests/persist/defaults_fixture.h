// A temporary data folder for each test: no test touches the machine's own defaults.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "persist/defaults_location.h"
#include "support/fake_host.h"

namespace fs = std::filesystem;


class DefaultsFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        do {
            folder = fs::temp_directory_path() / ("tamborix-defaults-" + std::to_string(random()));
        } while (!fs::create_directory(folder));
        previous = dataFolderInUse();
        useDataFolder(folder);
        file = folder / "Corvinthal" / "Tamborix" / "TamborixFree.dat";
    }
    void TearDown() override {
        useDataFolder(previous);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    void writeFile(const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string readFile() const {
        std::ifstream in(file);  // text mode: Windows line ends read as \n
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the startup check: 1002 samples of silence.
    static void startUp(FakeHost& host, AGain& fx) { host.process(fx, nullptr, nullptr, 1002); }

    fs::path folder, previous, file;
};


inline float program(AGain& fx, int p, ProgramField f) { return fx.programsArray()[p].value[f]; }
