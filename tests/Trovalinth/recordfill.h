#pragma once
// Test helpers: a record with every field set to a distinct value, and the paths of the fields of a
// record that are absent or empty.

#include "platform/plist/fields.h"

#include <string>
#include <vector>

namespace recordtest {

using platform::plist::forEachField;
using platform::plist::isOptional;
using platform::plist::isVector;
using platform::plist::Record;

// Every optional present, every list with `listLength` entries, texts "<key>-<n>", numbers n + 0.1,
// integers n, flags alternating and identifiers numbered.
struct Filler {
    int n = 0;
    size_t listLength = 1;

    template <class T> void fill(T& v, const char* key) {
        ++n;
        if constexpr (isOptional<T>) {
            v.emplace();
            fill(*v, key);
        } else if constexpr (isVector<T>) {
            v.resize(listLength);
            for (auto& item : v)
                fill(item, key);
        } else if constexpr (std::is_same_v<T, std::string>) {
            v = std::string(key) + "-" + std::to_string(n);
        } else if constexpr (std::is_same_v<T, double>) {
            v = n + 0.1;
        } else if constexpr (std::is_same_v<T, int64_t>) {
            v = n;
        } else if constexpr (std::is_same_v<T, bool>) {
            v = n % 2 == 1;
        } else if constexpr (std::is_same_v<T, platform::UUID>) {
            std::array<uint8_t, 16> bytes{};
            bytes[14] = static_cast<uint8_t>(n >> 8);
            bytes[15] = static_cast<uint8_t>(n);
            bytes[6] = 0x40;
            bytes[8] = 0x80;
            v = platform::UUID(bytes);
        } else {
            static_assert(Record<T>);
            forEachField(v, [&](const char* k, auto& f) { fill(f, k); });
        }
    }
};

// Paths of optional fields that are absent and of lists that are empty.
struct Gaps {
    std::vector<std::string> paths;

    template <class T> void walk(const T& v, const std::string& path) {
        if constexpr (isOptional<T>) {
            if (!v)
                paths.push_back(path);
            else
                walk(*v, path);
        } else if constexpr (isVector<T>) {
            if (v.empty()) paths.push_back(path + "[]");
            for (size_t i = 0; i < v.size(); ++i)
                walk(v[i], path + "[" + std::to_string(i) + "]");
        } else if constexpr (Record<T>) {
            forEachField(v,
                         [&](const char* k, const auto& f) { walk(f, path.empty() ? k : path + "." + k); });
        }
    }
};

} // namespace recordtest
