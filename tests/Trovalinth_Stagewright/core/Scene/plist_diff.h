#pragma once
// The key paths at which two property lists differ ("levels[0].obstacles[2].properties.devices[0]
// .position"): a value of another type or another value, a key on one side only, an element past the
// end of the shorter list. Reals and integers compare by number.

#include "platform/plist/plist.h"

#include <set>
#include <string>
#include <vector>

namespace scenetest {

inline void plistDiff(platform::plist::Node a, platform::plist::Node b, const std::string& path,
                      std::set<std::string>& out) {
    using platform::plist::Type;
    auto numeric = [](Type t) { return t == Type::Real || t == Type::Integer; };
    if (!a || !b || (a.type() != b.type() && !(numeric(a.type()) && numeric(b.type())))) {
        out.insert(path);
        return;
    }
    switch (a.type()) {
    case Type::Dictionary: {
        std::vector<platform::plist::Entry> entries;
        a.entries(entries);
        std::set<std::string> keys;
        for (const auto& e : entries)
            keys.insert(e.key());
        entries.clear();
        b.entries(entries);
        for (const auto& e : entries)
            keys.insert(e.key());
        for (const auto& key : keys)
            plistDiff(a.find(key.c_str()), b.find(key.c_str()), path.empty() ? key : path + "." + key, out);
        return;
    }
    case Type::Array: {
        std::vector<platform::plist::Node> left, right;
        a.elements(left);
        b.elements(right);
        for (size_t i = 0; i < std::max(left.size(), right.size()); ++i)
            plistDiff(i < left.size() ? left[i] : platform::plist::Node(),
                      i < right.size() ? right[i] : platform::plist::Node(),
                      path + "[" + std::to_string(i) + "]", out);
        return;
    }
    case Type::String:
        if (a.string() != b.string()) out.insert(path);
        return;
    case Type::Boolean:
        if (a.boolean() != b.boolean()) out.insert(path);
        return;
    case Type::Real:
    case Type::Integer:
        if (a.number() != b.number()) out.insert(path);
        return;
    default:
        return;
    }
}

// The paths at which two property-list files (their bytes) differ; {"<unreadable>"} when one is no
// property list.
inline std::set<std::string> plistDiff(const std::string& a, const std::string& b) {
    std::set<std::string> out;
    auto left = platform::plist::Document::parse(a);
    auto right = platform::plist::Document::parse(b);
    if (!left.ok() || !right.ok()) return {"<unreadable>"};
    plistDiff(left->root(), right->root(), "", out);
    return out;
}

} // namespace scenetest
