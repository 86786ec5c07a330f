#pragma once
// 128-bit identifiers with the canonical upper-case text form.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class UUID {
public:
    // A fresh random (version 4) identifier.
    UUID();
    explicit UUID(const std::array<uint8_t, 16>& bytes) : bytes_(bytes) {}

    // 36 characters, hyphens at 8, 13, 18 and 23, hexadecimal digits of either case.
    static std::optional<UUID> fromString(std::string_view text);

    std::string uuidString() const; // upper case
    const std::array<uint8_t, 16>& bytes() const { return bytes_; }

    friend bool operator==(const UUID&, const UUID&) = default;
    friend auto operator<=>(const UUID&, const UUID&) = default;

private:
    std::array<uint8_t, 16> bytes_;
};

} // namespace platform

template <> struct std::hash<platform::UUID> {
    size_t operator()(const platform::UUID& u) const noexcept {
        size_t h = 1469598103934665603ull;
        for (uint8_t b : u.bytes())
            h = (h ^ b) * 1099511628211ull;
        return h;
    }
};
