/*
 * Checks how a record, or a list of records, becomes sorted name and value text rows, and how one
 * property value becomes its listed text. recordRows keeps only present plain values, and with
 * RecordIds::omitted it drops the id row. listedValueText returns no text for values that never
 * make a row. Both tests are tables whose case names or shown texts label each failure.
 */
#include "Trovalinth/Structs/records.h"
#include "Trovalinth_Stagewright/Views/Panels/RecordListing.h"

#include <gtest/gtest.h>

#include <functional>

namespace stagewright {
namespace {

using namespace trovalinth;
using Rows = std::vector<RecordRow>;

// The UUID is parsed once and dereferenced on the assumption that parsing succeeds. The expected
// listing text is the same id in upper case.
const platform::UUID fixedId = *platform::UUID::fromString("6f2c1a3e-0b4d-4e8f-9a7c-1d2e3f405162");
const std::string fixedIdText = "6F2C1A3E-0B4D-4E8F-9A7C-1D2E3F405162";

// Mixes plain fields, which each give a row, with nested records and lists, which give none.
Obstacle obstacle() {
    Obstacle o;
    o.id = fixedId;
    o.elementName = "rock";
    o.image = "rock_1";
    o.isVisible = true;
    o.zPosition = 10;
    o.alpha = 0.25;
    o.allowedTimesToHit = 3;
    o.allowHeroAttach = false;
    o.objectClassType = std::string(notDefinedText); // stored literally: no row
    // Nested records and lists never show as rows.
    o.physics = PhysicsProperty{};
    o.collisionMasks = CollisionDetection{};
    o.animation = AnimationProperty{};
    o.devices = std::vector<DeviceProperties>{DeviceProperties{}};
    o.soundEffects = std::vector<GameSound>{};
    o.rotationProperties = RotationProperties{};
    return o;
}

// rows is a callable, so each case builds its record only when the loop runs it. name labels a
// failed comparison.
struct ListingCase {
    const char* name;
    std::function<Rows()> rows;
    Rows expected;
};

TEST(RecordListing, RowsFollowTheListingRules) {
    // Keys sort by byte, so "allowHeroAttach" comes before "allowedTimesToHit", because 'H' (0x48)
    // is below 'e' (0x65). zPosition 10 is listed as "10.0".
    const std::vector<ListingCase> cases = {
        {"obstacle: present plain values only, keys in byte order, upper case first",
         [] { return recordRows(obstacle()); },
         {{"allowHeroAttach", "false"},
          {"allowedTimesToHit", "3"},
          {"alpha", "0.25"},
          {"elementName", "rock"},
          {"id", fixedIdText},
          {"image", "rock_1"},
          {"isVisible", "true"},
          {"zPosition", "10.0"}}},
        {"identifiers can be left out",
         [] { return recordRows(obstacle(), RecordIds::omitted); },
         {{"allowHeroAttach", "false"},
          {"allowedTimesToHit", "3"},
          {"alpha", "0.25"},
          {"elementName", "rock"},
          {"image", "rock_1"},
          {"isVisible", "true"},
          {"zPosition", "10.0"}}},
        {"an empty record gives no row", [] { return recordRows(RotationProperties{}); }, {}},
        {"a default animation shows only its id",
         [] {
             // With every other field at its default, only the set id is left to list.
             AnimationProperty a;
             a.id = fixedId;
             return recordRows(a);
         },
         {{"id", fixedIdText}}},
        {"edge without action and frames: its two points, texts unchanged",
         [] {
             // Point strings are listed exactly as stored, not reformatted.
             EdgePhysics e;
             e.startPoint = "{0,0}";
             e.endPoint = "{10.5,-2}";
             return recordRows(e, RecordIds::omitted);
         },
         {{"endPoint", "{10.5,-2}"}, {"startPoint", "{0,0}"}}},
        {"radius: a decimal with one fractional digit at least",
         [] {
             // An integral 10 still gets a fractional digit: "10.0".
             RadiusPhysics r;
             r.radius = 10;
             return recordRows(r, RecordIds::omitted);
         },
         {{"radius", "10.0"}}},
        {"polygon: the points list never shows",
         [] {
             // The points list is set but gives no row, while the three plain strings do.
             PolyPhysics p;
             p.action = "none";
             p.direction = "left";
             p.points = {Point::make("{0,0}"), Point::make("{1,1}")};
             p.framesAffected = "1,2";
             return recordRows(p, RecordIds::omitted);
         },
         {{"action", "none"}, {"direction", "left"}, {"framesAffected", "1,2"}}},
        {"a list of records: each record's rows directly after the previous one's",
         [] {
             // The rows are sorted within each record but not across them. The second "deviceName"
             // follows the first record's "size", and no id rows appear here.
             DeviceProperties first;
             first.deviceName = "defaultDevice";
             first.size = "{50.0,50.0}";
             first.fontSize = 12.5;
             DeviceProperties second;
             second.deviceName = "iPad";
             second.position = "{1,2}";
             return recordRows(std::vector<DeviceProperties>{first, second});
         },
         {{"deviceName", "defaultDevice"},
          {"fontSize", "12.5"},
          {"size", "{50.0,50.0}"},
          {"deviceName", "iPad"},
          {"position", "{1,2}"}}},
    };
    // Each failed case is reported under its own name.
    for (const ListingCase& c : cases)
        EXPECT_EQ(c.rows(), c.expected) << c.name;
}

TEST(RecordListing, ValueTexts) {
    // shown is empty where the value must give no text at all.
    struct Case {
        PropertyValue value;
        std::optional<std::string> shown;
    };
    // An empty string still lists as "". notDefinedText, nested listings and held types without a
    // rule list as nothing. 0.1 + 0.2 is not exactly 0.3 as a double, so its text carries every
    // digit needed to read it back. -0.0 keeps its sign and its ".0".
    const std::vector<Case> cases = {
        {PropertyValue(std::string("text")), "text"},
        {PropertyValue(std::string("")), ""},
        {PropertyValue(notDefinedText), std::nullopt},
        {PropertyValue(true), "true"},
        {PropertyValue(int64_t{-42}), "-42"},
        {PropertyValue(int32_t{7}), "7"},
        {PropertyValue(0.1 + 0.2), "0.30000000000000004"},
        {PropertyValue(-0.0), "-0.0"},
        {PropertyValue(fixedId), fixedIdText},
        {PropertyValue(PropertyListing{{"some", PropertyValue(1.0)}}), std::nullopt},
        {PropertyValue::holding(std::vector<int>{1}), std::nullopt},
    };
    // Expected-empty cases are labelled "(none)" in the failure message.
    for (const Case& c : cases)
        EXPECT_EQ(listedValueText(c.value), c.shown) << (c.shown ? *c.shown : "(none)");
    // With identifiers omitted, an id value itself gives no text, where it otherwise gives
    // fixedIdText.
    EXPECT_EQ(listedValueText(PropertyValue(fixedId), RecordIds::omitted), std::nullopt);
}

} // namespace
} // namespace stagewright
