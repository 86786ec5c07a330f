#pragma once

#include <string>

namespace trovalinth {

// The library's version; the editor stamps the level files it writes with it.
class LibraryVersion {
public:
    LibraryVersion() = delete;
    static std::string currentVersion() { return "1.10.00"; }
};

} // namespace trovalinth
