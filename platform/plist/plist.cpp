#include "platform/plist/plist.h"

#include "platform/plist/xmlwriter.h"

#include <plist/plist.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>

namespace platform::plist {

namespace {

plist_t handle(const void* p) {
    return const_cast<plist_t>(p);
}

// ---- checks the library does not make ------------------------------------------------------------

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool isIntegerText(std::string_view s) {
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    bool hex = false;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        hex = true;
        s.remove_prefix(2);
    }
    if (s.empty()) return false;
    for (char c : s) {
        const bool digit = c >= '0' && c <= '9';
        const bool hexDigit = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !(hex && hexDigit)) return false;
    }
    return true;
}

// Whether an integer text (as isIntegerText accepts it) lies in the 64-bit signed range. The library
// reads it the way strtoull does with base 0 (hexadecimal after "0x", octal after a leading "0") and
// keeps only 64 bits, so 2^63 would come back as -2^63 and 2^64 - 1 as -1.
bool isInt64Text(std::string_view s) {
    const bool negative = !s.empty() && s.front() == '-';
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (s.size() > 1 && s[0] == '0') {
        base = 8;
    }
    uint64_t magnitude = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (ec != std::errc() || ptr != s.data() + s.size()) return false;
    const uint64_t limit = uint64_t{std::numeric_limits<int64_t>::max()} + (negative ? 1 : 0);
    return magnitude <= limit;
}

bool startsWith(const char* p, const char* end, std::string_view prefix) {
    return static_cast<size_t>(end - p) >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

const char* skipPast(const char* p, const char* end, std::string_view terminator) {
    const void* hit = memmem(p, static_cast<size_t>(end - p), terminator.data(), terminator.size());
    return hit ? static_cast<const char*>(hit) + terminator.size() : end;
}

std::string lineMessage(std::string_view bytes, const char* at, const std::string& what) {
    size_t line = 1;
    for (const char* p = bytes.data(); p < at; ++p)
        if (*p == '\n') ++line;
    return what + " on line " + std::to_string(line);
}

// The library reads "<real>abc</real>" and "<integer>abc</integer>" as 0 and recurses once per
// nesting level; the original reader refused such texts, and a deep file must not exhaust the stack.
std::optional<std::string> checkXML(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    int depth = 0;
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
        if (!p) break;
        const char* tag = p + 1;
        if (startsWith(tag, end, "!--")) {
            p = skipPast(tag, end, "-->");
        } else if (startsWith(tag, end, "![CDATA[")) {
            p = skipPast(tag, end, "]]>");
        } else if (startsWith(tag, end, "?") || startsWith(tag, end, "!")) {
            p = skipPast(tag, end, ">");
        } else if (startsWith(tag, end, "real>") || startsWith(tag, end, "integer>")) {
            const bool real = *tag == 'r';
            const char* content = tag + (real ? 5 : 8);
            const char* close =
                static_cast<const char*>(std::memchr(content, '<', static_cast<size_t>(end - content)));
            if (!close) break;
            if (startsWith(close, end, real ? "</real>" : "</integer>")) {
                const std::string_view text =
                    trimmed(std::string_view(content, static_cast<size_t>(close - content)));
                const bool valid = real ? parseDouble(text).has_value() : isIntegerText(text);
                if (!valid)
                    return lineMessage(bytes, p,
                                       std::string(text.empty() ? "empty " : "misformatted ") +
                                           (real ? "real" : "integer") +
                                           (text.empty() ? "" : " \"" + std::string(text) + "\""));
                if (!real && !isInt64Text(text))
                    return lineMessage(bytes, p, "integer out of range \"" + std::string(text) + "\"");
            }
            p = close;
        } else if (startsWith(tag, end, "array") || startsWith(tag, end, "dict")) {
            const char* gt = static_cast<const char*>(std::memchr(tag, '>', static_cast<size_t>(end - tag)));
            if (!gt) break;
            if (gt[-1] != '/' && ++depth > maximumDepth) return lineMessage(bytes, p, "nesting too deep");
            p = gt + 1;
        } else if (startsWith(tag, end, "/array>") || startsWith(tag, end, "/dict>")) {
            --depth;
            p = tag;
        } else {
            p = tag;
        }
    }
    return std::nullopt;
}

uint64_t readBigEndian(const unsigned char* p, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Walks the object graph of a binary property list without recursion and refuses one nested
// deeper than the limit or whose containers refer to one another in a loop. Structural faults are
// left to the library, which refuses them itself.
std::optional<std::string> checkBinary(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 8 + 32) return std::nullopt;
    const unsigned char* trailer = data + size - 32;
    const size_t offsetSize = trailer[6], refSize = trailer[7];
    const uint64_t objects = readBigEndian(trailer + 8, 8);
    const uint64_t top = readBigEndian(trailer + 16, 8);
    const uint64_t table = readBigEndian(trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || objects > size || top >= objects ||
        table > size || (size - table) / offsetSize < objects)
        return std::nullopt;
    const auto offsetOf = [&](uint64_t index) {
        return readBigEndian(data + table + index * offsetSize, offsetSize);
    };

    struct Pending {
        uint64_t index;
        int depth;
    };
    std::vector<Pending> stack{{top, 0}};
    uint64_t containers = 0;
    while (!stack.empty()) {
        const Pending item = stack.back();
        stack.pop_back();
        const uint64_t offset = offsetOf(item.index);
        if (offset >= size) return std::nullopt;
        const unsigned marker = data[offset];
        const unsigned type = marker >> 4;
        // A 16-byte integer holds a value beyond the 64-bit signed range, which the library would
        // cut to its low 64 bits.
        if (marker == 0x14) return std::string("integer out of range");
        if (type != 0xA && type != 0xC && type != 0xD) continue;
        if (item.depth + 1 > maximumDepth) return std::string("nesting too deep");
        if (++containers > objects) return std::string("containers refer to each other in a loop");
        uint64_t count = marker & 0xF;
        uint64_t refs = offset + 1;
        if (count == 0xF) {
            if (refs >= size || (data[refs] >> 4) != 0x1) return std::nullopt;
            const size_t intSize = size_t{1} << (data[refs] & 0xF);
            if (intSize > 8 || refs + 1 + intSize > size) return std::nullopt;
            count = readBigEndian(data + refs + 1, intSize);
            refs += 1 + intSize;
        }
        const uint64_t refCount = type == 0xD ? count * 2 : count;
        if (count > size || refs > size || (size - refs) / refSize < refCount) return std::nullopt;
        for (uint64_t i = 0; i < refCount; ++i) {
            const uint64_t ref = readBigEndian(data + refs + i * refSize, refSize);
            if (ref >= objects) return std::nullopt;
            stack.push_back({ref, item.depth + 1});
        }
    }
    return std::nullopt;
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
    LocaleScope scope;
    return plist_key_val_compare(handle(key_), key) == 0;
}

std::string Entry::key() const {
    LocaleScope scope;
    char* text = nullptr;
    plist_get_key_val(handle(key_), &text);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

Node Entry::value() const {
    return Node(value_);
}

Type Node::type() const {
    if (!p_) return Type::Invalid;
    LocaleScope scope;
    switch (plist_get_node_type(handle(p_))) {
    case PLIST_BOOLEAN:
        return Type::Boolean;
    case PLIST_UINT:
        return Type::Integer;
    case PLIST_REAL:
        return Type::Real;
    case PLIST_STRING:
        return Type::String;
    case PLIST_ARRAY:
        return Type::Array;
    case PLIST_DICT:
        return Type::Dictionary;
    case PLIST_DATE:
        return Type::Date;
    case PLIST_DATA:
        return Type::Data;
    case PLIST_UID:
        return Type::Uid;
    default:
        return Type::Invalid;
    }
}

std::optional<std::string_view> Node::string() const {
    if (!p_) return std::nullopt;
    LocaleScope scope;
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(handle(p_), &length);
    if (!text) return std::nullopt;
    return std::string_view(text, static_cast<size_t>(length));
}

std::optional<double> Node::number() const {
    LocaleScope scope;
    switch (type()) {
    case Type::Real: {
        double v = 0;
        plist_get_real_val(handle(p_), &v);
        return v;
    }
    case Type::Integer:
        return static_cast<double>(*integer());
    default:
        return std::nullopt;
    }
}

std::optional<int64_t> Node::integer() const {
    LocaleScope scope;
    switch (type()) {
    case Type::Integer: {
        uint64_t v = 0;
        plist_get_uint_val(handle(p_), &v);
        return static_cast<int64_t>(v);
    }
    case Type::Real: {
        double v = 0;
        plist_get_real_val(handle(p_), &v);
        // Integral and inside [-2^63, 2^63).
        if (std::trunc(v) == v && v >= -9223372036854775808.0 && v < 9223372036854775808.0)
            return static_cast<int64_t>(v);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> Node::boolean() const {
    if (type() != Type::Boolean) return std::nullopt;
    LocaleScope scope;
    uint8_t v = 0;
    plist_get_bool_val(handle(p_), &v);
    return v != 0;
}

void Node::elements(std::vector<Node>& out) const {
    out.clear();
    if (type() != Type::Array) return;
    LocaleScope scope;
    plist_array_iter it = nullptr;
    plist_array_new_iter(handle(p_), &it);
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(handle(p_), it, &item);
        if (!item) break;
        out.emplace_back(item);
    }
    std::free(it);
}

void Node::entries(std::vector<Entry>& out) const {
    out.clear();
    if (type() != Type::Dictionary) return;
    LocaleScope scope;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(handle(p_), &it);
    for (;;) {
        plist_t item = nullptr;
        plist_dict_next_item(handle(p_), it, nullptr, &item);
        if (!item) break;
        out.emplace_back(plist_dict_item_get_key(item), item);
    }
    std::free(it);
}

size_t Node::count() const {
    LocaleScope scope;
    switch (type()) {
    case Type::Array:
        return plist_array_get_size(handle(p_));
    case Type::Dictionary:
        return plist_dict_get_size(handle(p_));
    default:
        return 0;
    }
}

Node Node::find(const char* key) const {
    if (type() != Type::Dictionary) return Node();
    LocaleScope scope;
    return Node(plist_dict_get_item(handle(p_), key));
}

Result<Document> Document::parse(std::string_view bytes) {
    if (bytes.size() > std::numeric_limits<uint32_t>::max())
        return Result<Document>::failure("the property list is too large");
    const bool binary = bytes.size() >= 8 && std::memcmp(bytes.data(), "bplist00", 8) == 0;
    if (auto problem = binary ? checkBinary(bytes) : checkXML(bytes))
        return Result<Document>::failure("the data is not a valid property list: " + *problem);
    LocaleScope scope;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) return Result<Document>::failure("the data is not a valid property list");
    return Document(root);
}

Document& Document::operator=(Document&& other) noexcept {
    if (this != &other) {
        if (root_) {
            LocaleScope scope;
            plist_free(handle(root_));
        }
        root_ = std::exchange(other.root_, nullptr);
    }
    return *this;
}

Document::~Document() {
    if (root_) {
        LocaleScope scope;
        plist_free(handle(root_));
    }
}

// ---- writing ----------------------------------------------------------------------------------------

Value Value::string(const std::string& text) {
    return string(text.c_str());
}
Value Value::string(const char* text) {
    LocaleScope scope;
    return Value(plist_new_string(text));
}
Value Value::real(double number) {
    LocaleScope scope;
    return Value(plist_new_real(number));
}
Value Value::integer(int64_t number) {
    LocaleScope scope;
    return Value(plist_new_uint(static_cast<uint64_t>(number)));
}
Value Value::boolean(bool flag) {
    LocaleScope scope;
    return Value(plist_new_bool(flag ? 1 : 0));
}
Value Value::array() {
    LocaleScope scope;
    return Value(plist_new_array());
}
Value Value::dictionary() {
    LocaleScope scope;
    return Value(plist_new_dict());
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        if (p_) {
            LocaleScope scope;
            plist_free(p_);
        }
        p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
}

Value::~Value() {
    if (p_) {
        LocaleScope scope;
        plist_free(p_);
    }
}

void Value::append(Value&& item) {
    if (!p_ || !item.p_) return;
    LocaleScope scope;
    plist_array_append_item(p_, std::exchange(item.p_, nullptr));
}

void Value::set(const char* key, Value&& item) {
    if (!p_ || !item.p_) return;
    LocaleScope scope;
    plist_dict_set_item(p_, key, std::exchange(item.p_, nullptr));
}

Bytes& Bytes::operator=(Bytes&& other) noexcept {
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

// Both writers hand out buffers from malloc (their free functions only call free).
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
    return written ? std::move(*written) : Bytes();
}

Bytes toBinary(const Value& value) {
    if (!value) return {};
    LocaleScope scope;
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(value.p_, &bytes, &length);
    return Bytes(bytes, bytes ? length : 0);
}

} // namespace platform::plist
