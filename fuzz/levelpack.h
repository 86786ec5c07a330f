#pragma once
// The container that carries a level, its obstacle list and its character list in one fuzz input:
// each file as a 4-byte little-endian length and its bytes, in that order, and after them whatever
// is left (the game's moves). A length beyond the end takes what remains; a missing part is empty.
// fuzz/seed.sh packs the test fixtures this way.

#include <cstdint>
#include <string_view>

namespace levelpack {

struct Pack {
    std::string_view level;
    std::string_view obstacles;
    std::string_view characters;
    std::string_view rest;
};

inline std::string_view takePart(std::string_view& bytes) {
    if (bytes.size() < 4) {
        bytes = {};
        return {};
    }
    uint32_t length = 0;
    for (int i = 3; i >= 0; --i)
        length = (length << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
    bytes.remove_prefix(4);
    const std::string_view part = bytes.substr(0, length);
    bytes.remove_prefix(part.size());
    return part;
}

inline Pack unpack(std::string_view bytes) {
    Pack pack;
    pack.level = takePart(bytes);
    pack.obstacles = takePart(bytes);
    pack.characters = takePart(bytes);
    pack.rest = bytes;
    return pack;
}

} // namespace levelpack
