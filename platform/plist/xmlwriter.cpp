/*
 * Writes an XML property list as text into one growing buffer: the constructor puts the fixed
 * header first, and finish() adds the footer. The public calls drive a stack of Frame records, one
 * per open container. beginValue() completes a pending opening tag and indents. The container
 * calls push and pop frames, and key() records the name that path() uses in error messages. Each
 * failure goes through fail(), which keeps only the first message; after that drain() stops
 * feeding the sink and finish() returns the message. value() walks a whole tree through these same
 * calls.
 */
#include "platform/plist/xmlwriter.h"

#include "platform/plist/text.h"
#include "platform/plist/tree.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <new>

namespace platform::plist {

namespace {

constexpr std::string_view header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                    "<plist version=\"1.0\">\n";
constexpr std::string_view footer = "</plist>\n";

// Bytes that are copied as they are: printable ASCII but the three that need escaping, tab and line
// feed. Everything else takes the slow path (escapes, refusals, multi-byte characters).
constexpr std::array<bool, 256> plainBytes = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[c] = c != '<' && c != '>' && c != '&';
    // The array starts all false, so bytes 0x00 to 0x1F other than tab and line feed, and every
    // byte from 0x80 up, take the slow path. For example, a carriage return (0x0D) is sent there
    // to become "&#13;".
    plain['\t'] = plain['\n'] = true;
    return plain;
}();

} // namespace

// The buffer is reserved before the header is appended. From an empty buffer, reserve() picks
// max(4096, 65536), which is 65536.
XMLWriter::XMLWriter() {
    reserve(64 * 1024);
    append(header);
}

// The delegated constructor runs before sink_ is set. The header therefore stays in the buffer and
// reaches the sink with the first drain().
XMLWriter::XMLWriter(Sink sink) : XMLWriter() {
    sink_ = std::move(sink);
}

XMLWriter::~XMLWriter() {
    std::free(data_);
}

void XMLWriter::reserve(size_t more) {
    // A writer with a sink keeps one buffer's worth: what is written goes to the sink first.
    if (sink_) {
        drain();
        // After a drain size_ is zero, so the buffer grows only when a single piece is larger than
        // the whole buffer, for example one unescaped run of 100 KiB against 64 KiB.
        if (size_ + more <= capacity_) return;
    }
    // The buffer doubles but never ends below what is needed. With capacity 65536, size 65000 and
    // 2000 more bytes, it becomes 131072. If realloc fails, data_ still holds the old block for
    // the destructor to free.
    size_t capacity = capacity_ ? capacity_ * 2 : 4096;
    if (capacity < size_ + more) capacity = size_ + more;
    auto* grown = static_cast<char*>(std::realloc(data_, capacity));
    if (!grown) throw std::bad_alloc();
    data_ = grown;
    capacity_ = capacity;
}

void XMLWriter::indent(size_t depth) {
    static constexpr std::string_view tabs =
        "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    // Depths longer than the literal are written in whole copies of it and then the rest. Depth
    // zero appends nothing, because append() returns early on size 0.
    while (depth > tabs.size()) {
        append(tabs);
        depth -= tabs.size();
    }
    append(tabs.data(), depth);
}

// Builds a name such as "levels[2].name": dictionary keys are joined with dots and array positions
// are added in brackets. It stops at a dictionary whose key has not been written, since no value
// below it has a key path yet.
std::string XMLWriter::path() const {
    std::string out;
    for (const Frame& frame : frames_) {
        if (frame.dictionary) {
            if (!frame.keyed) break;
            if (!out.empty()) out += '.';
            out += frame.key;
        } else {
            out += '[' + std::to_string(frame.index) + ']';
        }
    }
    return out;
}

void XMLWriter::fail(std::string_view message) {
    if (!error_.empty()) return;
    // The path is taken when the failure happens, so it names the value being written at that
    // moment.
    const std::string where = path();
    error_ = where.empty() ? std::string(message) : where + ": " + std::string(message);
}

void XMLWriter::beginValue() {
    // A root scalar or container gets no indent. A second root value is recorded as a failure, and
    // its text is still appended, but finish() then refuses the output.
    if (frames_.empty()) {
        if (complete_) fail("a property list holds one value at its root");
        return;
    }
    Frame& frame = frames_.back();
    // The first child completes the parent's "<dict" or "<array" tag. A container that never gets
    // a child can then close as "<dict/>".
    if (!frame.open) {
        append(">\n", 2);
        frame.open = true;
    }
    // An array takes the index before counting, so its first element has index 0 in error paths.
    if (!frame.dictionary) frame.index = frame.count++;
    indent(frames_.size());
}

void XMLWriter::beginContainer(bool dictionary) {
    beginValue();
    if (dictionary)
        append("<dict", 5);
    else
        append("<array", 6);
    // The frame starts closed (its tag has no '>'), unkeyed, and with zero counts.
    frames_.push_back({dictionary, false, false, {}, 0, 0});
}

void XMLWriter::endContainer(bool dictionary) {
    // Ending the wrong kind, or ending with nothing open, writes nothing and only records the
    // failure.
    if (frames_.empty() || frames_.back().dictionary != dictionary) {
        fail("containers closed out of order");
        return;
    }
    const bool open = frames_.back().open;
    frames_.pop_back();
    if (!open) {
        append("/>\n", 3);
    } else {
        // Indents with the parent's depth, because the frame is already popped. The closing tag
        // therefore lines up with the opening one.
        indent(frames_.size());
        append(dictionary ? std::string_view("</dict>\n") : std::string_view("</array>\n"));
    }
    if (frames_.empty()) complete_ = true;
}

void XMLWriter::beginDictionary() {
    beginContainer(true);
}
void XMLWriter::endDictionary() {
    endContainer(true);
}
void XMLWriter::beginArray() {
    beginContainer(false);
}
void XMLWriter::endArray() {
    endContainer(false);
}

void XMLWriter::key(std::string_view key) {
    if (frames_.empty() || !frames_.back().dictionary) {
        fail("a key outside a dictionary");
        return;
    }
    Frame& frame = frames_.back();
    if (!frame.open) {
        append(">\n", 2);
        frame.open = true;
    }
    indent(frames_.size());
    append("<key>", 5);
    // keyed is cleared before escaping. If the key fails, path() then stops at this dictionary and
    // does not name the previous key.
    frame.keyed = false;
    if (!escaped(key)) return;
    append("</key>\n", 7);
    // frame.key views the caller's text. That text must stay alive while its value is written,
    // because a failure then reads it through path().
    frame.key = key;
    frame.keyed = true;
}

bool XMLWriter::escaped(std::string_view text) {
    // Plain bytes and valid multi-byte characters stay in the current run, which is copied with
    // one append. An escape first flushes the run and then writes its replacement: "a<b" becomes
    // "a", "&lt;", then "b".
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    const auto end = p + text.size();
    auto run = p;
    while (p < end) {
        const unsigned char c = *p;
        if (plainBytes[c]) {
            ++p;
            continue;
        }
        if (c >= 0x80) {
            char32_t character;
            const size_t n = text::decodeUTF8(p, end, character);
            // A return of 0 from decodeUTF8 marks a byte sequence that is not UTF-8.
            if (n == 0) {
                fail("the text is not valid UTF-8, which an XML property list cannot hold");
                return false;
            }
            if (character == 0xFFFE || character == 0xFFFF) {
                fail("the text holds " + text::codePoint(character) +
                     ", which an XML property list cannot hold");
                return false;
            }
            p += n;
            continue;
        }
        std::string_view replacement;
        switch (c) {
        case '<':
            replacement = "&lt;";
            break;
        case '>':
            replacement = "&gt;";
            break;
        case '&':
            replacement = "&amp;";
            break;
        case '\r':
            replacement = "&#13;";
            break;
        // Reached only for control bytes below 0x20 other than tab, line feed and carriage return;
        // DEL (0x7F) counts as plain.
        default:
            fail("the text holds " + text::codePoint(c) + ", which an XML property list cannot hold");
            return false;
        }
        append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
        append(replacement);
        run = ++p;
    }
    append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
    return true;
}

void XMLWriter::element(std::string_view open, std::string_view content, std::string_view close) {
    beginValue();
    append(open);
    append(content);
    append(close);
    // A scalar written with no container open is the whole root value.
    if (frames_.empty()) complete_ = true;
}

void XMLWriter::string(std::string_view text) {
    beginValue();
    append("<string>", 8);
    // The closing tag is written only after the escape succeeds.
    if (!escaped(text)) return;
    append("</string>\n", 10);
    if (frames_.empty()) complete_ = true;
}

void XMLWriter::real(double number) {
    // As the reference library writes them: 17 significant digits in printf's %g form, "0.0" for
    // either zero, and words for the values that are no numbers.
    char buffer[64];
    std::string_view text;
    // NaN is tested first because every comparison with it is false. Both +0 and -0 compare equal
    // to 0 and give "0.0". Otherwise 0.1 becomes "0.10000000000000001" and 1e20 becomes "1e+20".
    if (std::isnan(number)) {
        text = "nan";
    } else if (std::isinf(number)) {
        text = number > 0 ? "+infinity" : "-infinity";
    } else if (number == 0) {
        text = "0.0";
    } else {
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general, 17);
        text = std::string_view(buffer, static_cast<size_t>(result.ptr - buffer));
    }
    element("<real>", text, "</real>\n");
}

template <class N> void XMLWriter::integerElement(N number) {
    // 24 bytes hold any 64-bit value; the longest, the int64 minimum with its sign, takes 20.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    element("<integer>", std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)), "</integer>\n");
}

void XMLWriter::integer(int64_t number) {
    integerElement(number);
}

void XMLWriter::unsignedInteger(uint64_t number) {
    integerElement(number);
}

void XMLWriter::boolean(bool flag) {
    // The whole tag goes in `open`; the empty content and close append nothing.
    element(flag ? std::string_view("<true/>\n") : std::string_view("<false/>\n"), {}, {});
}

void XMLWriter::value(Node root) {
    using detail::Item;
    // The open containers and the position of the next element or entry in each.
    struct Level {
        const Item* container;
        uint32_t next;
    };
    std::vector<Level> stack;
    // Without a tree item nothing is written, and the writer stays incomplete.
    const Item* item = detail::Access::item(root);
    if (!item) return;
    for (;;) {
        // Each item is written here. A container is only opened and pushed; its children come from
        // the loop below.
        switch (item->type) {
        case Type::String:
            string(item->text());
            break;
        case Type::Real:
            real(item->real);
            break;
        case Type::Integer:
            if (item->isUnsigned())
                unsignedInteger(static_cast<uint64_t>(item->integer));
            else
                integer(item->integer);
            break;
        case Type::Boolean:
            boolean(item->flag);
            break;
        case Type::Array:
            beginArray();
            stack.push_back({item, 0});
            break;
        case Type::Dictionary:
            beginDictionary();
            stack.push_back({item, 0});
            break;
        default:
            fail(std::string(describe(item->type)) + " cannot be written to an XML property list");
            break;
        }
        if (failed()) return;
        // The next value to write, closing the containers that are done.
        item = nullptr;
        // Finds the next item depth first. A dictionary stores key and value in turn, so entry
        // `at` is items[2*at] and items[2*at+1]: entry 1 of a two-entry dictionary uses items[2]
        // and items[3]. Containers that have run out are closed and popped.
        while (!stack.empty() && !item) {
            Level& level = stack.back();
            const bool dictionary = level.container->type == Type::Dictionary;
            if (level.next < level.container->size) {
                const uint32_t at = level.next++;
                if (dictionary) {
                    key(level.container->items[2 * at].text());
                    if (failed()) return;
                    item = &level.container->items[2 * at + 1];
                } else {
                    item = &level.container->items[at];
                }
            } else {
                if (dictionary)
                    endDictionary();
                else
                    endArray();
                stack.pop_back();
            }
        }
        // The stack is empty, so the root value is complete.
        if (!item) return;
    }
}

void XMLWriter::drain() {
    // After a failure buffered bytes are dropped rather than sent. size_ is reset in every case so
    // the buffer is reused.
    if (size_ > 0 && !failed() && !sink_(std::string_view(data_, size_)))
        fail("the written property list could not be stored");
    size_ = 0;
}

Result<Bytes> XMLWriter::finish() {
    // The document needs a finished root value and no open container.
    if (!failed() && (!complete_ || !frames_.empty())) fail("the property list is incomplete");
    if (failed()) return Result<Bytes>::failure(error_);
    append(footer);
    if (sink_) {
        drain();
        if (failed()) return Result<Bytes>::failure(error_);
        return Result<Bytes>(Bytes());
    }
    Bytes bytes = detail::Access::bytes(data_, size_);
    // The buffer now belongs to the returned Bytes. Clearing data_ keeps the destructor's free
    // away from it.
    data_ = nullptr;
    size_ = capacity_ = 0;
    return Result<Bytes>(std::move(bytes));
}

} // namespace platform::plist
