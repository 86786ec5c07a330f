#pragma once
// Writing records to property lists and reading them back, by their field lists (fields.h).
//
// Value kinds and their forms: std::string <-> string; double <-> real (an integer is accepted);
// int64_t <-> integer (an integral real is accepted); bool <-> true/false; platform::UUID <->
// string in canonical text; a record <-> dictionary; std::vector <-> array; CGPoint and CGSize <->
// array of two numbers. Further kinds specialise `Coding<T>` with
//     static Value encode(const T&);
//     static bool decode(Node, T&, Decoder&);
// and, to be written straight into XML without building a value first,
//     static void write(XMLWriter&, const T&);
//
// Reading assigns every field: an optional field whose key is missing becomes absent (defaults of
// the record are never applied), a required one fails. Keys match exactly; other keys are ignored.
// A failure anywhere fails the whole document with the key path, e.g.
//     levels[2].settings: missing required key "scaleMode"
// Nothing here throws.

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry/geometry.h"
#include "platform/plist/fields.h"
#include "platform/plist/plist.h"
#include "platform/plist/xmlwriter.h"

namespace platform::plist {

class Decoder;

template <class T> struct Coding;

// Writes the value into the XML being written: through its coding's own writer where it has one,
// otherwise through the value it encodes to.
template <class T> void writeValue(XMLWriter& writer, const T& value) {
    if constexpr (requires { Coding<T>::write(writer, value); })
        Coding<T>::write(writer, value);
    else
        writer.value(Coding<T>::encode(value).node());
}

// A value to read into: zero for plain numbers and flags, default-constructed (not zero-filled
// first, which costs a lot for large records) for anything else.
template <class T> T freshValue() {
    if constexpr (std::is_scalar_v<T>) {
        return T{};
    } else {
        T value;
        return value;
    }
}

// The most memory (records, texts and lists) decoding a document may build per byte of its size: a
// document that refers to one value from many places would otherwise decode into a copy for each.
inline constexpr size_t maximumDecodedBytesPerByte = 256;

class Decoder {
public:
    // Decoding may build up to `limit` bytes.
    explicit Decoder(size_t limit = SIZE_MAX) : limit_(limit) {}

    // Counts memory about to be built; past the limit the document is refused (false).
    bool charge(size_t bytes) {
        built_ += bytes;
        return built_ <= limit_ || fail("the document decodes to more than its size allows");
    }
    // Records the failure at the current key path; always returns false.
    bool fail(std::string_view message);
    bool wrongForm(std::string_view expected, Node found);
    const std::string& error() const { return error_; }

    void pushKey(const char* key) { path_.push_back({key, 0}); }
    void pushIndex(size_t index) { path_.push_back({nullptr, index}); }
    void pop() { path_.pop_back(); }

    // Scratch lists reused per nesting level, so reading allocates little.
    template <class Item> class Lease {
    public:
        Lease(std::deque<std::vector<Item>>& pool, size_t& depth) : depth_(depth) {
            if (pool.size() <= depth_) pool.emplace_back();
            items_ = &pool[depth_++];
        }
        ~Lease() { --depth_; }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        std::vector<Item>& items() { return *items_; }

    private:
        size_t& depth_;
        std::vector<Item>* items_;
    };
    Lease<Entry> entries() { return Lease<Entry>(entryPool_, entryDepth_); }
    Lease<Node> elements() { return Lease<Node>(elementPool_, elementDepth_); }

    std::string path() const;

private:
    struct Step {
        const char* key;
        size_t index;
    };
    std::vector<Step> path_;
    std::string error_;
    size_t limit_;
    size_t built_ = 0;
    std::deque<std::vector<Entry>> entryPool_;
    std::deque<std::vector<Node>> elementPool_;
    size_t entryDepth_ = 0;
    size_t elementDepth_ = 0;
};

template <> struct Coding<std::string> {
    static Value encode(const std::string& v) { return Value::string(v); }
    static void write(XMLWriter& w, const std::string& v) { w.string(v); }
    static bool decode(Node n, std::string& out, Decoder& d) {
        auto s = n.string();
        if (!s) return d.wrongForm("a string", n);
        if (!d.charge(s->size())) return false;
        out.assign(s->data(), s->size());
        return true;
    }
};

template <> struct Coding<double> {
    static Value encode(double v) { return Value::real(v); }
    static void write(XMLWriter& w, double v) { w.real(v); }
    static bool decode(Node n, double& out, Decoder& d) {
        auto v = n.number();
        if (!v) return d.wrongForm("a number", n);
        out = *v;
        return true;
    }
};

// A signed integer (or an integral real): one above 2^63 - 1 is out of range.
bool decodeInteger(Node n, int64_t& out, Decoder& d);

template <> struct Coding<int64_t> {
    static Value encode(int64_t v) { return Value::integer(v); }
    static void write(XMLWriter& w, int64_t v) { w.integer(v); }
    static bool decode(Node n, int64_t& out, Decoder& d) { return decodeInteger(n, out, d); }
};

template <> struct Coding<bool> {
    static Value encode(bool v) { return Value::boolean(v); }
    static void write(XMLWriter& w, bool v) { w.boolean(v); }
    static bool decode(Node n, bool& out, Decoder& d) {
        auto v = n.boolean();
        if (!v) return d.wrongForm("a boolean", n);
        out = *v;
        return true;
    }
};

template <> struct Coding<UUID> {
    static Value encode(const UUID& v) { return Value::string(v.uuidString()); }
    static void write(XMLWriter& w, const UUID& v) { w.string(v.uuidString()); }
    static bool decode(Node n, UUID& out, Decoder& d);
};

inline void writePair(XMLWriter& w, double first, double second) {
    w.beginArray();
    w.real(first);
    w.real(second);
    w.endArray();
}

template <> struct Coding<CGPoint> {
    static Value encode(const CGPoint& v);
    static void write(XMLWriter& w, const CGPoint& v) { writePair(w, v.x, v.y); }
    static bool decode(Node n, CGPoint& out, Decoder& d);
};

template <> struct Coding<CGSize> {
    static Value encode(const CGSize& v);
    static void write(XMLWriter& w, const CGSize& v) { writePair(w, v.width, v.height); }
    static bool decode(Node n, CGSize& out, Decoder& d);
};

template <class T> struct Coding<std::vector<T>> {
    static Value encode(const std::vector<T>& list) {
        Value array = Value::array();
        for (const T& item : list)
            array.append(Coding<T>::encode(item));
        return array;
    }
    static void write(XMLWriter& w, const std::vector<T>& list) {
        w.beginArray();
        for (const T& item : list)
            writeValue(w, item);
        w.endArray();
    }
    static bool decode(Node n, std::vector<T>& out, Decoder& d) {
        if (n.type() != Type::Array) return d.wrongForm("an array", n);
        auto lease = d.elements();
        std::vector<Node>& nodes = lease.items();
        n.elements(nodes);
        out.clear();
        if (!d.charge(nodes.size() * sizeof(T))) return false;
        out.reserve(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
            // Built on the stack and moved in: growing the list by default construction would
            // zero large records before constructing them.
            T item = freshValue<T>();
            d.pushIndex(i);
            const bool ok = Coding<T>::decode(nodes[i], item, d);
            d.pop();
            if (!ok) return false;
            out.push_back(std::move(item));
        }
        return true;
    }
};

namespace detail {

template <class T> bool decodeField(const Entry* entry, const char* key, T& field, Decoder& d) {
    if constexpr (isOptional<T>) {
        if (!entry) {
            field.reset();
            return true;
        }
        using V = typename T::value_type;
        // A value held apart from its record (on the heap) is memory of its own.
        constexpr bool heldApart = !std::is_same_v<T, std::optional<V>>;
        d.pushKey(key);
        auto value = freshValue<V>();
        const bool ok = (!heldApart || d.charge(sizeof(V))) && Coding<V>::decode(entry->value(), value, d);
        d.pop();
        if (ok) field = std::move(value);
        return ok;
    } else {
        if (!entry) return d.fail(std::string("missing required key \"") + key + "\"");
        d.pushKey(key);
        const bool ok = Coding<T>::decode(entry->value(), field, d);
        d.pop();
        return ok;
    }
}

// Assigns each entry of a dictionary to the field whose key it has (the first entry wins when a key
// appears twice); entries of no field are left out. Files written here list keys in field order, so
// the search for an entry's field starts after the previous entry's field.
template <size_t N>
void matchEntries(const std::vector<Entry>& entries, const std::array<const char*, N>& names,
                  std::array<const Entry*, N>& matched) {
    matched.fill(nullptr);
    size_t next = 0;
    for (const Entry& entry : entries) {
        size_t found = N;
        for (size_t i = next; i < N && found == N; ++i)
            if (entry.keyIs(names[i])) found = i;
        for (size_t i = 0; i < next && found == N; ++i)
            if (entry.keyIs(names[i])) found = i;
        if (found == N) continue;
        if (!matched[found]) matched[found] = &entry;
        next = found + 1;
    }
}

} // namespace detail

template <Record R> struct Coding<R> {
    static Value encode(const R& record) {
        Value dict = Value::dictionary();
        forEachField(record, [&](const char* key, const auto& field) {
            using T = std::remove_cvref_t<decltype(field)>;
            if constexpr (isOptional<T>) {
                if (field) dict.set(key, Coding<typename T::value_type>::encode(*field));
            } else {
                dict.set(key, Coding<T>::encode(field));
            }
        });
        return dict;
    }

    static void write(XMLWriter& w, const R& record) {
        w.beginDictionary();
        forEachField(record, [&](const char* key, const auto& field) {
            using T = std::remove_cvref_t<decltype(field)>;
            if constexpr (isOptional<T>) {
                if (field) {
                    w.key(key);
                    writeValue(w, *field);
                }
            } else {
                w.key(key);
                writeValue(w, field);
            }
        });
        w.endDictionary();
    }

    static bool decode(Node n, R& out, Decoder& d) {
        if (n.type() != Type::Dictionary) return d.wrongForm("a dictionary", n);
        auto lease = d.entries();
        std::vector<Entry>& entries = lease.items();
        n.entries(entries);
        static constexpr auto names = fieldNames<R>();
        std::array<const Entry*, names.size()> matched;
        detail::matchEntries(entries, names, matched);
        size_t index = 0;
        bool ok = true;
        forEachField(out, [&](const char* key, auto& field) {
            if (ok) ok = detail::decodeField(matched[index], key, field, d);
            ++index;
        });
        return ok;
    }
};

// Reads a value (a record, or a list of them) from a node, building up to `limit` bytes; a failed
// allocation refuses the document like any other failure.
template <class T> Result<T> decode(Node root, size_t limit = SIZE_MAX) {
    Decoder d(limit);
    try {
        T value{};
        if (!Coding<T>::decode(root, value, d)) return Result<T>::failure(d.error());
        return Result<T>(std::move(value));
    } catch (const std::bad_alloc&) {
        d.fail("out of memory");
        return Result<T>::failure(d.error());
    }
}

// Reads a value from property-list bytes, building memory up to a fixed multiple of their size.
template <class T> Result<T> decode(std::string_view bytes) {
    auto document = Document::parse(bytes);
    if (!document) return Result<T>::failure(document.error());
    return decode<T>(document->root(), maximumDecodedBytesPerByte * std::max<size_t>(bytes.size(), 1));
}

// The same from pieces of bytes (see Document::parse), bounded by the bytes read.
template <class T> Result<T> decode(const Pieces& next, size_t size) {
    size_t read = 0;
    auto document = Document::parse(
        [&](size_t most) {
            auto piece = next(most);
            if (piece) read += piece->size();
            return piece;
        },
        size);
    if (!document) return Result<T>::failure(document.error());
    return decode<T>(document->root(), maximumDecodedBytesPerByte * std::max<size_t>(read, 1));
}

template <class T> Value encode(const T& value) {
    return Coding<T>::encode(value);
}

// The value as an XML property list, written straight from its fields; or why it cannot be one
// (a text XML cannot carry, named by its key path).
template <class T> Result<Bytes> writeXML(const T& value) {
    XMLWriter writer;
    writeValue(writer, value);
    return writer.finish();
}

// The same, handed to the sink in pieces as it is written: no bytes once all went, or why the value
// cannot be written (or the sink refused a piece).
template <class T> Result<Bytes> writeXML(const T& value, XMLWriter::Sink sink) {
    XMLWriter writer(std::move(sink));
    writeValue(writer, value);
    return writer.finish();
}

// The same, empty when the value cannot be written.
template <class T> Bytes encodeXML(const T& value) {
    auto written = writeXML(value);
    return written ? std::move(*written) : Bytes();
}

} // namespace platform::plist
