// Reading XML property lists. The tree is built with a stack of open elements, each container's values
// gathered at the end of one list and moved into the arena when it closes; the elements and texts come
// from one of two readers:
// - a quick one of our own for the plain XML that property lists are written in (an XML declaration,
//   a document type without declarations of its own, elements with plain attributes, texts in UTF-8
//   with the five named entities and character references, comments). It reads the whole text at once
//   and checks it as XML as it goes; on anything else, or on anything wrong, it stops and gives way to
// - Expat, which reads every XML, checks it (well-formedness, UTF-8, entities) and says where a fault
//   lies. What the quick reader accepts, Expat reads to the same tree: the quick reader only saves time.

#include "platform/plist/numbers.h"
#include "platform/plist/text.h"
#include "platform/plist/tree.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace platform::plist::detail {

namespace {

enum class Element : uint8_t { Plist, Array, Dict, Key, String, Real, Integer, Date, Data, True, False };

bool isContainer(Element e) {
    return e == Element::Array || e == Element::Dict;
}
bool holdsText(Element e) {
    return e >= Element::Key && e <= Element::Data;
}

std::optional<Element> elementNamed(std::string_view n) {
    switch (n.size()) {
    case 3:
        if (n == "key") return Element::Key;
        break;
    case 4:
        if (n == "dict") return Element::Dict;
        if (n == "real") return Element::Real;
        if (n == "true") return Element::True;
        if (n == "date") return Element::Date;
        if (n == "data") return Element::Data;
        break;
    case 5:
        if (n == "array") return Element::Array;
        if (n == "false") return Element::False;
        if (n == "plist") return Element::Plist;
        break;
    case 6:
        if (n == "string") return Element::String;
        break;
    case 7:
        if (n == "integer") return Element::Integer;
        break;
    }
    return std::nullopt;
}

const char* nameOf(Element e) {
    static const char* const names[] = {"plist",   "array", "dict", "key",  "string", "real",
                                        "integer", "date",  "data", "true", "false"};
    return names[static_cast<size_t>(e)];
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

class Reader {
public:
    // `size`: the list's whole size as known before reading it.
    Reader(size_t size, std::string& error) : size_(size), error_(error) { countBytes(0); }

    // Expat on the whole text.
    Storage* read(std::string_view bytes) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        if (!parser) {
            error_ = "out of memory";
            return nullptr;
        }
        parser_ = parser;
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> owner(parser, XML_ParserFree);
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &Reader::onStart, &Reader::onEnd);
        XML_SetCharacterDataHandler(parser, &Reader::onText);
        XML_SetEntityDeclHandler(parser, &Reader::onEntityDeclaration);
        XML_SetSkippedEntityHandler(parser, &Reader::onSkippedEntity);
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

        storage_ = std::make_unique<Storage>(std::clamp<size_t>(size_ / 2, 4096, size_t{4} << 20));
        if (!parse(bytes)) return nullptr;
        if (!root_) {
            error_ = "no value";
            return nullptr;
        }
        storage_->root = root_;
        return storage_.release();
    }

private:
    // Hands the text to Expat (in the largest pieces it takes).
    bool parse(std::string_view bytes) {
        constexpr size_t most = std::numeric_limits<int>::max();
        do {
            const size_t n = std::min(most, bytes.size());
            countBytes(n);
            const bool end = n == bytes.size();
            if (XML_Parse(parser_, bytes.data(), static_cast<int>(n), end ? XML_TRUE : XML_FALSE) !=
                XML_STATUS_OK) {
                if (outOfMemory_) throw std::bad_alloc(); // for the caller, past Expat
                if (error_.empty())
                    error_ = std::string(XML_ErrorString(XML_GetErrorCode(parser_))) + onLine();
                return false;
            }
            bytes.remove_prefix(n);
        } while (!bytes.empty());
        return true;
    }

    // The values the list may hold grow with the bytes read, beyond the size it was expected to have.
    void countBytes(size_t n) {
        read_ += n;
        limit_ = maximumItemsPerByte * std::max<size_t>({size_, read_, 1});
    }

    struct Open {
        Element element;
        uint32_t start; // containers: where their values begin in `values_`
        bool complete;  // plist: its one value has been read
    };

    // Expat is C: nothing may be thrown through it. A failed allocation stops the parser and is
    // thrown again once Expat has returned.
    template <class F> static void guarded(void* self, F&& handle) noexcept {
        auto* reader = static_cast<Reader*>(self);
        try {
            handle(*reader);
        } catch (const std::bad_alloc&) {
            reader->outOfMemory_ = true;
            XML_StopParser(reader->parser_, XML_FALSE);
        }
    }
    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char**) {
        guarded(self, [&](Reader& r) { r.start(name); });
    }
    static void XMLCALL onEnd(void* self, const XML_Char*) {
        guarded(self, [](Reader& r) { r.end(); });
    }
    static void XMLCALL onText(void* self, const XML_Char* s, int length) {
        guarded(self, [&](Reader& r) { r.characters(std::string_view(s, static_cast<size_t>(length))); });
    }
    static void XMLCALL onEntityDeclaration(void* self, const XML_Char* name, int, const XML_Char*, int,
                                            const XML_Char*, const XML_Char*, const XML_Char*,
                                            const XML_Char*) {
        guarded(self,
                [&](Reader& r) { r.fail(std::string("a declaration of the entity \"") + name + "\""); });
    }
    static void XMLCALL onSkippedEntity(void* self, const XML_Char* name, int) {
        guarded(self, [&](Reader& r) { r.fail(std::string("an unknown entity \"") + name + "\""); });
    }

public:
    // The quick reader on the whole text: the tree, or nothing when the text is not of the plain XML it
    // reads or holds a fault (Expat is to read it instead).
    Storage* readQuick(std::string_view bytes) {
        countBytes(bytes.size());
        storage_ = std::make_unique<Storage>(std::clamp<size_t>(size_ / 2, 4096, size_t{4} << 20));
        QuickText document{bytes.data(), bytes.data() + bytes.size()};
        if (!quickProlog(document) || !quickElements(document) || !quickEpilog(document) || !error_.empty() ||
            !root_)
            return nullptr;
        storage_->root = root_;
        return storage_.release();
    }

private:
    struct QuickText {
        const char* at;
        const char* end;
        size_t left() const { return static_cast<size_t>(end - at); }
        bool startsWith(std::string_view s) const {
            return left() >= s.size() && std::memcmp(at, s.data(), s.size()) == 0;
        }
        void skipBlanks() {
            while (at < end && isBlank(*at))
                ++at;
        }
    };

    // Bytes that end a plain run of text: markup, entities, line ends to normalise, the start of a
    // "]]>", control characters and everything beyond ASCII (checked as UTF-8 one by one).
    static const std::array<bool, 256>& special() {
        static const std::array<bool, 256> table = [] {
            std::array<bool, 256> t{};
            for (int c = 0; c < 256; ++c)
                t[static_cast<size_t>(c)] = c < 0x20 || c >= 0x80 || c == '<' || c == '&' || c == ']';
            t['\t'] = t['\n'] = false;
            return t;
        }();
        return table;
    }

    // XML's characters: tab, line feed, carriage return and all others from U+0020 on but the
    // surrogates, U+FFFE and U+FFFF.
    static bool isXMLCharacter(char32_t c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
               (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    }

    // The length of the XML character in UTF-8 at `p`, 0 when it is none.
    static size_t characterLength(const char* p, const char* end) {
        char32_t c;
        const size_t n = text::decodeUTF8(reinterpret_cast<const unsigned char*>(p),
                                          reinterpret_cast<const unsigned char*>(end), c);
        return n && isXMLCharacter(c) ? n : 0;
    }

    // Whether every byte of the span is an XML character (line ends as they are).
    static bool allCharacters(const char* p, const char* end) {
        const auto& stop = special();
        while (p < end) {
            if (!stop[static_cast<unsigned char>(*p)]) {
                ++p;
                continue;
            }
            if (*p == '<' || *p == '&' || *p == ']' || *p == '\r') {
                ++p;
                continue;
            }
            const size_t n = characterLength(p, end);
            if (n == 0) return false;
            p += n;
        }
        return true;
    }

    static bool isNameStart(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    }
    static bool isNameCharacter(char c) {
        return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }
    // An ASCII name; empty when there is none (or it goes on beyond ASCII).
    static std::string_view quickName(QuickText& t) {
        const char* start = t.at;
        if (t.at == t.end || !isNameStart(*t.at)) return {};
        while (t.at < t.end && isNameCharacter(*t.at))
            ++t.at;
        if (t.at < t.end && static_cast<unsigned char>(*t.at) >= 0x80) return {};
        return {start, static_cast<size_t>(t.at - start)};
    }
    // A quoted literal's contents, without '<' or '&' and of XML characters (a '<' cannot be in an
    // attribute; references in one are left to Expat); nothing when there is none.
    static std::optional<std::string_view> quickLiteral(QuickText& t) {
        if (t.at == t.end || (*t.at != '"' && *t.at != '\'')) return std::nullopt;
        const char quote = *t.at++;
        const char* start = t.at;
        const void* close = std::memchr(t.at, quote, t.left());
        if (!close) return std::nullopt;
        t.at = static_cast<const char*>(close);
        const std::string_view value(start, static_cast<size_t>(t.at - start));
        ++t.at;
        if (value.find_first_of("<&") != std::string_view::npos ||
            !allCharacters(start, start + value.size()))
            return std::nullopt;
        return value;
    }
    // `S? = S?`
    static bool quickEquals(QuickText& t) {
        t.skipBlanks();
        if (t.at == t.end || *t.at != '=') return false;
        ++t.at;
        t.skipBlanks();
        return true;
    }

    // A comment from just after its "<!--", through its "-->".
    static bool quickComment(QuickText& t) {
        const std::string_view rest(t.at, t.left());
        const size_t dashes = rest.find("--");
        // ("--" ends a comment, and only before '>')
        if (dashes == std::string_view::npos || dashes + 2 >= rest.size() || rest[dashes + 2] != '>')
            return false;
        if (!allCharacters(t.at, t.at + dashes)) return false;
        t.at += dashes + 3;
        return true;
    }

    // Whitespace and comments between the declarations and the elements.
    static bool quickMisc(QuickText& t) {
        for (;;) {
            t.skipBlanks();
            if (!t.startsWith("<!--")) return true;
            t.at += 4;
            if (!quickComment(t)) return false;
        }
    }

    // The byte-order mark, the XML declaration (version 1.0, in UTF-8), comments and the document type
    // (a name and an external identifier at most), up to the first element.
    bool quickProlog(QuickText& t) {
        if (t.startsWith("\xEF\xBB\xBF")) t.at += 3;
        if (t.startsWith("<?xml") && t.left() > 5 && isBlank(t.at[5])) {
            t.at += 5;
            bool version = false, encoding = false, standalone = false;
            for (;;) {
                const char* before = t.at;
                t.skipBlanks();
                if (t.startsWith("?>")) {
                    t.at += 2;
                    break;
                }
                if (t.at == before) return false; // (attributes stand apart)
                const std::string_view name = quickName(t);
                if (!quickEquals(t)) return false;
                const auto value = quickLiteral(t);
                if (!value) return false;
                // Each in its order, each once: version, encoding, standalone.
                if (name == "version" && !version && !encoding && !standalone) {
                    if (*value != "1.0") return false;
                    version = true;
                } else if (name == "encoding" && version && !encoding && !standalone) {
                    if (value->size() != 5 || (std::strncmp(value->data(), "UTF-8", 5) != 0 &&
                                               std::strncmp(value->data(), "utf-8", 5) != 0))
                        return false;
                    encoding = true;
                } else if (name == "standalone" && version && !standalone) {
                    if (*value != "yes" && *value != "no") return false;
                    standalone = true;
                } else {
                    return false;
                }
            }
            if (!version) return false;
        }
        if (!quickMisc(t)) return false;
        if (t.startsWith("<!DOCTYPE")) {
            t.at += 9;
            if (t.at == t.end || !isBlank(*t.at)) return false;
            t.skipBlanks();
            if (quickName(t).empty()) return false;
            const char* before = t.at;
            t.skipBlanks();
            const bool system = t.startsWith("SYSTEM"), publicId = t.startsWith("PUBLIC");
            if ((system || publicId) && t.at != before) {
                t.at += 6;
                if (t.at == t.end || !isBlank(*t.at)) return false;
                t.skipBlanks();
                if (publicId) {
                    const auto id = quickLiteral(t);
                    constexpr std::string_view pubid = " \r\n-'()+,./:=?;!*#@$_%";
                    if (!id) return false;
                    for (char c : *id)
                        if (!isNameStart(c) && !(c >= '0' && c <= '9') &&
                            pubid.find(c) == std::string_view::npos)
                            return false;
                    if (t.at == t.end || !isBlank(*t.at)) return false;
                    t.skipBlanks();
                }
                if (!quickLiteral(t)) return false;
                t.skipBlanks();
            }
            if (t.at == t.end || *t.at != '>') return false;
            ++t.at;
            if (!quickMisc(t)) return false;
        }
        return true;
    }

    // After the document's element: whitespace and comments alone.
    static bool quickEpilog(QuickText& t) { return quickMisc(t) && t.at == t.end; }

    // A reference from just after its '&', added to the open text.
    bool quickReference(QuickText& t) {
        const void* semicolon = std::memchr(t.at, ';', std::min<size_t>(t.left(), 12));
        if (!semicolon) return false;
        const std::string_view name(t.at, static_cast<size_t>(static_cast<const char*>(semicolon) - t.at));
        t.at += name.size() + 1;
        if (name.empty()) return false;
        if (name[0] != '#') {
            static constexpr std::pair<std::string_view, std::string_view> named[] = {
                {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}};
            for (const auto& [entity, character] : named)
                if (name == entity) {
                    characters(character);
                    return true;
                }
            return false; // (Expat tells a declared entity from an unknown one)
        }
        const bool hex = name.size() > 1 && name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) return false;
        uint32_t code = 0;
        for (char c : digits) {
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
            if (code > 0x10FFFF) return false;
        }
        if (!isXMLCharacter(code)) return false;
        std::string utf8;
        text::appendUTF8(utf8, code);
        characters(utf8);
        return true;
    }

    // Text up to the next markup other than a comment, handed over in runs: references replaced,
    // line ends made "\n".
    bool quickText(QuickText& t) {
        const auto& stop = special();
        for (;;) {
            const char* start = t.at;
            while (t.at < t.end && !stop[static_cast<unsigned char>(*t.at)])
                ++t.at;
            if (t.at != start) characters(std::string_view(start, static_cast<size_t>(t.at - start)));
            if (t.at == t.end) return true;
            switch (*t.at) {
            case '<':
                if (!t.startsWith("<!--")) return true;
                t.at += 4;
                if (!quickComment(t)) return false;
                break;
            case '&':
                ++t.at;
                if (!quickReference(t)) return false;
                break;
            case '\r':
                ++t.at;
                if (t.at < t.end && *t.at == '\n') ++t.at;
                characters("\n");
                break;
            case ']':
                if (t.startsWith("]]>")) return false;
                ++t.at;
                characters("]");
                break;
            default: {
                const size_t n = characterLength(t.at, t.end);
                if (n == 0) return false;
                characters(std::string_view(t.at, n));
                t.at += n;
            }
            }
            if (!error_.empty()) return false;
        }
    }

    // The document's element and everything in it.
    bool quickElements(QuickText& t) {
        // (the elements open are those the tree has open: it takes only the names it knows, as written)
        do {
            if (!open_.empty() && holdsText(open_.back().element)) {
                if (!quickText(t)) return false;
            } else {
                // (only blanks or comments stand between the elements of a container)
                if (!quickMisc(t)) return false;
            }
            if (t.at == t.end || *t.at != '<' || t.left() < 2) return false;
            ++t.at;
            if (*t.at == '/') {
                ++t.at;
                const std::string_view name = quickName(t);
                t.skipBlanks();
                if (open_.empty() || name != nameOf(open_.back().element) || t.at == t.end || *t.at != '>')
                    return false;
                ++t.at;
                end();
            } else {
                const std::string_view name = quickName(t);
                if (name.empty()) return false; // (declarations, instructions and sections too)
                std::array<std::string_view, 4> attributes;
                size_t count = 0;
                for (;;) {
                    const char* before = t.at;
                    t.skipBlanks();
                    if (t.at == t.end) return false;
                    if (*t.at == '>' || *t.at == '/') break;
                    if (t.at == before || count == attributes.size()) return false;
                    const std::string_view attribute = quickName(t);
                    if (attribute.empty() || std::find(attributes.begin(), attributes.begin() + count,
                                                       attribute) != attributes.begin() + count)
                        return false;
                    attributes[count++] = attribute;
                    if (!quickEquals(t) || !quickLiteral(t)) return false;
                }
                const bool empty = *t.at == '/';
                if (empty && (t.left() < 2 || t.at[1] != '>')) return false;
                t.at += empty ? 2 : 1;
                start(name);
                if (empty && error_.empty()) end();
            }
            if (!error_.empty()) return false;
        } while (!open_.empty());
        return true;
    }

    std::string onLine() const { return " on line " + std::to_string(XML_GetCurrentLineNumber(parser_)); }

    void fail(const std::string& message) {
        if (!error_.empty() || outOfMemory_) return;
        if (!parser_) {
            // The quick reader gives way to Expat, which finds the same fault and says where.
            error_ = message;
            return;
        }
        error_ = message + onLine();
        XML_StopParser(parser_, XML_FALSE);
    }

    void start(std::string_view name) {
        if (!error_.empty()) return;
        const auto element = elementNamed(name);
        if (!element) return fail("an unknown element <" + std::string(name) + ">");
        if (open_.empty()) {
            // The document: <plist> around one value, or the value alone.
            if (*element == Element::Key) return fail("<key> outside a <dict>");
        } else {
            const Open& parent = open_.back();
            switch (parent.element) {
            case Element::Plist:
                if (*element == Element::Plist || *element == Element::Key)
                    return fail("<" + std::string(name) + "> inside <plist>");
                if (parent.complete) return fail("a second value inside <plist>");
                break;
            case Element::Array:
                if (*element == Element::Plist || *element == Element::Key)
                    return fail("<" + std::string(name) + "> inside <array>");
                break;
            case Element::Dict: {
                const bool expectingKey = (values_.size() - parent.start) % 2 == 0;
                if (*element == Element::Plist) return fail("<plist> inside <dict>");
                if (expectingKey && *element != Element::Key)
                    return fail("<" + std::string(name) + "> where <dict> expects a <key>");
                if (!expectingKey && *element == Element::Key) return fail("a <key> without a value");
                break;
            }
            default:
                return fail("<" + std::string(name) + "> inside <" + nameOf(parent.element) + ">");
            }
        }
        if (isContainer(*element) && ++depth_ > maximumDepth) return fail("nesting too deep");
        if (holdsText(*element)) text_.clear();
        open_.push_back({*element, static_cast<uint32_t>(values_.size()), false});
    }

    void end() {
        if (!error_.empty()) return;
        const Open closing = open_.back();
        open_.pop_back();
        Item item = scalarItem(Type::Invalid);
        switch (closing.element) {
        case Element::Plist:
            if (!closing.complete) return fail("<plist> without a value");
            return;
        case Element::Array:
        case Element::Dict: {
            const size_t count = values_.size() - closing.start;
            const bool dict = closing.element == Element::Dict;
            if (dict && count % 2 != 0) return fail("a <key> without a value");
            item.type = dict ? Type::Dictionary : Type::Array;
            item.size = static_cast<uint32_t>(dict ? count / 2 : count);
            Item* block = storage_->arena.items(count);
            if (count) std::memcpy(static_cast<void*>(block), &values_[closing.start], count * sizeof(Item));
            item.items = block;
            values_.resize(closing.start);
            --depth_;
            break;
        }
        case Element::Key:
            item.type = Type::String;
            item.bytes = key(text_);
            item.size = static_cast<uint32_t>(text_.size());
            break;
        case Element::String:
            item.type = Type::String;
            item.bytes = storage_->arena.text(text_);
            item.size = static_cast<uint32_t>(text_.size());
            break;
        case Element::Real: {
            std::string problem;
            const auto v = numbers::readReal(text_, problem);
            if (!v) return fail(problem);
            item.type = Type::Real;
            item.real = *v;
            break;
        }
        case Element::Integer: {
            std::string problem;
            const auto v = numbers::readInteger(text_, problem);
            if (!v) return fail(problem);
            item = integerItem(v->bits, v->isUnsigned);
            break;
        }
        case Element::Date: {
            const auto v = numbers::readDate(text_);
            if (!v) return fail("misformatted date \"" + std::string(numbers::trimmed(text_)) + "\"");
            item.type = Type::Date;
            item.real = *v;
            break;
        }
        case Element::Data: {
            std::string decoded;
            if (!numbers::readBase64(text_, decoded)) return fail("misformatted data");
            item.type = Type::Data;
            item.bytes = storage_->arena.text(decoded);
            item.size = static_cast<uint32_t>(decoded.size());
            break;
        }
        case Element::True:
        case Element::False:
            item.type = Type::Boolean;
            item.flag = closing.element == Element::True;
            break;
        }
        if (++items_ > limit_) return fail("more values than the property list's size allows");
        if (open_.empty()) {
            Item* root = storage_->arena.items(1);
            *root = item;
            root_ = root;
        } else if (open_.back().element == Element::Plist) {
            Item* root = storage_->arena.items(1);
            *root = item;
            root_ = root;
            open_.back().complete = true;
        } else {
            values_.push_back(item);
        }
    }

    // Keys repeat throughout a document: each distinct one is kept once (as far as a small table of
    // recent keys can tell).
    const char* key(std::string_view text) {
        constexpr size_t longest = 64;
        if (text.size() > longest) return storage_->arena.text(text);
        uint32_t hash = 2166136261u;
        for (char c : text)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        KnownKey& known = keys_[hash % keys_.size()];
        if (known.bytes && known.size == text.size() &&
            std::memcmp(known.bytes, text.data(), text.size()) == 0)
            return known.bytes;
        known = {storage_->arena.text(text), static_cast<uint32_t>(text.size())};
        return known.bytes;
    }

    void characters(std::string_view s) {
        if (!error_.empty() || open_.empty()) return;
        const Element e = open_.back().element;
        if (holdsText(e)) {
            text_.append(s);
            return;
        }
        for (char c : s)
            if (!isBlank(c)) {
                const std::string_view shown = numbers::trimmed(s).substr(0, 40);
                return fail("the text \"" + std::string(shown) + "\" inside <" + nameOf(e) + ">");
            }
    }

    const size_t size_;
    std::string& error_;
    size_t read_ = 0, limit_ = 0;
    XML_Parser parser_ = nullptr;
    std::unique_ptr<Storage> storage_;
    std::vector<Open> open_;
    std::vector<Item> values_;
    std::string text_;
    struct KnownKey {
        const char* bytes = nullptr;
        uint32_t size = 0;
    };
    std::array<KnownKey, 512> keys_{};
    const Item* root_ = nullptr;
    size_t items_ = 0;
    int depth_ = 0;
    bool outOfMemory_ = false;
};

} // namespace

Storage* readXMLQuickly(std::string_view bytes) {
    std::string error;
    return Reader(bytes.size(), error).readQuick(bytes);
}

Storage* readXMLWithExpat(std::string_view bytes, std::string& error) {
    return Reader(bytes.size(), error).read(bytes);
}

Storage* readXML(std::string_view bytes, std::string& error) {
    if (Storage* storage = readXMLQuickly(bytes)) return storage;
    return readXMLWithExpat(bytes, error);
}

} // namespace platform::plist::detail
