// The property-list reader on any bytes. Whatever it accepts must be a sound tree: walked to the end,
// written again (XML, when it holds nothing XML cannot carry) and read back to the same values. What
// the quick XML reader reads, Expat must read to the same tree.

#include "fuzzsupport.h"

#include "platform/plist/plist.h"
#include "platform/plist/tree.h"
#include "platform/plist/xmlwriter.h"

#include <cstdlib>
#include <memory>
#include <string>

using namespace platform::plist;

namespace {

void expectQuickReadsAsExpat(std::string_view bytes) {
    const std::unique_ptr<detail::Storage> quick(detail::readXMLQuickly(bytes));
    if (!quick) return;
    std::string error;
    const std::unique_ptr<detail::Storage> expat(detail::readXMLWithExpat(bytes, error));
    if (!expat) fuzzsupport::fail("the quick reader read what Expat refuses: " + error);
    if (const std::string d = detail::treeDifference(*quick->root, *expat->root); !d.empty())
        fuzzsupport::fail("the quick reader and Expat read apart at " + d);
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
