#pragma once
// Property lists: reading XML and binary property lists, writing both.
//
// `Document` owns a parsed property list; `Node` is a read-only view of one of its values and is
// valid while the document lives. `Value` owns a value being built for writing; adding it to an
// array or dictionary hands it over. Texts are UTF-8 throughout. Numbers are read and written
// without regard to the process locale. Nothing here recurses: documents of any shape are read,
// walked, written and freed with explicit stacks.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::plist {

// A value or the text of the failure that prevented it.
template <class T> class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    static Result failure(std::string message) {
        Result r;
        r.error_ = std::move(message);
        return r;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const std::string& error() const { return error_; }

private:
    Result() = default;
    std::optional<T> value_;
    std::string error_;
};

enum class Type : uint8_t { String, Real, Integer, Boolean, Array, Dictionary, Date, Data, Uid, Invalid };

// "a string", "a real", "an integer", ... for messages.
std::string_view describe(Type type);

class Node;
class Value;
class Bytes;
class XMLWriter;
Bytes toXML(const Value& value);
Bytes toBinary(const Value& value);
Result<Bytes> writeXML(const Value& value);
Result<Bytes> writeBinary(const Value& value);

namespace detail {
struct Access;
struct Storage;
struct Built;
} // namespace detail

// One entry of a dictionary: its key and its value.
class Entry {
public:
    Entry(const void* key, const void* value) : key_(key), value_(value) {}
    // Exact comparison with a NUL-terminated key (a key holding U+0000 equals none).
    bool keyIs(const char* key) const;
    std::string key() const;
    Node value() const;

private:
    friend struct detail::Access;
    const void* key_;
    const void* value_;
};

class Node {
public:
    Node() = default;
    explicit Node(const void* handle) : p_(handle) {}

    explicit operator bool() const { return p_ != nullptr; }
    Type type() const;

    // Texts, numbers and flags; nothing when the node is of another kind.
    std::optional<std::string_view> string() const;
    // A real, or an integer taken as a number.
    std::optional<double> number() const;
    // An integer up to 2^63 - 1, or a real with an integral value in that range.
    std::optional<int64_t> integer() const;
    // An integer from 0 to 2^64 - 1.
    std::optional<uint64_t> unsignedInteger() const;
    std::optional<bool> boolean() const;
    // Dates: seconds from 2001-01-01 00:00:00 UTC. Data: the bytes.
    std::optional<double> date() const;
    std::optional<std::string_view> data() const;

    // Arrays: the elements in order. Dictionaries: the entries in file order.
    void elements(std::vector<Node>& out) const;
    void entries(std::vector<Entry>& out) const;
    size_t count() const;
    // Dictionaries: the value under the key (the first entry with it), or an empty node.
    Node find(const char* key) const;

private:
    friend struct detail::Access;
    const void* p_ = nullptr;
};

// The deepest nesting of arrays and dictionaries a document may have.
inline constexpr int maximumDepth = 512;
// The most values and keys a document may expand to per byte of its size (a binary list that refers
// to one object from several places counts it each time, as a reader that copies it would build it).
// The memory the reader takes is bounded by the same multiple (of the 16-byte items it builds).
inline constexpr size_t maximumItemsPerByte = 4;

// The bytes of a property list, a piece at a time: the next piece of at most `most` bytes (empty at the
// end), or nothing when they could not be read. A piece stays valid until the next is asked for.
using Pieces = std::function<std::optional<std::string_view>(size_t most)>;

class Document {
public:
    // XML or binary, read strictly: anything malformed (an element, a number, a reference, a text
    // that is not UTF-8, nesting deeper than the limit, ...) fails the document with a description,
    // and so does running out of memory (nothing is thrown).
    static Result<Document> parse(std::string_view bytes);
    // The same from pieces, gathered first. `size`: its whole size as known before (as a file's,
    // before it is read).
    static Result<Document> parse(const Pieces& next, size_t size);

    Document(Document&& other) noexcept
        : storage_(std::exchange(other.storage_, nullptr)), root_(std::exchange(other.root_, nullptr)) {}
    Document& operator=(Document&& other) noexcept;
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    Node root() const { return Node(root_); }

private:
    Document(detail::Storage* storage, const void* root) : storage_(storage), root_(root) {}
    detail::Storage* storage_ = nullptr;
    const void* root_ = nullptr;
};

class Value {
public:
    Value() = default;
    // The whole text, U+0000 included (an XML write refuses it; a binary one keeps it).
    static Value string(const std::string& text);
    static Value string(const char* text);
    static Value real(double number);
    static Value integer(int64_t number);
    static Value boolean(bool flag);
    static Value array();
    static Value dictionary();

    Value(Value&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Value& operator=(Value&& other) noexcept;
    ~Value();
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    explicit operator bool() const { return p_ != nullptr; }
    // Arrays: appends the item. Dictionaries: adds the item under the key (keys keep the order in
    // which they were first added; setting a key again replaces its value).
    void append(Value&& item);
    void set(const char* key, Value&& item);

    Node node() const;

private:
    explicit Value(detail::Built* p) : p_(p) {}
    detail::Built* p_ = nullptr;
};

// Written property-list bytes, kept in the buffer the writer made (no copy of a large file).
class Bytes {
public:
    Bytes() = default;
    Bytes(Bytes&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    Bytes& operator=(Bytes&& other) noexcept;
    ~Bytes();
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;

    const char* data() const { return data_ ? data_ : ""; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {data(), size_}; }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    friend bool operator==(const Bytes& a, std::string_view b) { return a.view() == b; }

private:
    friend struct detail::Access;
    // Takes over a buffer from malloc.
    Bytes(char* data, size_t size) : data_(data), size_(size) {}
    char* data_ = nullptr;
    size_t size_ = 0;
};

std::ostream& operator<<(std::ostream& out, const Bytes& bytes);

// An XML property list: the XML declaration, the property-list DOCTYPE, tab indentation; or why
// the value cannot be one (a text XML cannot carry, named by its key path).
Result<Bytes> writeXML(const Value& value);
// A binary property list; or why the value cannot be one (a text that is not UTF-8).
Result<Bytes> writeBinary(const Value& value);
// The same, empty when the value cannot be written.
Bytes toXML(const Value& value);
Bytes toBinary(const Value& value);

} // namespace platform::plist
