#pragma once
// A folder of a test's own, gone with it, one on another file system, and the special files tests put in
// a file's place.

#include "platform/foundation/uuid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace scratch {

// A new folder named `prefix` and a unique id in `in` (the system's temporary folder by default, which in
// a test is the tests' own, gone with them however they end: tests/test_main.cpp), removed with
// everything in it when the Folder goes.
struct Folder {
    explicit Folder(const std::string& prefix,
                    const std::filesystem::path& in = std::filesystem::temp_directory_path())
        : dir(in / (prefix + platform::UUID().uuidString())) {
        std::filesystem::create_directories(dir);
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::filesystem::path dir;
};

// Whether the mounts this process makes are its own: the tests' entry point gave the process a mount
// namespace of its own (tests/test_main.cpp, which names it in TROVALINTH_TEST_MOUNTS) and it is still in
// it. A mount made there goes with the process however it ends; one made in the machine's namespace would
// stay mounted after a killed test. Empty when they are; otherwise why not.
inline std::string whyMountsAreNotOwn() {
    const char* own = std::getenv("TROVALINTH_TEST_MOUNTS");
    if (!own || !*own) {
        const char* why = std::getenv("TROVALINTH_TEST_NO_MOUNTS");
        return std::string("the tests have no mount namespace of their own") + (why && *why ? ": " : "") +
               (why ? why : "");
    }
    char name[64] = {};
    if (::readlink("/proc/self/ns/mnt", name, sizeof name - 1) <= 0 || std::strcmp(name, own) != 0)
        return "the process is not in the tests' own mount namespace";
    return {};
}

// A new folder of the test's own on another file system than the system's temporary folder, removed with
// everything in it when it goes. Run as root (as CI runs), it is a small memory file system of its own,
// mounted, in the tests' own mount namespace alone, on a new folder in the temporary folder and taken
// away again with it; a test killed meanwhile leaves nothing mounted, and the folder goes with the tests'
// temporary folder. Otherwise it is a new folder in the tests' own folder under /dev/shm
// (TROVALINTH_TEST_MEMORY_FOLDER, which goes with the tests too; /dev/shm itself without it), where that is
// another file system. Where neither can be had, `dir` is empty and the test fails, saying why: a test that
// needs another file system never passes without one.
class OtherFileSystem {
public:
    explicit OtherFileSystem(const std::string& prefix) {
        const std::filesystem::path temporary = std::filesystem::temp_directory_path();
        std::string why;
        if (::geteuid() != 0) {
            why = "the test is not run as root, so it cannot mount a file system of its own";
        } else if (const std::string notOwn = whyMountsAreNotOwn(); !notOwn.empty()) {
            why = notOwn + ", so a file system mounted now would stay mounted if the test were killed";
        } else {
            const std::filesystem::path point = temporary / (prefix + platform::UUID().uuidString());
            std::error_code ec;
            std::filesystem::create_directories(point, ec);
            if (!ec && ::mount("none", point.c_str(), "tmpfs", 0, "size=64m") == 0) {
                dir = point;
                mounted_ = true;
                return;
            }
            why = "a memory file system could not be mounted on " + point.string() + " (" +
                  (ec ? ec.message() : std::string(std::strerror(errno))) + ")";
            std::filesystem::remove(point, ec);
        }
        const char* ownMemory = std::getenv("TROVALINTH_TEST_MEMORY_FOLDER");
        const std::filesystem::path memory = ownMemory && *ownMemory ? ownMemory : "/dev/shm";
        struct stat shm {
        }, here{};
        if (::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && ::stat(temporary.c_str(), &here) == 0 &&
            shm.st_dev != here.st_dev) {
            const std::filesystem::path folder = memory / (prefix + platform::UUID().uuidString());
            std::error_code ec;
            if (std::filesystem::create_directories(folder, ec)) {
                dir = folder;
                return;
            }
            why += ", and no folder could be made in " + memory.string() + " (" + ec.message() + ")";
        } else {
            why += ", and /dev/shm is missing or on the same file system as " + temporary.string();
        }
        ADD_FAILURE() << "No other file system for this test: " << why << ".";
    }
    ~OtherFileSystem() {
        if (dir.empty()) return;
        std::error_code ignored;
        if (mounted_) {
            ::umount2(dir.c_str(), MNT_DETACH);
            std::filesystem::remove(dir, ignored);
        } else {
            std::filesystem::remove_all(dir, ignored);
        }
    }
    OtherFileSystem(const OtherFileSystem&) = delete;
    OtherFileSystem& operator=(const OtherFileSystem&) = delete;
    // Whether it is a file system mounted for the test (not a folder under /dev/shm).
    bool mounted() const { return mounted_; }
    std::filesystem::path dir;

private:
    bool mounted_ = false;
};

// A socket's name at `at`, left there when the socket is closed.
inline bool makeSocket(const std::filesystem::path& at) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (at.native().size() >= sizeof address.sun_path) return false;
    std::copy(at.native().begin(), at.native().end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace scratch
