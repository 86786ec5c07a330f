/*
 * Shared checks for the fuzz targets. `fail` reports a message and aborts. `sameNumber` compares
 * doubles the way a write-and-read round trip preserves them. `walk` and `expectSameTree` traverse
 * property-list trees with a vector as the stack. `sameValue` recurses through optionals, vectors
 * and record fields down to numbers and plain equality. Every check stops at the first mismatch by
 * calling `fail` instead of returning it.
 */
#pragma once
// What the fuzz targets share: walking and comparing trees, comparing records field by field, and
// failing loudly (libFuzzer keeps the input that made a target abort).

#include "platform/plist/fields.h"
#include "platform/plist/plist.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fuzzsupport {

[[noreturn]] inline void fail(const std::string& message) {
    std::fprintf(stderr, "fuzz check failed: %s\n", message.c_str());
    std::abort();
}

// Numbers equal as values written and read again: the same bits, any NaN for any NaN, and either zero
// for either zero (XML writes both as 0.0).
inline bool sameNumber(double a, double b) {
    // NaN never equals itself under ==, so a NaN on either side is settled first: sameNumber(NaN,
    // NaN) is true, sameNumber(NaN, 1) is false. For the rest, == already makes 0.0 and -0.0
    // equal.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b;
}

// Visits every value of the tree with an explicit stack.
inline size_t walk(platform::plist::Node root) {
    using namespace platform::plist;
    size_t visited = 0;
    std::vector<Node> stack{root};
    // These two buffers are reused by every elements() and entries() call in the loop, not
    // declared per node.
    std::vector<Node> elements;
    std::vector<Entry> entries;
    while (!stack.empty()) {
        const Node node = stack.back();
        stack.pop_back();
        ++visited;
        switch (node.type()) {
        case Type::Array:
            node.elements(elements);
            // Children go onto the explicit stack instead of into a recursive call, so a deeply
            // nested input cannot exhaust the call stack.
            stack.insert(stack.end(), elements.begin(), elements.end());
            break;
        case Type::Dictionary:
            node.entries(entries);
            for (const Entry& e : entries) {
                const std::string key = e.key();
                // Keys holding a NUL are skipped, because c_str() would cut them at the first NUL
                // and keyIs would then be given a shorter text.
                if (key.find('\0') == std::string::npos && !e.keyIs(key.c_str()))
                    fail("a key differs from itself");
                stack.push_back(e.value());
            }
            break;
        case Type::String:
            (void)node.string()->size();
            break;
        default:
            (void)node.number();
            break;
        }
    }
    // The count includes the root, so a lone empty array gives 1.
    return visited;
}

inline void expectSameTree(platform::plist::Node a, platform::plist::Node b) {
    using namespace platform::plist;
    std::vector<std::pair<Node, Node>> stack{{a, b}};
    std::vector<Node> ea, eb;
    std::vector<Entry> da, db;
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        if (x.type() != y.type()) fail("kinds differ");
        switch (x.type()) {
        case Type::String:
            if (*x.string() != *y.string()) fail("texts differ");
            break;
        case Type::Real:
            if (!sameNumber(*x.number(), *y.number())) fail("reals differ");
            break;
        case Type::Integer:
            // Both the signed and the unsigned reading must agree, so a value that only one
            // accessor can represent is still compared.
            if (x.integer() != y.integer() || x.unsignedInteger() != y.unsignedInteger())
                fail("integers differ");
            break;
        case Type::Boolean:
            if (*x.boolean() != *y.boolean()) fail("flags differ");
            break;
        case Type::Array:
            x.elements(ea);
            y.elements(eb);
            if (ea.size() != eb.size()) fail("array lengths differ");
            for (size_t i = 0; i < ea.size(); ++i)
                stack.emplace_back(ea[i], eb[i]);
            break;
        case Type::Dictionary:
            x.entries(da);
            y.entries(db);
            if (da.size() != db.size()) fail("dictionary sizes differ");
            for (size_t i = 0; i < da.size(); ++i) {
                // Entries are matched by position, so the same keys in another order count as
                // different.
                if (da[i].key() != db[i].key()) fail("keys differ");
                stack.emplace_back(da[i].value(), db[i].value());
            }
            break;
        default:
            break;
        }
    }
}

// Records field by field: texts byte for byte, numbers as above, absent only equal to absent.
template <class T> bool sameValue(const T& a, const T& b) {
    using namespace platform::plist;
    if constexpr (isOptional<T>) {
        if (a.has_value() != b.has_value()) return false;
        // When both are absent, !a is true and the dereference is never reached.
        return !a || sameValue(*a, *b);
    } else if constexpr (isVector<T>) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameValue(a[i], b[i])) return false;
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        return sameNumber(a, b);
    } else if constexpr (std::is_same_v<T, platform::CGPoint>) {
        return sameNumber(a.x, b.x) && sameNumber(a.y, b.y);
    } else if constexpr (std::is_same_v<T, platform::CGSize>) {
        return sameNumber(a.width, b.width) && sameNumber(a.height, b.height);
    } else if constexpr (Record<T>) {
        bool same = true;
        // After the first mismatch, && stops comparing, but forEachField still visits the
        // remaining field pairs.
        forEachField(a, b,
                     [&](const char*, const auto& x, const auto& y) { same = same && sameValue(x, y); });
        return same;
    } else {
        return a == b;
    }
}

} // namespace fuzzsupport
