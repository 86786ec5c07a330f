// Reading XML property lists: Expat checks the XML (well-formedness, UTF-8, entities) and hands over
// elements and text one at a time, from the bytes as they come; the tree is built with a stack of open
// elements, each container's values gathered at the end of one list and moved into the arena when it
// closes.

#include "platform/plist/numbers.h"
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

std::optional<Element> elementNamed(const char* name) {
    const std::string_view n(name);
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

    Storage* read(const Pieces& next) {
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
        // Expat scans a token cut at the end of a piece again from its start with each further piece:
        // while most of a piece is left unparsed (a long token), the next one is twice as long, so a
        // token is scanned a few times, however long.
        constexpr size_t piece = size_t{1} << 18;
        for (size_t most = piece;;) {
            const std::optional<std::string_view> bytes = next(most);
            if (!bytes) {
                error_ = "its bytes could not be read";
                return nullptr;
            }
            if (!parse(*bytes, bytes->empty())) return nullptr;
            if (bytes->empty()) break;
            most = read_ - parsedTo_ > most / 2 ? most * 2 : piece;
        }
        if (!root_) {
            error_ = "no value";
            return nullptr;
        }
        storage_->root = root_;
        return storage_.release();
    }

private:
    // Hands a piece to Expat (in the largest pieces it takes); `last`: no bytes follow.
    bool parse(std::string_view bytes, bool last) {
        constexpr size_t most = std::numeric_limits<int>::max();
        do {
            const size_t n = std::min(most, bytes.size());
            countBytes(n);
            const bool end = last && n == bytes.size();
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
        guarded(self, [&](Reader& r) {
            r.parsed();
            r.start(name);
        });
    }
    static void XMLCALL onEnd(void* self, const XML_Char*) {
        guarded(self, [](Reader& r) {
            r.parsed();
            r.end();
        });
    }
    static void XMLCALL onText(void* self, const XML_Char* s, int length) {
        guarded(self, [&](Reader& r) {
            r.parsed();
            r.characters(std::string_view(s, static_cast<size_t>(length)));
        });
    }
    // Notes how far Expat has parsed: to the end of the event being handled.
    void parsed() {
        parsedTo_ = static_cast<size_t>(XML_GetCurrentByteIndex(parser_)) +
                    static_cast<size_t>(XML_GetCurrentByteCount(parser_));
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

    std::string onLine() const { return " on line " + std::to_string(XML_GetCurrentLineNumber(parser_)); }

    void fail(const std::string& message) {
        if (!error_.empty() || outOfMemory_) return;
        error_ = message + onLine();
        XML_StopParser(parser_, XML_FALSE);
    }

    void start(const char* name) {
        if (!error_.empty()) return;
        const auto element = elementNamed(name);
        if (!element) return fail(std::string("an unknown element <") + name + ">");
        if (open_.empty()) {
            // The document: <plist> around one value, or the value alone.
            if (*element == Element::Key) return fail("<key> outside a <dict>");
        } else {
            const Open& parent = open_.back();
            switch (parent.element) {
            case Element::Plist:
                if (*element == Element::Plist || *element == Element::Key)
                    return fail(std::string("<") + name + "> inside <plist>");
                if (parent.complete) return fail("a second value inside <plist>");
                break;
            case Element::Array:
                if (*element == Element::Plist || *element == Element::Key)
                    return fail(std::string("<") + name + "> inside <array>");
                break;
            case Element::Dict: {
                const bool expectingKey = (values_.size() - parent.start) % 2 == 0;
                if (*element == Element::Plist) return fail("<plist> inside <dict>");
                if (expectingKey && *element != Element::Key)
                    return fail(std::string("<") + name + "> where <dict> expects a <key>");
                if (!expectingKey && *element == Element::Key) return fail("a <key> without a value");
                break;
            }
            default:
                return fail(std::string("<") + name + "> inside <" + nameOf(parent.element) + ">");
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
    size_t parsedTo_ = 0; // bytes Expat has handed over events for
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

Storage* readXML(std::string_view bytes, std::string& error) {
    // The whole buffer at once: no token of it is cut.
    bool given = false;
    return Reader(bytes.size(), error).read([&](size_t) -> std::optional<std::string_view> {
        return std::exchange(given, true) ? std::string_view() : bytes;
    });
}

Storage* readXML(const Pieces& next, size_t size, std::string& error) {
    return Reader(size, error).read(next);
}

} // namespace platform::plist::detail
