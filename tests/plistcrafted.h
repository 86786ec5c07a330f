#pragma once
// Hostile property lists, made small: each one once crashed, hung or exhausted a reader that trusted
// its input. A strict reader refuses every one of them quickly and cleanly.

#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <string>
#include <vector>

namespace plistcrafted {

inline std::string xml(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// A binary property list put together object by object (4-byte references and offsets).
class Binary {
public:
    size_t add(const std::string& object) {
        objects_.push_back({object, none, 0});
        return objects_.size() - 1;
    }
    // Another object number for the bytes `skip` bytes into an object added before.
    size_t alias(size_t object, size_t skip = 0) {
        objects_.push_back({"", object, skip});
        return objects_.size() - 1;
    }
    static std::string ref(uint32_t index) {
        std::string out;
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((index >> shift) & 0xFF);
        return out;
    }
    // A container marker with its count (kind 0xA: array, 0xD: dictionary, 0x5: ASCII text, ...).
    static std::string marker(unsigned kind, uint32_t count) {
        std::string out;
        if (count < 15) {
            out += static_cast<char>((kind << 4) | count);
        } else {
            out += static_cast<char>((kind << 4) | 0xF);
            out += '\x12';
            out += ref(count);
        }
        return out;
    }
    static std::string array(const std::vector<uint32_t>& refs) {
        std::string out = marker(0xA, static_cast<uint32_t>(refs.size()));
        for (uint32_t r : refs)
            out += ref(r);
        return out;
    }
    // A list of objects 1 ... count: as object 0, of the objects that follow it.
    static std::string arrayOfNext(uint32_t count) {
        std::vector<uint32_t> refs(count);
        std::iota(refs.begin(), refs.end(), uint32_t{1});
        return array(refs);
    }

    std::string bytes(uint64_t top = 0) const {
        std::string out = "bplist00";
        std::vector<uint32_t> offsets;
        for (const Object& object : objects_) {
            offsets.push_back(static_cast<uint32_t>(out.size()));
            out += object.bytes;
        }
        for (size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i].within != none)
                offsets[i] = offsets[objects_[i].within] + static_cast<uint32_t>(objects_[i].skip);
        const uint64_t table = out.size();
        for (uint32_t offset : offsets)
            out += ref(offset);
        out += std::string(6, '\0');
        out += '\x04'; // offset size
        out += '\x04'; // reference size
        auto be64 = [&](uint64_t v) {
            for (int shift = 56; shift >= 0; shift -= 8)
                out += static_cast<char>((v >> shift) & 0xFF);
        };
        be64(objects_.size());
        be64(top);
        be64(table);
        return out;
    }

private:
    static constexpr size_t none = SIZE_MAX;
    struct Object {
        std::string bytes;
        size_t within; // an alias: the object it lies in
        size_t skip;
    };
    std::vector<Object> objects_;
};

// Closing tags hidden in a processing instruction before the root, then lists nested far deeper
// than the limit.
inline std::string deepXMLBehindProcessingInstruction(int depth = 200000) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?hide ";
    for (int i = 0; i < 1000; ++i)
        out += "</array>";
    out += "?>\n<plist version=\"1.0\">\n";
    out.reserve(out.size() + static_cast<size_t>(depth) * 15 + 20);
    for (int i = 0; i < depth; ++i)
        out += "<array>";
    for (int i = 0; i < depth; ++i)
        out += "</array>";
    return out + "\n</plist>\n";
}

// An array holding a chain of lists nested far deeper than the limit, then a reference to no object.
inline std::string deepBinaryChainBeforeBadReference(uint32_t depth = 100000) {
    Binary b;
    b.add(Binary::array({1, 0xFFFFFFF0u}));
    for (uint32_t i = 1; i <= depth; ++i)
        b.add(Binary::array({i + 1}));
    b.add(Binary::array({}));
    return b.bytes();
}

// Each level a list of `width` references to the next: width^levels values once expanded, from a few
// hundred bytes.
inline std::string referenceBomb(uint32_t levels = 12, uint32_t width = 12) {
    Binary b;
    for (uint32_t level = 0; level < levels; ++level)
        b.add(Binary::array(std::vector<uint32_t>(width, level + 1)));
    b.add("\x10\x07"); // the integer 7
    return b.bytes();
}

// A list of `count` object numbers that all stand for one list of `count` references to a value: read
// once per number, the copies take count^2 items.
inline std::string sharedOffsets(uint32_t count = 1000) {
    Binary b;
    b.add(Binary::arrayOfNext(count));
    const size_t shared = b.add(Binary::array(std::vector<uint32_t>(count, count + 1)));
    for (uint32_t i = 1; i < count; ++i)
        b.alias(shared);
    b.add("\x10\x07"); // the integer 7
    return b.bytes();
}

// A list of `count` texts that overlap: each starts four bytes into the one before and runs to the
// end of them all, so they hold about 2 x count^2 bytes together.
inline std::string overlappingTexts(uint32_t count = 1000) {
    Binary b;
    b.add(Binary::arrayOfNext(count));
    std::string texts;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t length = 4 * (count - 1 - i) + 1;
        texts += "\x5F\x11"; // an 8-bit text whose length is a 2-byte integer
        texts += static_cast<char>(length >> 8);
        texts += static_cast<char>(length & 0xFF);
    }
    texts += 'x';
    const size_t first = b.add(texts);
    for (uint32_t i = 1; i < count; ++i)
        b.alias(first, 4 * i);
    return b.bytes();
}

// An object list: `count` one-byte references to one empty dictionary, each decoding into a whole
// record.
inline std::string sharedEmptyDictionaries(uint32_t count = 100000) {
    std::string out = "bplist00";
    out += Binary::marker(0xA, count);
    out += std::string(count, '\x01');
    const uint32_t dictionary = static_cast<uint32_t>(out.size());
    out += '\xD0';
    const uint64_t table = out.size();
    out += Binary::ref(8) + Binary::ref(dictionary);
    out += std::string(6, '\0');
    out += '\x04'; // offset size
    out += '\x01'; // reference size
    for (uint64_t v : {uint64_t{2}, uint64_t{0}, table})
        for (int shift = 56; shift >= 0; shift -= 8)
            out += static_cast<char>((v >> shift) & 0xFF);
    return out;
}

// An array that holds itself, and a dictionary and an array that hold each other.
inline std::string selfReferringArray() {
    Binary b;
    b.add(Binary::array({0}));
    return b.bytes();
}
inline std::string mutuallyReferringContainers() {
    Binary b;
    b.add(Binary::marker(0xD, 1) + Binary::ref(2) + Binary::ref(1)); // {"k": object 1}
    b.add(Binary::array({0}));
    b.add(Binary::marker(0x5, 1) + "k");
    return b.bytes();
}

// A dictionary whose key holds U+0000: {"a\0b": 1}.
inline std::string nulKey() {
    Binary b;
    b.add(Binary::marker(0xD, 1) + Binary::ref(1) + Binary::ref(2));
    b.add(Binary::marker(0x5, 3) + std::string("a\0b", 3));
    b.add("\x10\x01");
    return b.bytes();
}

// A list of one 8-bit text ("caf\xE9", Latin-1) and one UTF-16 text with an unpaired surrogate.
inline std::string latin1Text() {
    Binary b;
    b.add(Binary::array({1}));
    b.add(Binary::marker(0x5, 4) + "caf\xE9");
    return b.bytes();
}
inline std::string unpairedSurrogate() {
    Binary b;
    b.add(Binary::array({1}));
    b.add(Binary::marker(0x6, 2) + std::string("\x00\x61\xD8\x00", 4));
    return b.bytes();
}

// XML documents the old pre-scan let through or read wrongly.
inline std::vector<std::string> malformedXML() {
    return {
        xml("<array><real >abc</real ></array>"),
        xml("<array><real>abc<!-- --></real></array>"),
        xml("<array><integer>18446744073709551616<!-- --></integer></array>"),
        xml("<array><integer >1x</integer></array>"),
        xml("<array><string>caf\xE9</string></array>"), // not UTF-8
        xml("<array><string>a\x01</string></array>"),   // no XML character
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY e "
        "\"eeeeeeeeee\">]>\n<plist><string>&e;</string></plist>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist><string>&unknown;</string></plist>",
        xml("<dict><key>a</key></dict>"),
        xml("<dict><string>a</string><string>b</string></dict>"),
        xml("<array><key>a</key></array>"),
        xml("<array><date>2001-02-30T00:00:00Z</date></array>"),
        xml("<array><data>QUJD=</data></array>"),
        xml("<array><true>yes</true></array>"),
        xml("<array><string>a<true/></string></array>"),
        xml("<array>loose text</array>"),
        xml("<array><float>1</float></array>"),
        xml("<string>a</string><string>b</string>"),
        xml(""),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<key>a</key>\n",
    };
}

} // namespace plistcrafted
