#pragma once
// A streaming writer of XML property lists: values go straight into the output text as they are
// handed over, with no tree in between. The output is laid out exactly as the reference library
// lays it out (XML declaration, property-list DOCTYPE, one tab per nesting level, `<array/>` and
// `<dict/>` for empty containers, reals with 17 significant digits).
//
// XML cannot carry every text: U+0000 and the other control characters but tab, line feed and
// carriage return, U+FFFE, U+FFFF and bytes that are not UTF-8 make the whole write fail, with the
// key path of the text in the message (`levels[2].name: ...`). A carriage return is written as a
// character reference, since a reader of XML would otherwise turn it into a line feed.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plist/plist.h"

namespace platform::plist {

class XMLWriter {
public:
    // Takes a piece of the document; false when it could not (the write then fails).
    using Sink = std::function<bool(std::string_view piece)>;

    XMLWriter();
    // Hands the document to `sink` in pieces as it is written, rather than keeping it whole: a large
    // document costs a piece's memory, not its size.
    explicit XMLWriter(Sink sink);
    ~XMLWriter();
    XMLWriter(const XMLWriter&) = delete;
    XMLWriter& operator=(const XMLWriter&) = delete;

    // Containers. Inside a dictionary every value follows its key.
    void beginDictionary();
    void endDictionary();
    void beginArray();
    void endArray();
    void key(std::string_view key);

    void string(std::string_view text);
    void real(double number);
    void integer(int64_t number);
    void unsignedInteger(uint64_t number);
    void boolean(bool flag);

    // A whole value of a tree (a document's or a built one), walked without recursion.
    void value(Node node);

    // Records why the write cannot be completed; the first failure is the one reported.
    void fail(std::string_view message);
    bool failed() const { return !error_.empty(); }

    // The document, once the one value at its root is complete; or why it could not be written. A
    // writer with a sink has handed it all over by then and gives no bytes.
    Result<Bytes> finish();

private:
    struct Frame {
        bool dictionary;
        bool open;            // the opening tag is complete (the container has an element)
        bool keyed;           // dictionaries: a key has been written for the value to come
        std::string_view key; // dictionaries: the key of the value being written
        size_t index;         // arrays: the position of the value being written
        size_t count;         // arrays: the elements written so far
    };

    void beginValue();
    void beginContainer(bool dictionary);
    void endContainer(bool dictionary);
    template <class N> void integerElement(N number);
    void element(std::string_view open, std::string_view content, std::string_view close);
    bool escaped(std::string_view text);
    void indent(size_t depth);
    void reserve(size_t more);
    // Hands what is written so far to the sink.
    void drain();
    void append(const char* data, size_t size) {
        if (size == 0) return;
        if (size_ + size > capacity_) reserve(size);
        std::memcpy(data_ + size_, data, size);
        size_ += size;
    }
    void append(std::string_view s) { append(s.data(), s.size()); }
    void append(char c) {
        if (size_ + 1 > capacity_) reserve(1);
        data_[size_++] = c;
    }
    std::string path() const;

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    std::vector<Frame> frames_;
    Sink sink_;
    bool complete_ = false;
    std::string error_;
};

} // namespace platform::plist
