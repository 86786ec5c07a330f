// Writing binary property lists ("bplist00"). The tree is numbered breadth first, so the objects a
// container refers to are known before it is written; each distinct text is one object however often
// it occurs. Texts are written whole (U+0000 included), in ASCII when they can be and in big-endian
// UTF-16 otherwise.

#include "platform/plist/text.h"
#include "platform/plist/tree.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::plist {

using detail::Item;

namespace {

// Output in a buffer from malloc, handed to `Bytes` at the end.
class Buffer {
public:
    // After take() the pointer is null and free does nothing.
    ~Buffer() { std::free(data_); }
    size_t size() const { return size_; }
    // The copy is skipped when n is zero, so an empty append never reads p.
    void append(const void* p, size_t n) {
        if (size_ + n > capacity_) grow(n);
        if (n) std::memcpy(data_ + size_, p, n);
        size_ += n;
    }
    void byte(unsigned b) {
        const auto c = static_cast<unsigned char>(b);
        append(&c, 1);
    }
    // Writes the low `width` bytes, most significant first. For example, 0x1234 with width 2 gives
    // 0x12 0x34.
    void bigEndian(uint64_t v, size_t width) {
        unsigned char bytes[8];
        for (size_t i = 0; i < width; ++i)
            bytes[width - 1 - i] = static_cast<unsigned char>(v >> (8 * i));
        append(bytes, width);
    }
    // Ownership of the malloc buffer passes to Bytes. Clearing the fields keeps the destructor
    // from freeing it.
    Bytes take() {
        Bytes out = detail::Access::bytes(reinterpret_cast<char*>(data_), size_);
        data_ = nullptr;
        size_ = capacity_ = 0;
        return out;
    }

private:
    // Capacity doubles from 4096, or grows to exactly what is needed when doubling falls short. If
    // realloc fails, the old buffer stays owned and is freed by the destructor.
    void grow(size_t n) {
        size_t capacity = capacity_ ? capacity_ * 2 : 4096;
        if (capacity < size_ + n) capacity = size_ + n;
        auto* grown = static_cast<unsigned char*>(std::realloc(data_, capacity));
        if (!grown) throw std::bad_alloc();
        data_ = grown;
        capacity_ = capacity;
    }
    unsigned char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// The smallest of the format's widths 1, 2, 4 and 8 that holds v unsigned. For example, 300 needs
// 2.
size_t widthFor(uint64_t v) {
    if (v <= 0xFF) return 1;
    if (v <= 0xFFFF) return 2;
    if (v <= 0xFFFFFFFF) return 4;
    return 8;
}

// The power of two stored in an integer marker's low nibble. Any width other than 1, 2 or 4 maps
// to 3.
size_t log2Width(size_t width) {
    return width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
}

// Counts below 15 fit in the marker's low nibble. Larger ones set the nibble to 0xF and follow
// with an integer object. For example, a 20-byte ASCII text starts 0x5F 0x10 0x14.
void writeCount(Buffer& out, unsigned kind, uint64_t count) {
    if (count < 15) {
        out.byte((kind << 4) | static_cast<unsigned>(count));
        return;
    }
    out.byte((kind << 4) | 0xF);
    const size_t width = widthFor(count);
    out.byte(0x10 | static_cast<unsigned>(log2Width(width)));
    out.bigEndian(count, width);
}

// One entry per written object; its index is the object number.
struct Object {
    const Item* item;
    uint32_t parent; // none for the root
    uint32_t refs;   // containers: where their references begin in the list of references
};
// Marks the root's missing parent, and bounds the object and reference counts.
constexpr uint32_t none = std::numeric_limits<uint32_t>::max();

// `levels[2].name`, as the decoders name their places (of the first place a shared text is at).
std::string pathOf(const std::vector<Object>& objects, const std::vector<uint32_t>& refs, uint32_t index) {
    // Walks from the object up to the root, recording the position at which each parent refers to
    // it. The steps are reversed so the root comes first. For example, ".a" then "[2]" joins as
    // "a[2]".
    std::vector<std::string> steps;
    while (objects[index].parent != none) {
        const Object& parent = objects[objects[index].parent];
        const uint32_t count =
            parent.item->type == Type::Dictionary ? 2 * parent.item->size : parent.item->size;
        uint32_t position = 0;
        // A shared text has as parent the first container that added it, and the search finds its
        // first reference there.
        while (position < count && refs[parent.refs + position] != index)
            ++position;
        if (parent.item->type == Type::Array) {
            steps.push_back("[" + std::to_string(position) + "]");
        } else if (position >= parent.item->size) {
            // References list keys before values, but the tree keeps each key beside its value. A
            // value at position p in a dictionary of size n has its key at items[2(p−n)].
            steps.push_back("." + std::string(parent.item->items[2 * (position - parent.item->size)].text()));
        } else {
            steps.push_back(" (a key)");
        }
        index = objects[index].parent;
    }
    std::string out;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        out += *it;
    if (!out.empty() && out.front() == '.') out.erase(0, 1);
    return out;
}

} // namespace

Result<Bytes> writeBinary(const Value& value) {
    const Item* root = detail::Access::item(value.node());
    if (!root) return Result<Bytes>::failure("there is no value to write");

    // Breadth first, each text written once however often it occurs (as keys above all).
    std::vector<Object> objects{{root, none, 0}};
    std::vector<uint32_t> refs;
    std::unordered_map<std::string_view, uint32_t> texts;
    // The object list is also the queue. Containers are appended as they are found, so every
    // reference is known before any object is written.
    for (size_t i = 0; i < objects.size(); ++i) {
        const Item* item = objects[i].item;
        if (item->type != Type::Array && item->type != Type::Dictionary) continue;
        const size_t count = item->type == Type::Dictionary ? 2 * size_t{item->size} : item->size;
        // Keeping both counts below `none` stops the uint32 casts from wrapping onto the no-parent
        // mark.
        if (objects.size() + count >= none || refs.size() + count >= none)
            return Result<Bytes>::failure("the value has too many parts");
        objects[i].refs = static_cast<uint32_t>(refs.size());
        const auto parent = static_cast<uint32_t>(i);
        // try_emplace records objects.size(), the number the text gets when pushed just below. A
        // repeated text only adds a reference to that number. The map's keys point into the tree's
        // own text.
        auto add = [&](const Item* child) {
            if (child->type == Type::String) {
                const auto [known, added] =
                    texts.try_emplace(child->text(), static_cast<uint32_t>(objects.size()));
                if (!added) {
                    refs.push_back(known->second);
                    return;
                }
            }
            refs.push_back(static_cast<uint32_t>(objects.size()));
            objects.push_back({child, parent, 0});
        };
        if (item->type == Type::Array) {
            for (uint32_t k = 0; k < item->size; ++k)
                add(&item->items[k]);
        } else {
            // All keys of a dictionary come first, then all values, in entry order.
            for (uint32_t k = 0; k < item->size; ++k)
                add(&item->items[2 * k]);
            for (uint32_t k = 0; k < item->size; ++k)
                add(&item->items[2 * k + 1]);
        }
    }

    // Wide enough for the largest object number. For example, 300 objects need 2-byte references.
    const size_t refSize = widthFor(objects.size() - 1);
    Buffer out;
    out.append("bplist00", 8);
    std::vector<uint64_t> offsets;
    offsets.reserve(objects.size());
    std::u16string units;
    for (uint32_t i = 0; i < objects.size(); ++i) {
        // Offsets are recorded in object order, so entry i of the offset table belongs to object
        // i.
        offsets.push_back(out.size());
        const Item& item = *objects[i].item;
        switch (item.type) {
        case Type::Boolean:
            out.byte(item.flag ? 0x09 : 0x08);
            break;
        case Type::Integer:
        case Type::Uid: {
            // Negative integers always take 8 bytes, since only that width is read as signed. A
            // UID marker stores width minus one, while an integer stores the log2 of the width.
            // For 70000, width 4 gives 0x83 and 0x12.
            const size_t width = item.integer < 0 ? 8 : widthFor(static_cast<uint64_t>(item.integer));
            if (item.type == Type::Uid)
                out.byte(0x80 | static_cast<unsigned>(width - 1));
            else
                out.byte(0x10 | static_cast<unsigned>(log2Width(width)));
            out.bigEndian(static_cast<uint64_t>(item.integer), width);
            break;
        }
        case Type::Real:
        case Type::Date: {
            uint64_t bits;
            // Reals and dates are always written as 8-byte doubles from their raw bits.
            std::memcpy(&bits, &item.real, sizeof bits);
            out.byte(item.type == Type::Real ? 0x23 : 0x33);
            out.bigEndian(bits, 8);
            break;
        }
        case Type::Data:
            writeCount(out, 0x4, item.size);
            out.append(item.bytes, item.size);
            break;
        case Type::String: {
            const auto* p = reinterpret_cast<const unsigned char*>(item.bytes);
            const auto* end = p + item.size;
            bool ascii = true;
            for (const auto* q = p; q < end && ascii; ++q)
                ascii = *q < 0x80;
            if (ascii) {
                writeCount(out, 0x5, item.size);
                out.append(item.bytes, item.size);
                break;
            }
            units.clear();
            while (p < end) {
                char32_t c;
                // A zero length is taken as invalid UTF-8, and the failure names the text's place
                // in the value.
                const size_t n = text::decodeUTF8(p, end, c);
                if (n == 0) {
                    const std::string where = pathOf(objects, refs, i);
                    const std::string message =
                        "the text is not valid UTF-8, which a property list cannot hold";
                    return Result<Bytes>::failure(where.empty() ? message : where + ": " + message);
                }
                p += n;
                // Code points beyond U+FFFF become surrogate pairs. For example, U+1F600 leaves
                // 0xF600, giving 0xD83D and 0xDE00.
                if (c >= 0x10000) {
                    c -= 0x10000;
                    units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
                    units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
                } else {
                    units.push_back(static_cast<char16_t>(c));
                }
            }
            // The count is in UTF-16 units, not bytes.
            writeCount(out, 0x6, units.size());
            for (char16_t u : units)
                out.bigEndian(u, 2);
            break;
        }
        case Type::Array:
        case Type::Dictionary: {
            // A dictionary's count is its entries; it writes twice that many references.
            writeCount(out, item.type == Type::Array ? 0xA : 0xD, item.size);
            const size_t count = item.type == Type::Dictionary ? 2 * size_t{item.size} : item.size;
            for (size_t k = 0; k < count; ++k)
                out.bigEndian(refs[objects[i].refs + k], refSize);
            break;
        }
        case Type::Invalid:
            return Result<Bytes>::failure("an empty value cannot be written");
        }
    }

    // The table starts past every object, so a width that holds its position holds every offset in
    // it.
    const uint64_t table = out.size();
    const size_t offsetSize = widthFor(table);
    for (uint64_t offset : offsets)
        out.bigEndian(offset, offsetSize);
    // The trailer is 32 bytes: six zero bytes, the two widths, the object count, root number 0 and
    // the table's offset. The root is object 0 because numbering starts from it.
    const unsigned char trailer[6] = {0, 0, 0, 0, 0, 0};
    out.append(trailer, sizeof trailer);
    out.byte(static_cast<unsigned>(offsetSize));
    out.byte(static_cast<unsigned>(refSize));
    out.bigEndian(objects.size(), 8);
    out.bigEndian(0, 8);
    out.bigEndian(table, 8);
    return Result<Bytes>(out.take());
}

} // namespace platform::plist
