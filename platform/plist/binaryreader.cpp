// Reading binary property lists ("bplist00"): a header, the objects, a table of their offsets and a
// trailer that says where the table is, how wide its entries and the objects' references are, how
// many objects there are and which one is the root.
//
// Every offset, count and reference is checked against the file before it is used. The objects
// reachable from the root are read depth first with an explicit stack; each is read once, into the
// first place that refers to it, and copied from there to every other place (a container's copies
// share its block). Objects are known by their offset: several object numbers with one offset are
// one object. The memory the tree takes is counted as it is built (objects at different offsets
// may overlap, so it is not bounded by the file's size alone); the nesting depth and the size of
// the tree with every reference expanded (as readers of the format build it) are counted and
// bounded too. A container that refers back to one of the containers holding it is refused.

#include "platform/plist/text.h"
#include "platform/plist/tree.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace platform::plist::detail {

namespace {

constexpr size_t headerSize = 8;
constexpr size_t trailerSize = 32;

uint64_t bigEndian(const unsigned char* p, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

class Reader {
public:
    Reader(std::string_view bytes, std::string& error)
        : data_(reinterpret_cast<const unsigned char*>(bytes.data())), size_(bytes.size()), error_(error),
          limit_(maximumItemsPerByte * std::max<size_t>(bytes.size(), 1)),
          memoryLimit_(limit_ * sizeof(Item)) {}

    Storage* read() {
        if (size_ < headerSize + 1 + trailerSize) return fail("the file is too short");
        if (std::memcmp(data_, "bplist00", headerSize) != 0) return fail("an unknown binary format version");
        const unsigned char* trailer = data_ + size_ - trailerSize;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        const uint64_t objects = bigEndian(trailer + 8, 8);
        const uint64_t top = bigEndian(trailer + 16, 8);
        const uint64_t table = bigEndian(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
            return fail("a damaged trailer");
        // The table lies between the objects and the trailer; there is at least one object.
        const size_t tableEnd = size_ - trailerSize;
        if (objects == 0 || top >= objects || table < headerSize + 1 || table > tableEnd ||
            (tableEnd - table) / offsetSize_ < objects)
            return fail("a damaged trailer");
        objectCount_ = static_cast<size_t>(objects);
        table_ = data_ + table;
        objectsEnd_ = static_cast<size_t>(table);

        storage_ = std::make_unique<Storage>(std::clamp<size_t>(size_ * 2, 4096, size_t{4} << 20));
        numberByOffset();
        placed_.assign(objectCount_, 0);
        Item* root = storage_->arena.items(1);
        if (!walk(object_[top], root)) return nullptr;
        storage_->root = root;
        return storage_.release();
    }

private:
    // Where each object was first placed in the tree (its item is copied from there to every other
    // place that refers to it), and whether it is still open: a container is open until everything
    // it refers to is read. A container's block has one item in front of it holding the size of its
    // tree with every reference expanded.
    static constexpr uintptr_t openMark = 1;
    // A container being read: the next of its references to follow.
    struct Pending {
        size_t index;
        Item* item;     // where it is placed
        size_t refs;    // offset of its first reference
        uint64_t count; // references: elements, or keys and then values
        uint64_t next;
    };

    std::nullptr_t fail(const std::string& message) {
        if (error_.empty()) error_ = message;
        return nullptr;
    }
    bool refuse(const std::string& message) {
        fail(message);
        return false;
    }

    size_t offsetOf(size_t index) const {
        return static_cast<size_t>(bigEndian(table_ + index * offsetSize_, offsetSize_));
    }

    // Each object number stands for the first number with its offset.
    void numberByOffset() {
        // Object numbers fit in 32 bits (the file is smaller than 4 GB).
        object_.resize(objectCount_);
        std::iota(object_.begin(), object_.end(), uint32_t{0});
        // Writers list the objects in the order they lie in: then each number has an offset of its own.
        bool ascending = true;
        for (size_t i = 1; i < objectCount_ && ascending; ++i)
            ascending = offsetOf(i - 1) < offsetOf(i);
        if (ascending) return;
        std::vector<uint32_t> order(object_);
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return offsetOf(a) < offsetOf(b); });
        for (size_t i = 1; i < objectCount_; ++i)
            if (offsetOf(order[i]) == offsetOf(order[i - 1])) object_[order[i]] = object_[order[i - 1]];
    }

    // Counts memory the tree takes before it is taken: past the limit the file is refused.
    bool charge(size_t bytes) {
        built_ += bytes;
        return built_ <= memoryLimit_ || refuse("more values than the property list's size allows");
    }

    // The count in the marker's low four bits, or in the integer object after it.
    bool readCount(size_t& at, unsigned marker, uint64_t& count) {
        count = marker & 0xF;
        if (count != 0xF) return true;
        if (at >= objectsEnd_ || (data_[at] >> 4) != 0x1) return false;
        const size_t width = size_t{1} << (data_[at] & 0xF);
        if (width > 8 || objectsEnd_ - at - 1 < width) return false;
        count = bigEndian(data_ + at + 1, width);
        at += 1 + width;
        return true;
    }

    // Reads the object into its place: a scalar whole; a container's kind, size and block, which is
    // filled as its references are followed. False on failure.
    bool readObject(size_t index, Item& item, Pending& container, bool& isContainer) {
        isContainer = false;
        const size_t offset = offsetOf(index);
        if (offset < headerSize || offset >= objectsEnd_) return refuse("an object outside the file");
        const unsigned marker = data_[offset];
        size_t at = offset + 1;
        const size_t room = objectsEnd_ - at;
        item = scalarItem(Type::Invalid);
        switch (marker >> 4) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09) {
                item.type = Type::Boolean;
                item.flag = marker == 0x09;
                return true;
            }
            return refuse("an object of an unknown kind");
        case 0x1: {
            const size_t width = size_t{1} << (marker & 0xF);
            if (width > 16 || room < width) return refuse("an integer outside the file");
            if (width <= 8) {
                // Narrower ones are unsigned, 8 bytes signed.
                item = integerItem(static_cast<int64_t>(bigEndian(data_ + at, width)), false);
                return true;
            }
            // 128 bits: in range when the high half is zero (an unsigned value) or only extends the
            // sign of a negative low half.
            const uint64_t high = bigEndian(data_ + at, 8);
            const uint64_t low = bigEndian(data_ + at + 8, 8);
            const bool negative = (low >> 63) != 0;
            if (high != 0 && !(negative && high == ~uint64_t{0})) return refuse("integer out of range");
            item = integerItem(static_cast<int64_t>(low), high == 0 && negative);
            return true;
        }
        case 0x2: {
            const size_t width = size_t{1} << (marker & 0xF);
            if ((width != 4 && width != 8) || room < width) return refuse("a misformatted real");
            item.type = Type::Real;
            item.real = readDouble(data_ + at, width);
            return true;
        }
        case 0x3:
            if (marker != 0x33 || room < 8) return refuse("a misformatted date");
            item.type = Type::Date;
            item.real = readDouble(data_ + at, 8);
            return true;
        case 0x4: {
            uint64_t count;
            if (!readCount(at, marker, count) || objectsEnd_ - at < count)
                return refuse("data outside the file");
            if (!charge(count + 1)) return false;
            item.type = Type::Data;
            item.bytes =
                storage_->arena.text(std::string_view(reinterpret_cast<const char*>(data_ + at), count));
            item.size = static_cast<uint32_t>(count);
            return true;
        }
        case 0x5: {
            uint64_t count;
            if (!readCount(at, marker, count) || objectsEnd_ - at < count)
                return refuse("a text outside the file");
            return latin1(item, data_ + at, static_cast<size_t>(count));
        }
        case 0x6: {
            uint64_t count;
            if (!readCount(at, marker, count) || (objectsEnd_ - at) / 2 < count)
                return refuse("a text outside the file");
            return utf16(item, data_ + at, static_cast<size_t>(count));
        }
        case 0x8: {
            const size_t width = (marker & 0xF) + size_t{1};
            if (width > 8 || room < width) return refuse("a misformatted UID");
            item.type = Type::Uid;
            item.integer = static_cast<int64_t>(bigEndian(data_ + at, width));
            return true;
        }
        case 0xA:
        case 0xD: {
            uint64_t count;
            if (!readCount(at, marker, count)) return refuse("a container outside the file");
            const uint64_t refs = (marker >> 4) == 0xD ? count * 2 : count;
            if (count > size_ || (objectsEnd_ - at) / refSize_ < refs)
                return refuse("a container outside the file");
            if (!charge((refs + 1) * sizeof(Item))) return false;
            item.type = (marker >> 4) == 0xD ? Type::Dictionary : Type::Array;
            item.size = static_cast<uint32_t>(count);
            item.items = storage_->arena.items(static_cast<size_t>(refs) + 1) + 1;
            container = {index, &item, at, refs, 0};
            isContainer = true;
            return true;
        }
        default:
            return refuse("an object of an unknown kind");
        }
    }

    static double readDouble(const unsigned char* p, size_t width) {
        const uint64_t bits = bigEndian(p, width);
        if (width == 4) {
            float f;
            const auto b = static_cast<uint32_t>(bits);
            std::memcpy(&f, &b, sizeof f);
            return f;
        }
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    // 8-bit texts are Latin-1.
    bool latin1(Item& item, const unsigned char* p, size_t count) {
        const bool ascii = std::all_of(p, p + count, [](unsigned char c) { return c < 0x80; });
        item.type = Type::String;
        if (ascii) {
            if (!charge(count + 1)) return false;
            item.bytes = storage_->arena.text(std::string_view(reinterpret_cast<const char*>(p), count));
            item.size = static_cast<uint32_t>(count);
            return true;
        }
        std::string& out = scratch_;
        out.clear();
        for (size_t i = 0; i < count; ++i)
            text::appendUTF8(out, p[i]);
        return keepText(item, out);
    }

    // Big-endian UTF-16, surrogates in pairs.
    bool utf16(Item& item, const unsigned char* p, size_t count) {
        std::string& out = scratch_;
        out.clear();
        out.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            char32_t c = static_cast<char32_t>((p[2 * i] << 8) | p[2 * i + 1]);
            if (c >= 0xD800 && c <= 0xDBFF) {
                const char32_t low =
                    i + 1 < count ? static_cast<char32_t>((p[2 * i + 2] << 8) | p[2 * i + 3]) : 0;
                if (low < 0xDC00 || low > 0xDFFF) return refuse("a text with an unpaired surrogate");
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                return refuse("a text with an unpaired surrogate");
            }
            text::appendUTF8(out, c);
        }
        item.type = Type::String;
        return keepText(item, out);
    }

    bool keepText(Item& item, const std::string& s) {
        if (s.size() > UINT32_MAX) return refuse("a text too long");
        if (!charge(s.size() + 1)) return false;
        item.bytes = storage_->arena.text(s);
        item.size = static_cast<uint32_t>(s.size());
        return true;
    }

    // Reads everything reachable from the object into its place, depth first.
    bool walk(size_t top, Item* root) {
        std::vector<Pending> stack;
        Pending container{};
        bool isContainer = false;
        if (!readObject(top, *root, container, isContainer)) return false;
        placed_[top] = reinterpret_cast<uintptr_t>(root) | (isContainer ? openMark : 0);
        if (isContainer) stack.push_back(container);
        while (!stack.empty()) {
            Pending& current = stack.back();
            if (current.next == current.count) {
                if (!close(current)) return false;
                stack.pop_back();
                continue;
            }
            const uint64_t position = current.next++;
            const size_t number =
                static_cast<size_t>(bigEndian(data_ + current.refs + position * refSize_, refSize_));
            if (number >= objectCount_) return refuse("a reference to no object");
            const size_t ref = object_[number];
            // Keys first in the file; key and value side by side in the tree.
            const uint64_t entries = current.item->size;
            const bool dictionary = current.item->type == Type::Dictionary;
            const size_t slot = static_cast<size_t>(!dictionary          ? position
                                                    : position < entries ? 2 * position
                                                                         : 2 * (position - entries) + 1);
            Item& target = const_cast<Item&>(current.item->items[slot]);
            const uintptr_t placed = placed_[ref];
            if (placed & openMark) return refuse("a container that contains itself");
            if (placed) {
                target = *reinterpret_cast<const Item*>(placed);
                if (stack.size() + target.height > static_cast<size_t>(maximumDepth))
                    return refuse("nesting too deep");
                continue;
            }
            Pending inner{};
            if (!readObject(ref, target, inner, isContainer)) return false;
            placed_[ref] = reinterpret_cast<uintptr_t>(&target) | (isContainer ? openMark : 0);
            if (isContainer) {
                if (stack.size() + 1 > static_cast<size_t>(maximumDepth)) return refuse("nesting too deep");
                stack.push_back(inner); // `current` is not used after this
            }
        }
        return true;
    }

    // Completes a container once everything it refers to is read: its keys are texts, and its
    // nesting and expanded size are known.
    bool close(const Pending& container) {
        Item& item = *container.item;
        Item* block = const_cast<Item*>(item.items);
        const bool dictionary = item.type == Type::Dictionary;
        uint64_t expanded = 1;
        uint16_t height = 0;
        for (uint64_t i = 0; i < container.count; ++i) {
            const Item& child = block[i];
            if (dictionary && i % 2 == 0 && child.type != Type::String)
                return refuse("a dictionary key that is not a text");
            const bool nested = child.type == Type::Array || child.type == Type::Dictionary;
            expanded += nested ? static_cast<uint64_t>(child.items[-1].integer) : 1;
            if (expanded > limit_) return refuse("more values than the property list's size allows");
            height = std::max(height, child.height);
        }
        block[-1] = scalarItem(Type::Integer);
        block[-1].integer = static_cast<int64_t>(expanded);
        item.height = static_cast<uint16_t>(height + 1);
        placed_[container.index] &= ~openMark;
        return true;
    }

    const unsigned char* data_;
    const size_t size_;
    std::string& error_;
    const size_t limit_;
    const size_t memoryLimit_;
    size_t built_ = 0;
    size_t offsetSize_ = 0;
    size_t refSize_ = 0;
    size_t objectCount_ = 0;
    const unsigned char* table_ = nullptr;
    size_t objectsEnd_ = 0;
    std::unique_ptr<Storage> storage_;
    std::vector<uint32_t> object_; // by object number: the number it stands for
    std::vector<uintptr_t> placed_;
    std::string scratch_;
};

} // namespace

Storage* readBinary(std::string_view bytes, std::string& error) {
    return Reader(bytes, error).read();
}

} // namespace platform::plist::detail
