/*
 * Tests the value behaviour of the editor's selection models, pinned ranges and the EditValue
 * variant. Models holding identifiers get fresh ones on construction, so equality tells separately
 * made models apart while copies stay equal. Pinned ranges order by their start, compare by
 * identifier and range, and round-trip through plist XML with checks on their bounds. pickerValue
 * reads text straight from whichever definition kind a model holds, and EditValue lookups and
 * descriptions depend on the exact alternative stored.
 */
#include "Trovalinth_Stagewright/Model/EditModels.h"
#include "Trovalinth_Stagewright/Model/EditValue.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace stagewright;
namespace plist = platform::plist;

// Each model made afresh carries identifiers of its own, so two empty selections never look like one;
// models without identifiers are equal when empty. Copies are values.
TEST(EditModels, FreshIdentifiersAndValueEquality) {
    const selectedObjectModel m;
    const selectedObjectModel other;
    // physics.id is filled at construction rather than left empty.
    EXPECT_TRUE(m.physics.id.has_value());
    EXPECT_NE(m.backgroundSelectedId, other.backgroundSelectedId);
    EXPECT_NE(m.physics.id, other.physics.id);
    EXPECT_NE(m, other);
    selectedObjectModel copy = m;
    EXPECT_EQ(copy, m);
    // Changing one field of the copy breaks equality.
    copy.zPosition = 3;
    EXPECT_NE(copy, m);

    const selectedAnimationModel a;
    EXPECT_TRUE(a.End_physics.id.has_value());
    EXPECT_NE(a.End_physics.id, selectedAnimationModel().End_physics.id);

    // Device and level property models carry no identifiers, so two fresh ones are equal until a
    // field changes.
    EXPECT_EQ(selectedDeviceModel(), selectedDeviceModel());
    selectedDeviceModel d;
    d.numberOfParts = 2;
    EXPECT_NE(d, selectedDeviceModel());
    EXPECT_EQ(selectedLevelExtendedPropertiesModel(), selectedLevelExtendedPropertiesModel());
    selectedLevelExtendedPropertiesModel l;
    l.waitForCompletion = true;
    EXPECT_NE(l, selectedLevelExtendedPropertiesModel());
}

namespace {

pinnedRangeValue range(double lower, double upper) {
    // range and the two separate bound fields get the same numbers, which decoding requires to be
    // present and in order.
    pinnedRangeValue v;
    v.range = {lower, upper};
    v.lowerBound = lower;
    v.upperBound = upper;
    return v;
}

} // namespace

TEST(EditModels, PinnedRangeOrderAndEquality) {
    std::vector<pinnedRangeValue> ranges{range(10, 20), range(0, 5), range(10, 15)};
    // Sorting by start puts the range from 0 to 5 first.
    std::stable_sort(ranges.begin(), ranges.end());
    EXPECT_EQ(ranges[0].lowerBound, 0);
    EXPECT_EQ(ranges[1].upperBound, 20); // ranges starting at 10 keep their order under a stable sort
    // Ranges with the same start are neither less nor greater than each other, so <= and >= both
    // hold.
    EXPECT_FALSE(ranges[1] < ranges[2]);
    EXPECT_FALSE(ranges[2] < ranges[1]);
    EXPECT_TRUE(ranges[1] <= ranges[2] && ranges[1] >= ranges[2]);
    EXPECT_TRUE(ranges[0] < ranges[1] && ranges[1] > ranges[0]);

    pinnedRangeValue a = range(1, 2), b = range(1, 2);
    EXPECT_NE(a, b); // other identifiers
    b.id = a.id;
    EXPECT_EQ(a, b);
    // With both identifiers removed, equality rests on the range alone.
    a.id.reset();
    b.id.reset();
    EXPECT_EQ(a, b);
    b.range.upperBound = 3;
    EXPECT_NE(a, b);
}

TEST(EditModels, PinnedRangeCoding) {
    pinnedRangeValue v = range(120, 480.5);
    auto bytes = plist::encodeXML(v);
    // An identifier is written under an id key.
    EXPECT_NE(bytes.view().find("<key>id</key>"), std::string_view::npos);
    auto back = plist::decode<pinnedRangeValue>(bytes.view());
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, v);

    v.id.reset();
    auto noId = plist::encodeXML(v);
    // Without an identifier the id key is left out altogether.
    EXPECT_EQ(noId.view().find("<key>id</key>"), std::string_view::npos);
    auto backNoId = plist::decode<pinnedRangeValue>(noId.view());
    ASSERT_TRUE(backNoId.ok()) << backNoId.error();
    EXPECT_FALSE(backNoId->id); // absent, not a fresh one
    // Re-encoding gives the same bytes, so a missing id stays missing through the round trip.
    EXPECT_EQ(plist::encodeXML(*backNoId).view(), noId.view());

    const char* reversed =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>range</key><array><real>5"
        "</real><real>1</real></array><key>lowerBound</key><real>5</real><key>upperBound</key>"
        "<real>1</real></dict></plist>";
    // A range whose lower bound 5 exceeds its upper bound 1 is rejected on decoding.
    EXPECT_FALSE(plist::decode<pinnedRangeValue>(std::string_view(reversed)).ok());
    const char* missing = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>range</key><array><real>1"
                          "</real><real>5</real></array><key>lowerBound</key><real>1</real></dict></plist>";
    // Leaving out upperBound also fails to decode.
    EXPECT_FALSE(plist::decode<pinnedRangeValue>(std::string_view(missing)).ok());
}

TEST(EditModels, PickerValueReadsTheDefinitionAsStored) {
    selectedObjectModel m;
    // With no definition set, every selector gives empty text.
    for (auto selector : allCases<defaultValueType>())
        EXPECT_EQ(m.pickerValue(selector), "") << toString(selector);

    GenericObject object;
    object.elementName = "crate";
    object.objectClassType = "barrel,notAClass";
    m.defaultViewProperties = object;
    EXPECT_EQ(m.pickerValue(defaultValueType::elementName), "crate");
    // The class list comes back as stored, unknown names included.
    EXPECT_EQ(m.pickerValue(defaultValueType::objectClassType), "barrel,notAClass");
    // Fields the definition leaves unset give empty text.
    EXPECT_EQ(m.pickerValue(defaultValueType::contact), "");
    EXPECT_EQ(m.pickerValue(defaultValueType::category), "");
    EXPECT_EQ(m.pickerValue(defaultValueType::moveDirection), "");
    EXPECT_EQ(m.pickerValue(defaultValueType::velocity), "");

    Character character;
    CollisionDetection masks;
    masks.category = "floor,humanPlayer";
    masks.contact = "enemyTouch";
    character.collisionMasks = masks;
    AnimationProperty animation;
    animation.moveDirection = "leftRight";
    character.animation = animation;
    m.defaultViewProperties = character;
    // Collision masks and animation fields are read through their nested properties.
    EXPECT_EQ(m.pickerValue(defaultValueType::category), "floor,humanPlayer");
    EXPECT_EQ(m.pickerValue(defaultValueType::contact), "enemyTouch");
    // collision is unset in the masks, so it reads as empty.
    EXPECT_EQ(m.pickerValue(defaultValueType::collision), "");
    EXPECT_EQ(m.pickerValue(defaultValueType::elementName), "");
    EXPECT_EQ(m.pickerValue(defaultValueType::moveDirection), "leftRight");
    EXPECT_EQ(m.pickerValue(defaultValueType::velocity), "");

    Obstacle obstacle;
    obstacle.elementName = "spike";
    AnimationProperty moving;
    moving.velocity = "{1.0,-2.0}";
    obstacle.animation = moving;
    m.defaultViewProperties = obstacle;
    EXPECT_EQ(m.pickerValue(defaultValueType::elementName), "spike");
    EXPECT_EQ(m.pickerValue(defaultValueType::velocity), "{1.0,-2.0}");
    EXPECT_EQ(m.pickerValue(defaultValueType::moveDirection), "");
}

TEST(EditModels, DefinitionsCompareByKindAndFields) {
    Obstacle o;
    // Identifiers are reset so that two default definitions of the same kind compare equal.
    o.id.reset();
    Character c;
    c.id.reset();
    ElementDefinition a = o, b = o, other = c;
    EXPECT_EQ(a, b);
    // A Character and an Obstacle differ even when both have default fields.
    EXPECT_NE(a, other);
    std::get<Obstacle>(b).elementName = "x";
    EXPECT_NE(a, b);
}

TEST(EditValue, EachKindIsTakenOnlyFromItsOwnAlternative) {
    const EditValue number = 12.0, integer = int64_t{12}, flag = true, text = std::string("12");
    // Each lookup takes the value only from the alternative of exactly the asked type. A double is
    // not read as int64_t, nor int64_t as int32_t or double, so the fallback comes back instead.
    EXPECT_EQ(editValueOr<double>(number, 1.0), 12.0);
    EXPECT_EQ(editValueOr<double>(integer, 1.0), 1.0);
    EXPECT_EQ(editValueOr<int64_t>(number, 0), 0);
    EXPECT_EQ(editValueOr<int64_t>(integer, 0), 12);
    EXPECT_EQ(editValueOr<int32_t>(integer, -1), -1);
    EXPECT_FALSE(editValueOr<bool>(text, false));
    EXPECT_TRUE(editValueOr<bool>(flag, false));
    EXPECT_EQ(editValueOr<std::string>(number, ""), "");
    EXPECT_EQ(editValueAs<groundBaseType>(EditValue(groundBaseType::Lava)), groundBaseType::Lava);
    // editValueAs gives an empty optional when another alternative is stored, even text naming the
    // right case.
    EXPECT_FALSE(editValueAs<groundBaseType>(EditValue(std::string("Lava"))));
    EXPECT_FALSE(editValueAs<std::vector<objectClassType>>(EditValue(std::vector<collisionTypes>{})));
    // An absent EditValue gives the fallback.
    EXPECT_EQ(editValueOr<CGSize>(std::optional<EditValue>(), CGSize{1, 2}), (CGSize{1, 2}));
}

TEST(EditValue, Descriptions) {
    const struct {
        EditValue value;
        const char* text;
    } table[] = {
        {12.0, "12.0"},
        {0.126, "0.126"},
        {int64_t{12}, "12"},
        {int32_t{-3}, "-3"},
        {true, "true"},
        {std::string("none"), "none"},
        {CGPoint{1, 2.5}, "(1.0, 2.5)"},
        {CGSize{3, 4}, "(3.0, 4.0)"},
        {CGVector{-1, 0}, "(-1.0, 0.0)"},
        {groundBaseType::Lava, "Lava"},
        {std::vector<collisionTypes>{collisionTypes::floor, collisionTypes::none}, "[floor, none]"},
        {std::vector<std::string>{"a", "b\"c"}, "[\"a\", \"b\\\"c\"]"},
        {std::vector<DebugOption>{}, "[]"},
    };
    // Doubles always show a decimal part, and points, sizes and vectors print as a pair in
    // parentheses. Enums print by case name. String lists quote and escape each entry, while enum
    // lists do not.
    for (const auto& row : table)
        EXPECT_EQ(description(row.value), row.text);
    const UUID id;
    // A UUID is described by its uuidString.
    EXPECT_EQ(description(EditValue(id)), id.uuidString());
}
