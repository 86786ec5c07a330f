// The record decoders on any bytes (the first byte picks the root kind). A record read from them is
// written again, as XML and as binary, and read back: the result must equal it field by field.

#include "fuzzsupport.h"

#include "Trovalinth/Structs/recordcoding.h"
#include "Trovalinth/Structs/records.h"
#include "platform/plist/plist.h"

using namespace trovalinth;

namespace {

template <class T> void roundTrip(std::string_view bytes) {
    auto first = decodeRecord<T>(bytes);
    if (!first) {
        if (first.error().empty()) fuzzsupport::fail("a refusal without a reason");
        return;
    }
    auto xml = encodeRecordXML(*first);
    if (xml) {
        auto second = decodeRecord<T>(*xml);
        if (!second) fuzzsupport::fail("written XML is refused: " + second.error());
        if (!fuzzsupport::sameValue(*first, *second))
            fuzzsupport::fail("the XML round trip changed the record");
    } else if (xml.error().find("cannot hold") == std::string::npos) {
        fuzzsupport::fail("an XML write failed for another reason: " + xml.error());
    }
    auto binary = platform::plist::writeBinary(encodeValue(*first));
    if (!binary) fuzzsupport::fail("a binary write failed: " + binary.error());
    auto third = decodeRecord<T>(*binary);
    // Binary keeps each text once however often it occurs: many copies of a long one decode to more
    // than a small file may.
    if (!third && third.error().find("decodes to more than its size allows") != std::string::npos) return;
    if (!third) fuzzsupport::fail("written binary is refused: " + third.error());
    if (!fuzzsupport::sameValue(*first, *third))
        fuzzsupport::fail("the binary round trip changed the record");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 6) {
    case 0:
        roundTrip<SceneConfig>(bytes);
        break;
    case 1:
        roundTrip<ObstacleConfig>(bytes);
        break;
    case 2:
        roundTrip<CharacterConfig>(bytes);
        break;
    case 3:
        roundTrip<std::vector<GenericObject>>(bytes);
        break;
    case 4:
        roundTrip<std::vector<LoadedConfig>>(bytes);
        break;
    default:
        roundTrip<TitleSceneConfig>(bytes);
        break;
    }
    return 0;
}
