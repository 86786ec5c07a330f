/*
 * Makes, parses and prints 16-byte identifiers. Random ones come from a per-thread 64-bit Mersenne
 * Twister, and text goes both ways through the 8-4-4-4-12 hexadecimal layout.
 */
#include "platform/foundation/uuid.h"

#include <random>

namespace platform {

namespace {
std::mt19937_64& generator() {
    // Each thread seeds its own generator once from eight random_device words, so no lock is
    // needed.
    thread_local std::mt19937_64 gen = [] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }();
    return gen;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

UUID::UUID() {
    auto& gen = generator();
    const uint64_t hi = gen(), lo = gen();
    for (int i = 0; i < 8; ++i) {
        // Both words are stored most significant byte first: hi fills bytes 0 to 7 and lo fills
        // bytes 8 to 15.
        bytes_[static_cast<size_t>(i)] = static_cast<uint8_t>(hi >> (56 - 8 * i));
        bytes_[static_cast<size_t>(8 + i)] = static_cast<uint8_t>(lo >> (56 - 8 * i));
    }
    bytes_[6] = static_cast<uint8_t>((bytes_[6] & 0x0F) | 0x40); // version 4
    bytes_[8] = static_cast<uint8_t>((bytes_[8] & 0x3F) | 0x80); // RFC 4122 variant
}

std::optional<UUID> UUID::fromString(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::array<uint8_t, 16> bytes{};
    size_t b = 0;
    // i walks the text and b walks the bytes. Skipping the four hyphens leaves 32 digits, so
    // exactly 16 bytes are written.
    for (size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int hi = hexValue(text[i]), lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[b++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return UUID(bytes);
}

std::string UUID::uuidString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < 16; ++i) {
        // A hyphen before bytes 4, 6, 8 and 10 lands at text positions 8, 13, 18 and 23, the
        // layout fromString accepts.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(digits[bytes_[i] >> 4]);
        out.push_back(digits[bytes_[i] & 0xF]);
    }
    return out;
}

} // namespace platform
