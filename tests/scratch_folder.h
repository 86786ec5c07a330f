#pragma once
// A folder of a test's own, gone with it, and the special files tests put in a file's place.

#include "platform/foundation/uuid.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace scratch {

// A new folder named `prefix` and a unique id in `in` (the system's temporary folder by default),
// removed with everything in it when the Folder goes.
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
