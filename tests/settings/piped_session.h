// A scratch directory, and runs of the real program in it on a piped script, each in a fresh
// process with a clean environment: what the save and load round trips are made of.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

class piped_session {
public:
    explicit piped_session(const std::string &tag)
        : dir_(std::filesystem::temp_directory_path() /
               ("trelvix-" + tag + "-" + std::to_string(std::random_device{}()))) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~piped_session() { std::filesystem::remove_all(dir_); }
    piped_session(const piped_session &) = delete;
    piped_session &operator=(const piped_session &) = delete;

    // Runs the script, expecting status 0; returns standard error.
    std::string run(const std::string &script) const {
        std::ofstream(dir_ / "in.tvx") << script;
        std::string cmd = "cd '" + dir_.string() + "' && env -i PATH=/usr/bin:/bin LC_ALL=C " +
                          "SOURCE_DATE_EPOCH=0 '" TRELVIX_BINARY "' <in.tvx >out.txt 2>err.txt";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << script;
        std::ifstream in(dir_ / "err.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    std::filesystem::path dir_;
};
