/*
 * Builds libplist trees from our plist values, reads and writes them with the library, and
 * compares them with ours. Generator makes random documents by driving a builder. ValueBuilder
 * turns those calls into one of our Values, which build or tree then mirrors in libplist. parse,
 * xml and binary go through the library's reader and writers, and difference walks our tree and
 * the library's side by side. Every library call here runs with a platform::CLocaleGuard in scope,
 * and Tree owns each library tree through the Free deleter.
 */
#pragma once
// The reference property-list library (libplist) next to our reader and writer: building its tree
// from one of ours, its own XML text of a tree, and comparing its trees with ours. Tests only; the
// product does not use the library.

#include "platform/foundation/numbertext.h"
#include "platform/plist/plist.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace plistreference {

using platform::plist::Entry;
using platform::plist::Node;
using platform::plist::Type;

// Deleter for Tree: frees the whole library tree with the same guard as every other call in this
// file, so an empty Tree and a built one are both released here.
struct Free {
    void operator()(void* p) const {
        platform::CLocaleGuard c;
        plist_free(static_cast<plist_t>(p));
    }
};
using Tree = std::unique_ptr<void, Free>;

// The 64 bits of an integer, signed or unsigned (as the library keeps them).
inline uint64_t integerBits(Node node) {
    // A signed value gives its two's-complement bits, so -1 becomes 0xFFFFFFFFFFFFFFFF. Otherwise
    // the node must hold an unsigned integer, because that optional is dereferenced unchecked.
    if (auto v = node.integer()) return static_cast<uint64_t>(*v);
    return *node.unsignedInteger();
}

// The library's tree of the same values (texts up to their first NUL, which it cannot hold).
inline plist_t build(Node node) {
    platform::CLocaleGuard c;
    switch (node.type()) {
    case Type::String:
        // Copied into a std::string so that c_str() is NUL-terminated; the library reads up to the
        // first NUL, so "a\0b" arrives as "a".
        return plist_new_string(std::string(*node.string()).c_str());
    case Type::Real:
        return plist_new_real(*node.number());
    case Type::Integer:
        // Every integer, signed or not, goes in as the library's unsigned kind with the same 64
        // bits; difference expects PLIST_UINT for this reason.
        return plist_new_uint(integerBits(node));
    case Type::Boolean:
        return plist_new_bool(*node.boolean() ? 1 : 0);
    case Type::Array: {
        plist_t array = plist_new_array();
        std::vector<Node> items;
        node.elements(items);
        // Children are built recursively here, unlike difference, which keeps its own stack.
        for (Node item : items)
            plist_array_append_item(array, build(item));
        return array;
    }
    case Type::Dictionary: {
        plist_t dict = plist_new_dict();
        std::vector<Entry> entries;
        node.entries(entries);
        for (const Entry& entry : entries)
            plist_dict_set_item(dict, entry.key().c_str(), build(entry.value()));
        return dict;
    }
    // Date, Data, Uid and Invalid nodes give no library node at all.
    default:
        return nullptr;
    }
}

inline Tree tree(Node node) {
    return Tree(build(node));
}

inline Tree parse(std::string_view bytes) {
    platform::CLocaleGuard c;
    plist_t root = nullptr;
    // root starts null, so the Tree is empty when the library sets nothing; the call's result is
    // not checked.
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    return Tree(root);
}

inline std::string xml(const Tree& tree) {
    platform::CLocaleGuard c;
    char* text = nullptr;
    uint32_t length = 0;
    plist_to_xml(static_cast<plist_t>(tree.get()), &text, &length);
    // Built from the returned length rather than up to a NUL; a null text gives "".
    std::string out(text ? text : "", text ? length : 0);
    plist_to_xml_free(text);
    return out;
}

inline std::string binary(const Tree& tree) {
    platform::CLocaleGuard c;
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(static_cast<plist_t>(tree.get()), &bytes, &length);
    // Binary output can hold NUL bytes, so the explicit length is what keeps it whole.
    std::string out(bytes ? bytes : "", bytes ? length : 0);
    plist_to_bin_free(bytes);
    return out;
}

// Where our tree and the library's differ ("" when they hold the same values): kinds, texts and
// keys byte for byte, numbers bit for bit (any NaN equals any NaN), entries in order. Walked with a
// stack, so documents at the nesting limit compare too.
inline std::string difference(Node ours, const Tree& reference) {
    platform::CLocaleGuard c;
    struct Pair {
        Node ours;
        plist_t theirs;
        std::string path;
    };
    // Seeded with the two roots. Paths grow from "root" as children are pushed, for example
    // root[2].name[0].
    std::vector<Pair> stack{{ours, static_cast<plist_t>(reference.get()), "root"}};
    while (!stack.empty()) {
        // Moved out before pop_back destroys the element; later push_backs may reallocate the
        // vector, so nothing below refers into it.
        Pair pair = std::move(stack.back());
        stack.pop_back();
        const Node node = pair.ours;
        const plist_t theirs = pair.theirs;
        const std::string& at = pair.path;
        // A null library node appears where build had nothing to make, for example under a date.
        if (!theirs) return at + ": the library has no value";
        const plist_type type = plist_get_node_type(theirs);
        switch (node.type()) {
        case Type::String: {
            if (type != PLIST_STRING) return at + ": a string where the library has another kind";
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(theirs, &length);
            if (*node.string() != std::string_view(text, length))
                return at + ": \"" + std::string(*node.string()) + "\" and \"" + std::string(text, length) +
                       "\"";
            break;
        }
        case Type::Real: {
            if (type != PLIST_REAL) return at + ": a real where the library has another kind";
            double v = 0;
            plist_get_real_val(theirs, &v);
            const double mine = *node.number();
            // Any two NaNs match; otherwise the bytes must be equal, so 0.0 and -0.0 differ by
            // their sign bit.
            if (!(std::isnan(v) && std::isnan(mine)) && std::memcmp(&v, &mine, sizeof v) != 0)
                return at + ": " + std::to_string(mine) + " and " + std::to_string(v);
            break;
        }
        case Type::Integer: {
            if (type != PLIST_UINT) return at + ": an integer where the library has another kind";
            uint64_t v = 0;
            plist_get_uint_val(theirs, &v);
            if (integerBits(node) != v)
                return at + ": " + std::to_string(integerBits(node)) + " and " + std::to_string(v);
            break;
        }
        case Type::Boolean: {
            if (type != PLIST_BOOLEAN) return at + ": a boolean where the library has another kind";
            uint8_t v = 0;
            plist_get_bool_val(theirs, &v);
            if (*node.boolean() != (v != 0)) return at + ": different flags";
            break;
        }
        case Type::Date: {
            if (type != PLIST_DATE) return at + ": a date where the library has another kind";
            int32_t seconds = 0, microseconds = 0;
            plist_get_date_val(theirs, &seconds, &microseconds);
            // The library's seconds and microseconds are joined into one double, for example 10
            // and 500000 give 10.5.
            if (*node.date() != seconds + microseconds / 1e6)
                return at + ": dates " + std::to_string(*node.date()) + " and " + std::to_string(seconds);
            break;
        }
        case Type::Data: {
            if (type != PLIST_DATA) return at + ": data where the library has another kind";
            char* bytes = nullptr;
            uint64_t length = 0;
            plist_get_data_val(theirs, &bytes, &length);
            // A null data pointer counts as empty. The buffer is compared first and freed
            // afterwards.
            const bool same = *node.data() == std::string_view(bytes ? bytes : "", length);
            std::free(bytes);
            if (!same) return at + ": different data";
            break;
        }
        case Type::Uid: {
            if (type != PLIST_UID) return at + ": a UID where the library has another kind";
            // Only the kind is checked for UIDs.
            break;
        }
        case Type::Array: {
            if (type != PLIST_ARRAY) return at + ": an array where the library has another kind";
            std::vector<Node> items;
            node.elements(items);
            if (items.size() != plist_array_get_size(theirs))
                return at + ": " + std::to_string(items.size()) + " elements and " +
                       std::to_string(plist_array_get_size(theirs));
            // Children are pushed in order and popped in reverse, so the last element is examined
            // first and the reported difference need not be the earliest one.
            for (size_t i = 0; i < items.size(); ++i)
                stack.push_back({items[i], plist_array_get_item(theirs, static_cast<uint32_t>(i)),
                                 at + "[" + std::to_string(i) + "]"});
            break;
        }
        case Type::Dictionary: {
            if (type != PLIST_DICT) return at + ": a dictionary where the library has another kind";
            std::vector<Entry> entries;
            node.entries(entries);
            if (entries.size() != plist_dict_get_size(theirs))
                return at + ": " + std::to_string(entries.size()) + " entries and " +
                       std::to_string(plist_dict_get_size(theirs));
            plist_dict_iter it = nullptr;
            // The iterator follows the library's own entry order, and it is matched against our
            // entries one by one, so the same keys in another order count as a difference. The
            // iterator is freed on both the mismatch path and the normal one.
            plist_dict_new_iter(theirs, &it);
            for (const Entry& entry : entries) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(theirs, it, &key, &value);
                const std::string theirKey = key ? key : "";
                std::free(key);
                if (entry.key() != theirKey) {
                    std::free(it);
                    return at + ": keys \"" + entry.key() + "\" and \"" + theirKey + "\"";
                }
                // The child path uses the key both sides agree on.
                stack.push_back({entry.value(), value, at + "." + theirKey});
            }
            std::free(it);
            break;
        }
        case Type::Invalid:
            return at + ": no value on our side";
        }
    }
    return "";
}

// Builds one of our values through the generator's calls.
class ValueBuilder {
public:
    void string(const std::string& s) { add(platform::plist::Value::string(s)); }
    void real(double d) { add(platform::plist::Value::real(d)); }
    void integer(int64_t i) { add(platform::plist::Value::integer(i)); }
    void boolean(bool b) { add(platform::plist::Value::boolean(b)); }
    // The key pending for this container is moved into its Open record, so keys given inside it
    // cannot overwrite it.
    void beginArray() { open_.push_back({platform::plist::Value::array(), std::move(key_)}); }
    void beginDictionary() { open_.push_back({platform::plist::Value::dictionary(), std::move(key_)}); }
    void endArray() { close(); }
    void endDictionary() { close(); }
    void key(const std::string& k) { key_ = k; }
    // Call only after every begin has been matched by its end; the root is moved out.
    platform::plist::Value take() { return std::move(root_); }

private:
    struct Open {
        platform::plist::Value value;
        std::string key; // its key in the enclosing dictionary
    };
    // With nothing open, the value becomes the root. Inside a dictionary it goes under the last
    // key given, and inside an array it is appended.
    void add(platform::plist::Value&& v) {
        if (open_.empty())
            root_ = std::move(v);
        else if (open_.back().value.node().type() == Type::Dictionary)
            open_.back().value.set(key_.c_str(), std::move(v));
        else
            open_.back().value.append(std::move(v));
    }
    // Restores the key the finished container was opened under and adds it to its parent. For
    // example, key("a"), beginArray, key("b") inside a nested dictionary, then endArray sets the
    // array under "a", not "b".
    void close() {
        Open done = std::move(open_.back());
        open_.pop_back();
        key_ = std::move(done.key);
        add(std::move(done.value));
    }
    std::vector<Open> open_;
    std::string key_;
    platform::plist::Value root_;
};

// Random documents: every kind the writer takes, texts with markup characters, tabs, line feeds
// and characters beyond ASCII, numbers at their limits, empty containers and nesting of the given
// depth along one branch.
class Generator {
public:
    // The same seed gives the same sequence of documents.
    explicit Generator(uint64_t seed) : random_(seed) {}

    std::string text() {
        static const char* const pieces[] = {"a",
                                             "Z",
                                             " ",
                                             "<",
                                             ">",
                                             "&",
                                             "&amp;",
                                             "\t",
                                             "\n",
                                             "\"",
                                             "'",
                                             "]]>",
                                             "\xC3\xA9",
                                             "\xE4\xB8\xAD",
                                             "\xF0\x9F\x98\x80",
                                             "\xEF\xBF\xBD",
                                             "0",
                                             "-",
                                             ".",
                                             "\x7F"};
        std::string out;
        // From 0 to 7 pieces, so the empty text occurs too.
        const size_t length = random_() % 8;
        for (size_t i = 0; i < length; ++i)
            out += pieces[random_() % std::size(pieces)];
        return out;
    }

    double real() {
        static const double special[] = {0.0,
                                         -0.0,
                                         1.0,
                                         -42.0,
                                         0.1,
                                         622.1,
                                         1e16,
                                         1e17,
                                         -1e-5,
                                         5e-324,
                                         1.7976931348623157e308,
                                         9007199254740993.0,
                                         std::nan(""),
                                         INFINITY,
                                         -INFINITY};
        // Four equally likely sources. The first is a listed special value. The second is an
        // integer from -1000000 to 1000000. The third is 0 to 999.999 scaled by 2^-100 to 2^99.
        // The fourth is any 64-bit pattern, which can be a NaN, an infinity or a subnormal.
        switch (random_() % 4) {
        case 0:
            return special[random_() % std::size(special)];
        case 1:
            return static_cast<double>(static_cast<int64_t>(random_() % 2000001) - 1000000);
        case 2:
            return std::ldexp(static_cast<double>(random_() % 1000000) / 1000.0,
                              static_cast<int>(random_() % 200) - 100);
        default: {
            uint64_t bits = random_();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        }
    }

    int64_t integer() {
        static const int64_t special[] = {0, -1, 1, INT64_MIN, INT64_MAX, INT64_MIN + 1, 255, 256, -129};
        // Half the time a listed edge value is returned. The rest are random bits shifted right by
        // 0 to 63 places, which keeps the sign and spreads the magnitudes; a shift of 63 leaves
        // only 0 or -1.
        if (random_() % 2) return special[random_() % std::size(special)];
        return static_cast<int64_t>(random_()) >> (random_() % 64);
    }

    // A tree built through the calls of `Builder` (an object with string/real/integer/boolean,
    // beginArray/endArray, beginDictionary/endDictionary and key).
    template <class Builder> void document(Builder& out, int deepest) { value(out, 0, deepest); }

private:
    template <class Builder> void value(Builder& out, int depth, int deepest) {
        // Below the deepest level there are seven kinds: arrays take two of them and dictionaries
        // one. At the deepest level only the four scalar kinds remain, so nesting stops there.
        const unsigned kind =
            depth < deepest ? static_cast<unsigned>(random_() % 7) : static_cast<unsigned>(random_() % 4);
        switch (kind) {
        case 0:
            out.string(text());
            break;
        case 1:
            out.real(real());
            break;
        case 2:
            out.integer(integer());
            break;
        case 3:
            out.boolean(random_() % 2 == 0);
            break;
        case 4:
        case 5: {
            out.beginArray();
            const size_t n = random_() % 4;
            for (size_t i = 0; i < n; ++i)
                value(out, depth + 1, i == 0 ? deepest : std::min(deepest, depth + 3));
            out.endArray();
            break;
        }
        default: {
            out.beginDictionary();
            const size_t n = random_() % 4;
            for (size_t i = 0; i < n; ++i) {
                // Appending the index keeps keys distinct even when text() repeats, for example
                // two empty texts give "0" and "1".
                out.key(text() + std::to_string(i)); // distinct keys
                value(out, depth + 1, i == 0 ? deepest : std::min(deepest, depth + 3));
            }
            out.endDictionary();
            break;
        }
        }
    }

    // Shared by every draw, so the order of the calls fixes the document a seed produces.
    std::mt19937_64 random_;
};

} // namespace plistreference
