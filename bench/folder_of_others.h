#pragma once
// A folder of a benchmark's own in `in`, with `others` empty level files in it, gone with it: what a save
// beside many files is timed in.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include <unistd.h>

struct FolderOfOthers {
    FolderOfOthers(const std::filesystem::path& in, const std::string& prefix, int others) {
        std::random_device device;
        path = in / (prefix + std::to_string(::getpid()) + "_" + std::to_string(device()));
        std::filesystem::create_directories(path);
        for (int i = 0; i < others; ++i)
            std::ofstream(path / ("Level " + std::to_string(i) + ".plist"));
        // The files made are on the disk before the saves are timed.
        ::sync();
    }
    ~FolderOfOthers() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    FolderOfOthers(const FolderOfOthers&) = delete;
    FolderOfOthers& operator=(const FolderOfOthers&) = delete;
    std::filesystem::path path;
};
