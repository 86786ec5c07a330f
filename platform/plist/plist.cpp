/*
 * Implements the read-only views, the parsing entry points, the builder and the writing wrappers
 * over one item layout. A Node or Entry holds only a pointer to an Item, owned either by a
 * Document's storage or by a Value's Built. An array's items run in order; a dictionary's items
 * alternate key and value, so entry i sits at 2i and 2i + 1, while size counts entries. append and
 * set move the child's arena into the parent's, copy the child's item into a slot and delete the
 * child's Built.
 */
#include "platform/plist/plist.h"

#include "platform/plist/tree.h"
#include "platform/plist/xmlwriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <string>

namespace platform::plist {

using detail::Access;
using detail::Item;

namespace {

const Item* itemOf(const void* p) {
    return static_cast<const Item*>(p);
}

// Whether the key item holds exactly this NUL-terminated text.
bool keyMatches(const Item& key, const char* text) {
    const char* bytes = key.bytes;
    for (uint32_t i = 0; i < key.size; ++i)
        if (text[i] == '\0' || text[i] != bytes[i]) return false;
    // The loop stops at a NUL or a mismatch in text, and the final check rejects a longer text:
    // key "ab" against "abc" fails on text[2].
    return text[key.size] == '\0';
}

} // namespace

std::string_view describe(Type type) {
    switch (type) {
    case Type::String:
        return "a string";
    case Type::Real:
        return "a real";
    case Type::Integer:
        return "an integer";
    case Type::Boolean:
        return "a boolean";
    case Type::Array:
        return "an array";
    case Type::Dictionary:
        return "a dictionary";
    case Type::Date:
        return "a date";
    case Type::Data:
        return "data";
    case Type::Uid:
        return "a UID";
    case Type::Invalid:
        break;
    }
    return "nothing";
}

// ---- reading ----------------------------------------------------------------------------------------

bool Entry::keyIs(const char* key) const {
    return keyMatches(*itemOf(key_), key);
}

std::string Entry::key() const {
    return std::string(itemOf(key_)->text());
}

Node Entry::value() const {
    return Node(value_);
}

Type Node::type() const {
    // An empty node reports Invalid, so every typed accessor below returns nothing for it.
    return p_ ? itemOf(p_)->type : Type::Invalid;
}

std::optional<std::string_view> Node::string() const {
    if (type() != Type::String) return std::nullopt;
    return itemOf(p_)->text();
}

std::optional<double> Node::number() const {
    switch (type()) {
    case Type::Real:
        return itemOf(p_)->real;
    case Type::Integer:
        // The unsigned flag reinterprets the bits: stored bits -1 become 18446744073709551615,
        // which rounds to 2^64 as a double.
        if (itemOf(p_)->isUnsigned()) return static_cast<double>(static_cast<uint64_t>(itemOf(p_)->integer));
        return static_cast<double>(itemOf(p_)->integer);
    default:
        return std::nullopt;
    }
}

std::optional<int64_t> Node::integer() const {
    switch (type()) {
    case Type::Integer:
        // Integers flagged unsigned are refused here; unsignedInteger reads them.
        if (itemOf(p_)->isUnsigned()) return std::nullopt;
        return itemOf(p_)->integer;
    case Type::Real: {
        const double v = itemOf(p_)->real;
        // Integral and inside [-2^63, 2^63).
        if (std::trunc(v) == v && v >= -9223372036854775808.0 && v < 9223372036854775808.0)
            return static_cast<int64_t>(v);
        // NaN fails the trunc comparison and infinities fail the range, so both end here, as do
        // 1.5 and 2^63.
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<uint64_t> Node::unsignedInteger() const {
    if (type() != Type::Integer) return std::nullopt;
    const Item& item = *itemOf(p_);
    // A signed negative value has no unsigned form; a value flagged unsigned passes whatever the
    // sign of its bits.
    if (!item.isUnsigned() && item.integer < 0) return std::nullopt;
    return static_cast<uint64_t>(item.integer);
}

std::optional<bool> Node::boolean() const {
    if (type() != Type::Boolean) return std::nullopt;
    return itemOf(p_)->flag;
}

std::optional<double> Node::date() const {
    if (type() != Type::Date) return std::nullopt;
    return itemOf(p_)->real;
}

std::optional<std::string_view> Node::data() const {
    if (type() != Type::Data) return std::nullopt;
    return itemOf(p_)->text();
}

void Node::elements(std::vector<Node>& out) const {
    // The caller's vector is cleared first, so a node of another type leaves it empty, and a
    // vector reused across calls keeps its capacity.
    out.clear();
    if (type() != Type::Array) return;
    const Item& array = *itemOf(p_);
    out.reserve(array.size);
    for (uint32_t i = 0; i < array.size; ++i)
        out.emplace_back(&array.items[i]);
}

void Node::entries(std::vector<Entry>& out) const {
    out.clear();
    if (type() != Type::Dictionary) return;
    const Item& dict = *itemOf(p_);
    out.reserve(dict.size);
    for (uint32_t i = 0; i < dict.size; ++i)
        out.emplace_back(&dict.items[2 * i], &dict.items[2 * i + 1]);
}

size_t Node::count() const {
    switch (type()) {
    case Type::Array:
    case Type::Dictionary:
        return itemOf(p_)->size;
    default:
        return 0;
    }
}

Node Node::find(const char* key) const {
    if (type() != Type::Dictionary) return Node();
    const Item& dict = *itemOf(p_);
    for (uint32_t i = 0; i < dict.size; ++i)
        if (keyMatches(dict.items[2 * i], key)) return Node(&dict.items[2 * i + 1]);
    return Node();
}

Result<Document> Document::parse(std::string_view bytes) {
    // Sizes and counts are kept in 32 bits.
    if (bytes.size() > std::numeric_limits<uint32_t>::max())
        return Result<Document>::failure("the property list is too large");
    // A binary list is recognized by its six-byte "bplist" prefix; everything else goes to the XML
    // reader.
    const bool binary = bytes.size() >= 6 && std::memcmp(bytes.data(), "bplist", 6) == 0;
    std::string error;
    detail::Storage* storage = nullptr;
    // A bad_alloc from either reader is turned into a failure, so nothing reaches the caller. Any
    // other failure comes back as a null storage with `error` filled in.
    try {
        storage = binary ? detail::readBinary(bytes, error) : detail::readXML(bytes, error);
    } catch (const std::bad_alloc&) {
        return Result<Document>::failure("the property list cannot be read: out of memory");
    }
    if (!storage) return Result<Document>::failure("the data is not a valid property list: " + error);
    return Document(storage, storage->root);
}

Result<Document> Document::parse(const Pieces& next, size_t size) {
    // The pieces are gathered and read whole: the quick XML reader needs the whole text, and Expat
    // reads it again from its start should the quick one give way. Pieces grow to a few megabytes, so a
    // source that reads into a buffer of the size asked for holds little beside the text.
    constexpr size_t firstPiece = size_t{1} << 18, largestPiece = size_t{8} << 20;
    std::string bytes;
    try {
        // The announced size is only a hint, capped at 256 MiB so that an overstated size cannot
        // reserve more; the string still grows past it.
        bytes.reserve(std::min(size, size_t{256} << 20));
        for (size_t most = firstPiece;; most = std::min(most * 2, largestPiece)) {
            const std::optional<std::string_view> piece = next(most);
            if (!piece) return Result<Document>::failure("the property list could not be read");
            if (piece->empty()) break;
            // Sizes and counts are kept in 32 bits.
            if (bytes.size() + piece->size() > std::numeric_limits<uint32_t>::max())
                return Result<Document>::failure("the property list is too large");
            // The piece is copied before the next is asked for, since it stays valid only until
            // then.
            bytes.append(*piece);
        }
    } catch (const std::bad_alloc&) {
        return Result<Document>::failure("the property list cannot be read: out of memory");
    }
    return parse(bytes);
}

Document& Document::operator=(Document&& other) noexcept {
    if (this != &other) {
        delete storage_;
        storage_ = std::exchange(other.storage_, nullptr);
        root_ = std::exchange(other.root_, nullptr);
    }
    return *this;
}

Document::~Document() {
    delete storage_;
}

// ---- building -------------------------------------------------------------------------------------

namespace detail {

// A value being built: its item and the arena holding everything below it. A container's block
// has room for `capacity` items; adding a value takes over the value's arena.
struct Built {
    explicit Built(Item value, size_t firstBlock = 256) : arena(firstBlock), item(value) {}
    Arena arena;
    Item item;
    uint32_t capacity = 0;

    // Room for `more` further items in the container's block.
    Item* slots(uint32_t used, uint32_t more) {
        // Grows by doubling, starting at 8, until the request fits: a capacity of 8 with 8 used
        // and 2 more becomes 16. The used items are copied into the new block, and the item then
        // points at it.
        if (used + more > capacity) {
            uint32_t grown = capacity ? capacity * 2 : 8;
            while (grown < used + more)
                grown *= 2;
            Item* block = arena.items(grown);
            if (used) std::memcpy(static_cast<void*>(block), item.items, used * sizeof(Item));
            item.items = block;
            capacity = grown;
        }
        return const_cast<Item*>(item.items) + used;
    }
};

} // namespace detail

namespace {

Item scalar(Type type) {
    return detail::scalarItem(type);
}

} // namespace

Value Value::string(const std::string& text) {
    Item item = scalar(Type::String);
    // The arena's first block is sized to the text plus one byte.
    auto* built = new detail::Built(item, text.size() + 1);
    built->item.bytes = built->arena.text(text);
    built->item.size = static_cast<uint32_t>(text.size());
    return Value(built);
}
Value Value::string(const char* text) {
    return string(std::string(text ? text : ""));
}
Value Value::real(double number) {
    Item item = scalar(Type::Real);
    item.real = number;
    return Value(new detail::Built(item));
}
Value Value::integer(int64_t number) {
    Item item = scalar(Type::Integer);
    item.integer = number;
    return Value(new detail::Built(item));
}
Value Value::boolean(bool flag) {
    Item item = scalar(Type::Boolean);
    item.flag = flag;
    return Value(new detail::Built(item));
}
Value Value::array() {
    Item item = scalar(Type::Array);
    // A new container has no block; its first slots call allocates room for 8 items.
    item.items = nullptr;
    return Value(new detail::Built(item));
}
Value Value::dictionary() {
    Item item = scalar(Type::Dictionary);
    item.items = nullptr;
    return Value(new detail::Built(item));
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        delete p_;
        p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
}

Value::~Value() {
    delete p_;
}

Node Value::node() const {
    return p_ ? Node(&p_->item) : Node();
}

void Value::append(Value&& item) {
    // An empty value on either side, a value added to itself or a target that is not an array is
    // ignored, and the item then stays with the caller.
    if (!p_ || !item.p_ || item.p_ == p_ || p_->item.type != Type::Array) return;
    Item* slot = p_->slots(p_->item.size, 1);
    // The copied item still points into the child's arena, so that arena must pass to the parent
    // before the child's Built is deleted.
    p_->arena.adopt(item.p_->arena);
    *slot = item.p_->item;
    ++p_->item.size;
    delete std::exchange(item.p_, nullptr);
}

void Value::set(const char* key, Value&& item) {
    if (!p_ || !item.p_ || item.p_ == p_ || !key || p_->item.type != Type::Dictionary) return;
    // The arena is taken over before the search, so both the replacing and the appending branch
    // keep the child's memory alive.
    p_->arena.adopt(item.p_->arena);
    // A key already present keeps its place and takes the new value.
    Item* entries = const_cast<Item*>(p_->item.items);
    for (uint32_t i = 0; i < p_->item.size; ++i) {
        if (keyMatches(entries[2 * i], key)) {
            entries[2 * i + 1] = item.p_->item;
            delete std::exchange(item.p_, nullptr);
            return;
        }
    }
    // A dictionary holds two items per entry, so both the used and the requested counts are
    // doubled.
    Item* slot = p_->slots(2 * p_->item.size, 2);
    Item keyItem = scalar(Type::String);
    const std::string_view text(key);
    // The key text is copied into the parent's arena, so the caller's key need not outlive the
    // call.
    keyItem.bytes = p_->arena.text(text);
    keyItem.size = static_cast<uint32_t>(text.size());
    slot[0] = keyItem;
    slot[1] = item.p_->item;
    ++p_->item.size;
    delete std::exchange(item.p_, nullptr);
}

// ---- written bytes --------------------------------------------------------------------------------

Bytes& Bytes::operator=(Bytes&& other) noexcept {
    if (this != &other) {
        // The buffer came from malloc, so it is released with free.
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

Bytes::~Bytes() {
    std::free(data_);
}

std::ostream& operator<<(std::ostream& out, const Bytes& bytes) {
    return out << bytes.view();
}

Result<Bytes> writeXML(const Value& value) {
    XMLWriter writer;
    writer.value(value.node());
    return writer.finish();
}

Bytes toXML(const Value& value) {
    auto written = writeXML(value);
    // The failure message is dropped: a value that cannot be written gives empty bytes.
    return written ? std::move(*written) : Bytes();
}

Bytes toBinary(const Value& value) {
    auto written = writeBinary(value);
    return written ? std::move(*written) : Bytes();
}

} // namespace platform::plist
