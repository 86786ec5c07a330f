/*
 * Exercises the shared enumeration helpers over the engine's enumerations: case counts, the
 * raw-value type each one stores, gapless positional raw values, lookups from raw values,
 * case-name text and the per-type text tables. The generic helpers allCases, rawValue, toString
 * and fromRawValue run across many types, while a few single-purpose helpers cover device,
 * scene-object and scale-mode text. fromRawValue returns an optional, so most tables assert both
 * the last accepted value and the values just outside the range. Case names and raw values are
 * kept apart throughout: integer raw values are positions or bits, and string raw values may be
 * spelled differently from the case name.
 */
#include "Trovalinth/Globals/enumerations.h"
#include "enumeration_checks.h"

#include <bit>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>

using namespace trovalinth;
using trovalinth::test::expectConsistent;

namespace {

// Collects toString of every case in allCases order, so a test can compare a whole case list or
// index into it by position.
template <Enumeration E> std::vector<std::string> names() {
    std::vector<std::string> out;
    for (auto c : allCases<E>())
        out.emplace_back(toString(c));
    return out;
}

// Asserts that raw values rise by one without gaps from first, in allCases order; with first 1,
// the third case must have raw value 3. The case name goes into the failure message to identify
// the broken case.
template <Enumeration E> void expectPositional(int64_t first) {
    int64_t expected = first;
    for (auto c : allCases<E>())
        EXPECT_EQ(static_cast<int64_t>(rawValue(c)), expected++) << toString(c);
}

} // namespace

// Adding or removing a case in an enumeration means changing its number here, since each count is
// the one the check is given for that type.
TEST(Vocabulary, EveryEnumerationIsConsistentWithItsCaseCount) {
    expectConsistent<siblingType>(3);
    expectConsistent<characterType>(6);
    expectConsistent<clubAttachment>(5);
    expectConsistent<configType>(5);
    expectConsistent<deviceName>(17);
    expectConsistent<sceneOrientationType>(2);
    expectConsistent<enemyStateType>(7);
    expectConsistent<executeStateType>(13);
    expectConsistent<fieldList>(11);
    expectConsistent<groundBaseType>(8);
    expectConsistent<groundPhysicsAngleType>(8);
    expectConsistent<imageScaling>(4);
    expectConsistent<imageType>(6);
    // With 81 cases numbered from 0, the last case, winchOscillate, has raw value 80, which
    // FromRawValueTable asserts.
    expectConsistent<objectClassType>(81);
    // Numbered from 1, so its 20 cases take raw values 1 to 20 and upSwipe is 20.
    expectConsistent<pathDirection>(20);
    expectConsistent<animationMoveDirection>(16);
    expectConsistent<projectileType>(9);
    expectConsistent<rotationType>(4);
    expectConsistent<scrollOrientationType>(3);
    expectConsistent<soundBiteType>(11);
    expectConsistent<soundType>(14);
    expectConsistent<actionType>(8);
    expectConsistent<characterClassType>(5);
    // There are 19 cases of one bit each, so together they fill bits 0 to 18, which CollisionBits
    // checks as 524287.
    expectConsistent<collisionTypes>(19);
    expectConsistent<animationFrequency>(6);
    expectConsistent<windowItemType>(12);
    expectConsistent<sceneObjectType>(11);
    expectConsistent<callbackType>(3);
}

TEST(Vocabulary, RawValueKindsAndRules) {
    // Raw-value types vary: signed 64-bit, unsigned 32-bit for the collision bit masks, 32-bit,
    // and string views for the text-backed types.
    static_assert(std::is_same_v<RawValueType<groundBaseType>, int64_t>);
    static_assert(std::is_same_v<RawValueType<collisionTypes>, uint32_t>);
    static_assert(std::is_same_v<RawValueType<objectClassType>, int32_t>);
    static_assert(std::is_same_v<RawValueType<pathDirection>, int32_t>);
    static_assert(std::is_same_v<RawValueType<deviceName>, std::string_view>);
    static_assert(std::is_same_v<RawValueType<groundPhysicsAngleType>, std::string_view>);

    // objectClassType and sceneObjectType count from 0 and the other four from 1, so fromRawValue
    // of 0 finds nothing for those four.
    expectPositional<objectClassType>(0);
    expectPositional<sceneObjectType>(0);
    expectPositional<groundBaseType>(1);
    expectPositional<pathDirection>(1);
    expectPositional<soundType>(1);
    expectPositional<windowItemType>(1);
    // Each raw string equals its case name exactly, including letter case, which is why
    // "AngleEndRight" is rejected further down.
    for (auto c : allCases<groundPhysicsAngleType>())
        EXPECT_EQ(rawValue(c), toString(c));
}

TEST(Vocabulary, FromRawValueTable) {
    // There are 11 cases from 0, so 10 (none) is the last valid value, and both 11 and -1 fall
    // outside.
    EXPECT_EQ(fromRawValue<sceneObjectType>(0), sceneObjectType::obstacles);
    EXPECT_EQ(fromRawValue<sceneObjectType>(10), sceneObjectType::none);
    EXPECT_EQ(fromRawValue<sceneObjectType>(11), std::nullopt);
    EXPECT_EQ(fromRawValue<sceneObjectType>(-1), std::nullopt);

    // none sits at 54 in the middle of the list rather than last, so none is not always the final
    // case.
    EXPECT_EQ(fromRawValue<objectClassType>(54), objectClassType::none);
    EXPECT_EQ(fromRawValue<objectClassType>(81), std::nullopt);
    EXPECT_EQ(fromRawValue<objectClassType>(-1), std::nullopt);
    // These spot values match the declaration positions in CaseListsInDeclarationOrder, where
    // floatIslandDisappear is index 39 and rotatingBlade index 62.
    EXPECT_EQ(rawValue(objectClassType::alternateScene), 0);
    EXPECT_EQ(rawValue(objectClassType::checkpoint), 20);
    EXPECT_EQ(rawValue(objectClassType::coin), 21);
    EXPECT_EQ(rawValue(objectClassType::floatIslandDisappear), 39);
    EXPECT_EQ(rawValue(objectClassType::rotatingBlade), 62);
    EXPECT_EQ(rawValue(objectClassType::shield), 64);
    EXPECT_EQ(rawValue(objectClassType::winchOscillate), 80);

    // Starts at 1, so 0 is rejected, and its fifth case none is 5. siblingType maps 2 to none and
    // rejects 0 and 4.
    EXPECT_EQ(fromRawValue<characterClassType>(0), std::nullopt);
    EXPECT_EQ(fromRawValue<characterClassType>(5), characterClassType::none);
    EXPECT_EQ(fromRawValue<siblingType>(2), siblingType::none);
    EXPECT_EQ(fromRawValue<siblingType>(0), std::nullopt);
    EXPECT_EQ(fromRawValue<siblingType>(4), std::nullopt);

    // Only 1 and 2 are accepted; the neighbours 0 and 3 give nothing.
    EXPECT_EQ(fromRawValue<sceneOrientationType>(1), sceneOrientationType::portrait);
    EXPECT_EQ(fromRawValue<sceneOrientationType>(2), sceneOrientationType::landscape);
    EXPECT_EQ(fromRawValue<sceneOrientationType>(0), std::nullopt);
    EXPECT_EQ(fromRawValue<sceneOrientationType>(3), std::nullopt);
    // Accepts 1 through 20, with none in the middle at 12.
    EXPECT_EQ(fromRawValue<pathDirection>(1), pathDirection::all);
    EXPECT_EQ(fromRawValue<pathDirection>(3), pathDirection::bothStartLeft);
    EXPECT_EQ(fromRawValue<pathDirection>(12), pathDirection::none);
    EXPECT_EQ(fromRawValue<pathDirection>(20), pathDirection::upSwipe);
    EXPECT_EQ(fromRawValue<pathDirection>(0), std::nullopt);
    EXPECT_EQ(fromRawValue<pathDirection>(21), std::nullopt);
    // The highest accepted value equals the case count for both types, 13 and 16.
    EXPECT_EQ(fromRawValue<executeStateType>(13), executeStateType::RunThrow);
    EXPECT_EQ(fromRawValue<animationMoveDirection>(16), animationMoveDirection::upRight);

    // Runs 1 through 8 to match its 8 cases, so 0 is outside.
    EXPECT_EQ(fromRawValue<groundBaseType>(1), groundBaseType::BrightWater);
    EXPECT_EQ(fromRawValue<groundBaseType>(8), groundBaseType::Water);
    EXPECT_EQ(fromRawValue<groundBaseType>(0), std::nullopt);
    // String raw values are matched exactly, so a capitalised first letter finds no case.
    EXPECT_EQ(fromRawValue<groundPhysicsAngleType>("angleEndRight"), groundPhysicsAngleType::angleEndRight);
    EXPECT_EQ(fromRawValue<groundPhysicsAngleType>("AngleEndRight"), std::nullopt);
    // png is fourth in the declared list gif, jpg, jpeg, png, so raw value 4 follows numbering
    // from 1.
    EXPECT_EQ(rawValue(imageType::png), 4);
    EXPECT_EQ(rawValue(soundType::wav), 13);
    // name gives the case name as written, the same text toString gives.
    EXPECT_EQ(name(imageType::png), "png");
    EXPECT_EQ(name(soundType::wav), "wav");
    EXPECT_EQ(name(imageScaling::x2), "x2");
    EXPECT_EQ(name(soundBiteType::onDemand), "onDemand");
    EXPECT_EQ(name(characterClassType::friendly), "friendly");
}

TEST(Vocabulary, CaseNamesAreNotRawValues) {
    // coin is the fourth declared case, index 3. toString gives its name and rawValue its
    // position.
    EXPECT_EQ(toString(sceneObjectType::coin), "coin");
    EXPECT_EQ(rawValue(sceneObjectType::coin), 3);
    EXPECT_EQ(toString(enemyStateType::None), "None");
    EXPECT_EQ(toString(actionType::none), "none");
    EXPECT_EQ(toString(collisionTypes::objectCausesDamageAllSidesIgnoreCollision),
              "objectCausesDamageAllSidesIgnoreCollision");
}

// allCases yields declaration order. Indices 38/39 and 62/63 bracket the cases whose raw values
// FromRawValueTable pins.
TEST(Vocabulary, CaseListsInDeclarationOrder) {
    const std::vector<std::string> objectClasses = names<objectClassType>();
    EXPECT_EQ(objectClasses.front(), "alternateScene");
    EXPECT_EQ(objectClasses[38], "floatingBomb");
    EXPECT_EQ(objectClasses[39], "floatIslandDisappear");
    EXPECT_EQ(objectClasses[62], "rotatingBlade");
    EXPECT_EQ(objectClasses[63], "ropePlatform");
    EXPECT_EQ(objectClasses.back(), "winchOscillate");

    EXPECT_EQ(names<sceneObjectType>(),
              (std::vector<std::string>{"obstacles", "character", "checkpoint", "coin", "shield", "artifact",
                                        "ground", "background", "levelEnd", "phaseEnd", "none"}));
    EXPECT_EQ(
        names<soundBiteType>(),
        (std::vector<std::string>{"constant", "attack", "die", "touch", "background", "onDemand", "other",
                                  "turnPage", "menuButtonTouched", "optionSliderValueChanged", "none"}));
    EXPECT_EQ(names<imageType>(), (std::vector<std::string>{"gif", "jpg", "jpeg", "png", "svg", "none"}));
    EXPECT_EQ(names<clubAttachment>(),
              (std::vector<std::string>{"spikeBlock", "spikeWithRocks", "spikeCircle", "spikelessRocks",
                                        "rockWeight"}));
    EXPECT_EQ(names<callbackType>(), (std::vector<std::string>{"contact", "cycleEnd", "update"}));
    // update is third in the list and has raw value 3, so this type counts from 1.
    EXPECT_EQ(rawValue(callbackType::update), 3);
}

TEST(Vocabulary, CollisionBits) {
    // 0x8000 is bit 15 and 262144 is bit 18, the highest. none is bit 6 (64) rather than zero.
    const std::tuple<collisionTypes, uint32_t> table[] = {
        {collisionTypes::humanPlayer, 1u},
        {collisionTypes::staticObjectBody, 2u},
        {collisionTypes::floor, 32u},
        {collisionTypes::none, 64u},
        {collisionTypes::enemyTouch, 1024u},
        {collisionTypes::floatingFloor, 0x8000u},
        {collisionTypes::objectCausesDamageAllSidesIgnoreCollision, 262144u},
    };
    for (const auto& [c, bit] : table)
        EXPECT_EQ(rawValue(c), bit) << toString(c);

    uint32_t all = 0;
    // Every case must be exactly one bit that no earlier case used. With 19 cases, the union is
    // then bits 0 to 18, which is 2^19 - 1 = 524287.
    for (auto c : allCases<collisionTypes>()) {
        EXPECT_EQ(std::popcount(rawValue(c)), 1);
        EXPECT_EQ(all & rawValue(c), 0u);
        all |= rawValue(c);
    }
    EXPECT_EQ(all, 524287u);

    // Only single-case values map back. 3 (two bits combined), 0, and 524288 (bit 19, past the
    // last) give nothing.
    EXPECT_EQ(fromRawValue<collisionTypes>(64), collisionTypes::none);
    EXPECT_EQ(fromRawValue<collisionTypes>(3), std::nullopt);
    EXPECT_EQ(fromRawValue<collisionTypes>(0), std::nullopt);
    EXPECT_EQ(fromRawValue<collisionTypes>(524288), std::nullopt);
}

TEST(Vocabulary, DeviceNames) {
    // fromRawValue matches the raw string and from matches the case name, so the two accept
    // opposite spellings of the same device.
    EXPECT_EQ(fromRawValue<deviceName>("iPhoneSE3rdgen"), deviceName::iPhoneSE3rdGen);
    EXPECT_EQ(fromRawValue<deviceName>("iPhoneSE3rdGen"), std::nullopt);
    EXPECT_EQ(from<deviceName>("iPhoneSE3rdGen"), deviceName::iPhoneSE3rdGen);
    EXPECT_EQ(from<deviceName>("iPhoneSE3rdgen"), std::nullopt);
    // none's raw value is capitalised while its case name is not. defaultDevice's raw text is not
    // its case name, so from rejects it.
    EXPECT_EQ(fromRawValue<deviceName>("None"), deviceName::none);
    EXPECT_EQ(fromRawValue<deviceName>("none"), std::nullopt);
    EXPECT_EQ(fromRawValue<deviceName>("DefaultDevice"), deviceName::defaultDevice);
    EXPECT_EQ(from<deviceName>("DefaultDevice"), std::nullopt);

    // Only three raw values differ from their case names.
    int differing = 0;
    // A bool is added to the int count. The three differing cases are the ones asserted above:
    // iPhoneSE3rdGen, none and defaultDevice.
    for (auto d : allCases<deviceName>())
        differing += rawValue(d) != toString(d);
    EXPECT_EQ(differing, 3);

    EXPECT_EQ(displayName(deviceName::defaultDevice), "Default Device");
    EXPECT_EQ(displayName(deviceName::iPhoneSE3rdGen), "iPhone SE (3rd generation)");
    EXPECT_EQ(displayName(deviceName::iPhone16e), "iPhone 16e");
    // Sizes are given width first: 667 wide by 375 high here.
    EXPECT_EQ(screenSize(deviceName::iPhoneSE3rdGen), (platform::CGSize{667, 375}));
    EXPECT_EQ(screenSize(deviceName::iPad), (platform::CGSize{1956, 940}));
    EXPECT_EQ(screenSize(deviceName::iPhoneAir), (platform::CGSize{912, 420}));
    // none and defaultDevice resolve to the same 874 by 402 size as three named devices.
    for (auto d : {deviceName::none, deviceName::defaultDevice, deviceName::iPhone16Pro, deviceName::iPhone17,
                   deviceName::iPhone17Pro})
        EXPECT_EQ(screenSize(d), (platform::CGSize{874, 402})) << toString(d);
    // Every device size is landscape, with width greater than height.
    for (auto d : allCases<deviceName>())
        EXPECT_GT(screenSize(d).width, screenSize(d).height);
}

TEST(Vocabulary, DeviceNameListFromText) {
    // Parts are split on commas and matched by case name, as from does, since "defaultDevice" is
    // accepted. Order and duplicates are kept, empty or unknown parts are dropped, and a list with
    // no match becomes a single none.
    const struct {
        const char* text;
        std::vector<deviceName> expected;
    } cases[] = {
        {"iPhone15,iPad", {deviceName::iPhone15, deviceName::iPad}},
        {"iPad,iPhone15", {deviceName::iPad, deviceName::iPhone15}},
        {"iPhone15, iPad", {deviceName::iPhone15}}, // parts are not trimmed
        {"", {deviceName::none}},
        {",", {deviceName::none}},
        {"nothing", {deviceName::none}},
        {"defaultDevice,,iPhone17", {deviceName::defaultDevice, deviceName::iPhone17}},
        {"iPad,iPad", {deviceName::iPad, deviceName::iPad}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deviceNameList(c.text), c.expected) << c.text;
}

TEST(Vocabulary, SceneObjectTexts) {
    // The texts are not uniform: shield's title is lowercase, levelEnd and phaseEnd have the title
    // "None", and none has an empty symbol.
    const struct {
        sceneObjectType type;
        const char *plural, *title, *caption, *symbol;
    } table[] = {
        {sceneObjectType::obstacles, "Obstacles", "Obstacles", "Obstacles",
         "square.and.arrow.up.on.square.fill"},
        {sceneObjectType::character, "Characters", "Characters", "Character", "person.circle"},
        {sceneObjectType::coin, "Coins", "Coins", "Coins",
         "bitcoinsign.arrow.trianglehead.counterclockwise.rotate.90"},
        {sceneObjectType::shield, "Shields", "shield", "Shields", "checkmark.shield"},
        {sceneObjectType::background, "Backgrounds", "Background", "Background",
         "person.and.background.dotted"},
        {sceneObjectType::levelEnd, "LevelEnd", "None", "levelEnd", "arrow.triangle.2.circlepath"},
        {sceneObjectType::phaseEnd, "PhaseEnd", "None", "phaseEnd", "arrow.triangle.2.circlepath"},
        {sceneObjectType::none, "none", "None", "none", ""},
    };
    for (const auto& row : table) {
        EXPECT_EQ(pluralName(row.type), row.plural) << toString(row.type);
        EXPECT_EQ(title(row.type), row.title) << toString(row.type);
        EXPECT_EQ(caption(row.type), row.caption) << toString(row.type);
        EXPECT_EQ(symbolName(row.type), row.symbol) << toString(row.type);
    }
    // typeName is the case name for every scene object type.
    for (auto t : allCases<sceneObjectType>())
        EXPECT_EQ(typeName(t), toString(t));

    EXPECT_EQ(title(sceneOrientationType::portrait), "Portrait");
    EXPECT_EQ(title(sceneOrientationType::landscape), "Landscape");
}

TEST(Vocabulary, SceneScaleModeTexts) {
    EXPECT_EQ(names<SKSceneScaleMode>(),
              (std::vector<std::string>{"fill", "aspectFill", "aspectFit", "resizeFill"}));
    // description gives the case name, and scaleModeFromString reads it back to the same mode.
    for (auto mode : allCases<SKSceneScaleMode>()) {
        EXPECT_EQ(description(mode), toString(mode));
        EXPECT_EQ(scaleModeFromString(description(mode)), mode);
    }
    EXPECT_EQ(rawValue(SKSceneScaleMode::fill), 0);
    EXPECT_EQ(rawValue(SKSceneScaleMode::resizeFill), 3);
    // Values outside 0 to 3, above or below, describe as "unknown".
    EXPECT_EQ(description(static_cast<SKSceneScaleMode>(7)), "unknown");
    EXPECT_EQ(description(static_cast<SKSceneScaleMode>(-1)), "unknown");

    // Parsing ignores letter case but nothing else. Surrounding or inner spaces, empty text,
    // "unknown" and the prefix "fil" all fall back to aspectFill.
    const struct {
        const char* text;
        SKSceneScaleMode expected;
    } parses[] = {
        {"aspectFit", SKSceneScaleMode::aspectFit},   {"ASPECTFIT", SKSceneScaleMode::aspectFit},
        {"aSpEcTfIt", SKSceneScaleMode::aspectFit},   {"FILL", SKSceneScaleMode::fill},
        {"resizefill", SKSceneScaleMode::resizeFill}, {" aspectFit", SKSceneScaleMode::aspectFill},
        {"aspect Fit", SKSceneScaleMode::aspectFill}, {"aspectFit ", SKSceneScaleMode::aspectFill},
        {"", SKSceneScaleMode::aspectFill},           {"unknown", SKSceneScaleMode::aspectFill},
        {"fil", SKSceneScaleMode::aspectFill},
    };
    for (const auto& p : parses)
        EXPECT_EQ(scaleModeFromString(p.text), p.expected) << '"' << p.text << '"';
}
