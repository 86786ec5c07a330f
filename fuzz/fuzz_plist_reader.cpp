// The property-list reader on any bytes. Whatever it accepts must be a sound tree: walked to the end,
// written again (XML, when it holds nothing XML cannot carry) and read back to the same values. What
// the quick XML reader reads, Expat must read to the same tree.

#include "fuzzsupport.h"

#include "platform/plist/plist.h"
#include "platform/plist/tree.h"
#include "platform/plist/xmlwriter.h"

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace platform::plist;

namespace {

bool sameItems(const detail::Item& a, const detail::Item& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
    case Type::String:
    case Type::Data:
        return a.text() == b.text();
    case Type::Array:
    case Type::Dictionary: {
        if (a.size != b.size) return false;
        const size_t n = a.type == Type::Dictionary ? 2 * size_t{a.size} : a.size;
        for (size_t i = 0; i < n; ++i)
            if (!sameItems(a.items[i], b.items[i])) return false;
        return true;
    }
    case Type::Integer:
        return a.integer == b.integer && a.size == b.size;
    case Type::Real:
    case Type::Date:
        return std::memcmp(&a.real, &b.real, sizeof(double)) == 0;
    case Type::Boolean:
        return a.flag == b.flag;
    default:
        return true;
    }
}

void expectQuickReadsAsExpat(std::string_view bytes) {
    const std::unique_ptr<detail::Storage> quick(detail::readXMLQuickly(bytes));
    if (!quick) return;
    std::string error;
    const std::unique_ptr<detail::Storage> expat(detail::readXMLWithExpat(bytes, error));
    if (!expat) fuzzsupport::fail("the quick reader read what Expat refuses: " + error);
    if (!sameItems(*quick->root, *expat->root)) fuzzsupport::fail("the quick reader and Expat read apart");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!bytes.starts_with("bplist")) expectQuickReadsAsExpat(bytes);
    auto document = Document::parse(bytes);
    if (!document) {
        if (document.error().empty()) std::abort(); // a refusal always says why
        return 0;
    }
    fuzzsupport::walk(document->root());

    XMLWriter writer;
    writer.value(document->root());
    auto xml = writer.finish();
    if (!xml) return 0; // U+0000, dates, data and the like
    auto again = Document::parse(*xml);
    if (!again) fuzzsupport::fail("a written document is refused: " + again.error());
    fuzzsupport::expectSameTree(document->root(), again->root());
    return 0;
}
