#pragma once
// The property-list tree behind `Node`: fixed-size items in an arena, freed all at once.
//
// An array's elements lie side by side; a dictionary's entries lie side by side as key, value,
// key, value. A container's item points at that block; a text's item points at its bytes (UTF-8,
// followed by a NUL that is not part of the text). Nothing in the tree points back up, so a
// reader may let several containers share one block (a binary list that refers to one object
// from several places).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "platform/plist/plist.h"

namespace platform::plist::detail {

struct Item {
    Type type;
    uint16_t height; // used while reading binary: a container's levels of nesting
    uint32_t size;   // texts and data: bytes; arrays: elements; dictionaries: entries; integers:
                     // `unsignedInteger` when the bits hold a value above 2^63 - 1
    union {
        const char* bytes; // String, Data
        const Item* items; // Array, Dictionary
        int64_t integer;   // Integer (the bits of the value), Uid
        double real;       // Real, Date (seconds from 2001-01-01 00:00 UTC)
        bool flag;         // Boolean
    };

    static constexpr uint32_t unsignedInteger = 1;

    std::string_view text() const { return {bytes, size}; }
    bool isUnsigned() const { return type == Type::Integer && size == unsignedInteger; }
};
static_assert(sizeof(Item) == 16);

inline Item scalarItem(Type type) {
    Item item;
    item.type = type;
    item.height = 0;
    item.size = 0;
    item.integer = 0;
    return item;
}

inline Item integerItem(int64_t bits, bool isUnsigned) {
    Item item = scalarItem(Type::Integer);
    item.integer = bits;
    if (isUnsigned) item.size = Item::unsignedInteger;
    return item;
}

// Memory handed out in blocks and released together. Blocks start small (a value of one text is
// one small block) and double up to a ceiling.
class Arena {
public:
    Arena() = default;
    explicit Arena(size_t firstBlock) : next_(firstBlock) {}
    ~Arena() { release(); }
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // `size` bytes at the given alignment (a power of two up to 16).
    void* allocate(size_t size, size_t alignment = 16) {
        auto at = reinterpret_cast<uintptr_t>(cursor_);
        at = (at + alignment - 1) & ~uintptr_t{alignment - 1};
        if (!cursor_ || at + size > reinterpret_cast<uintptr_t>(end_)) {
            grow(size);
            at = reinterpret_cast<uintptr_t>(cursor_);
        }
        cursor_ = reinterpret_cast<char*>(at + size);
        return reinterpret_cast<void*>(at);
    }

    Item* items(size_t count) { return static_cast<Item*>(allocate(count * sizeof(Item))); }

    // A copy of the text followed by a NUL.
    const char* text(std::string_view s) {
        auto* p = static_cast<char*>(allocate(s.size() + 1, 1));
        if (!s.empty()) std::memcpy(p, s.data(), s.size());
        p[s.size()] = '\0';
        return p;
    }

    // Takes over every block of the other arena (which is left empty); allocation goes on in the
    // current block.
    void adopt(Arena& other) {
        if (!other.head_) return;
        other.tail_->next = head_;
        head_ = other.head_;
        if (!tail_) tail_ = other.tail_;
        other.head_ = other.tail_ = nullptr;
        other.cursor_ = other.end_ = nullptr;
    }

    size_t bytesHeld() const {
        size_t total = 0;
        for (Block* b = head_; b; b = b->next)
            total += b->size;
        return total;
    }

private:
    struct Block {
        Block* next;
        size_t size;
    };
    static constexpr size_t headerSize = (sizeof(Block) + 15) & ~size_t{15};
    static constexpr size_t largestStep = size_t{4} << 20;

    // A new block that holds at least `size` bytes at its start (which is 16-byte aligned).
    void grow(size_t size) {
        size_t blockSize = next_ > size ? next_ : size;
        auto* block = static_cast<Block*>(std::malloc(headerSize + blockSize));
        if (!block) throw std::bad_alloc();
        block->size = blockSize;
        // The new block goes first; the current block's remainder is abandoned.
        block->next = head_;
        head_ = block;
        if (!tail_) tail_ = block;
        cursor_ = reinterpret_cast<char*>(block) + headerSize;
        end_ = cursor_ + blockSize;
        next_ = next_ * 2 < largestStep ? next_ * 2 : largestStep;
    }

    void release() {
        Block* b = head_;
        while (b) {
            Block* next = b->next;
            std::free(b);
            b = next;
        }
        head_ = tail_ = nullptr;
        cursor_ = end_ = nullptr;
    }

    Block* head_ = nullptr;
    Block* tail_ = nullptr;
    char* cursor_ = nullptr;
    char* end_ = nullptr;
    size_t next_ = 256;
};

// A parsed document: its arena and the item at its root.
struct Storage {
    explicit Storage(size_t firstBlock) : arena(firstBlock) {}
    Arena arena;
    const Item* root = nullptr;
};

// Reaches into the public classes for the rest of this module.
struct Access {
    static const Item* item(Node node) { return static_cast<const Item*>(node.p_); }
    static const Item* key(const Entry& entry) { return static_cast<const Item*>(entry.key_); }
    static Bytes bytes(char* data, size_t size) { return Bytes(data, size); }
};

// The readers: a tree, or nothing with the reason in `error`.
Storage* readXML(std::string_view bytes, std::string& error);
// The two XML readers apart, for tests: the quick one (nothing when it gives way to Expat) and Expat.
Storage* readXMLQuickly(std::string_view bytes);
Storage* readXMLWithExpat(std::string_view bytes, std::string& error);
Storage* readBinary(std::string_view bytes, std::string& error);

// For tests: "" when the two trees hold the same values, else where they first differ (`at` names
// the first tree's place, items of containers numbered below it).
inline std::string treeDifference(const Item& a, const Item& b, const std::string& at = "root") {
    if (a.type != b.type) return at + ": the types differ";
    switch (a.type) {
    case Type::String:
    case Type::Data:
        if (a.text() == b.text()) return "";
        return at + ": \"" + std::string(a.text()) + "\" against \"" + std::string(b.text()) + "\"";
    case Type::Array:
    case Type::Dictionary: {
        if (a.size != b.size) return at + ": the sizes differ";
        const size_t n = a.type == Type::Dictionary ? 2 * size_t{a.size} : a.size;
        for (size_t i = 0; i < n; ++i)
            if (std::string d = treeDifference(a.items[i], b.items[i], at + "/" + std::to_string(i));
                !d.empty())
                return d;
        return "";
    }
    case Type::Integer:
        return a.integer == b.integer && a.size == b.size ? "" : at + ": the integers differ";
    case Type::Real:
    case Type::Date:
        return std::memcmp(&a.real, &b.real, sizeof(double)) == 0 ? "" : at + ": the numbers differ";
    case Type::Boolean:
        return a.flag == b.flag ? "" : at + ": the booleans differ";
    default:
        return "";
    }
}

} // namespace platform::plist::detail
