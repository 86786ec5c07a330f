/*
 * Checks the editor's enumerations against their case counts, case names, raw values and plist
 * coding. expectConsistent is given each enum's expected number of cases. expectPositionalFromOne
 * confirms that an integer-backed enum numbers its cases 1, 2, 3… in allCases order. Landmark rows
 * pin chosen raw values to exact names. The coding test shows that plist writes each case as its
 * raw value and that decoding rejects a raw value that names no case.
 */
#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"
#include "enumeration_checks.h"

#include "platform/plist/coding.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace stagewright;
using trovalinth::test::expectConsistent;

namespace {

// Walks allCases in order and requires each raw value to be one more than the last, starting at 1,
// so the third case must be 3. The case name is streamed so a failure shows where the run broke.
template <trovalinth::Enumeration E> void expectPositionalFromOne() {
    int64_t expected = 1;
    for (auto c : allCases<E>())
        EXPECT_EQ(static_cast<int64_t>(rawValue(c)), expected++) << toString(c);
}

} // namespace

TEST(EditorEnumerations, CaseCountsNamesAndRawValues) {
    expectConsistent<publishedElementList>(114);
    expectConsistent<pickerType>(24);
    // DebugOption and defaultValueType are only counted; DebugOption is left out of the positional
    // checks below because its raw values are strings.
    expectConsistent<DebugOption>(7);
    expectConsistent<soundPropertyType>(8);
    expectConsistent<modelType>(4);
    expectConsistent<defaultValueType>(7);
    expectPositionalFromOne<publishedElementList>();
    expectPositionalFromOne<pickerType>();
    expectPositionalFromOne<soundPropertyType>();
    expectPositionalFromOne<modelType>();
    // The raw integer width is fixed at compile time for each enum, and pickerType alone is
    // 64-bit, so changing an underlying type breaks the build here.
    static_assert(std::is_same_v<RawValueType<publishedElementList>, int32_t>);
    static_assert(std::is_same_v<RawValueType<pickerType>, int64_t>);
    static_assert(std::is_same_v<RawValueType<soundPropertyType>, int32_t>);
    static_assert(std::is_same_v<RawValueType<modelType>, int32_t>);
}

TEST(EditorEnumerations, PublishedElementListLandmarks) {
    const struct {
        int32_t raw;
        const char* name;
    } table[] = {
        {1, "type"},
        {8, "observedname"},
        {29, "deviceName"},
        {58, "charClassType"},
        {59, "widthChanged"},
        {60, "animationFrequency"},
        {72, "animationCallbackFunction"},
        {73, "waitPerFrame_initial"},
        {78, "waitPerFrame_cycleEnd"},
        {79, "delay_fade"},
        {93, "delay_fadeRange_upper"},
        {94, "target_maximumRange"},
        {99, "target_moveSpeed"},
        {100, "End_list_add"},
        {102, "End_SelectedId"},
        {103, "End_obstacleEffected"},
        {114, "End_size"},
    };
    // ASSERT stops before the empty result is dereferenced. Rows sit on both sides of boundaries
    // such as 59/60 and 99/100, so inserting or dropping a case shifts a name and fails a row.
    for (const auto& row : table) {
        auto c = fromRawValue<publishedElementList>(row.raw);
        ASSERT_TRUE(c) << row.raw;
        EXPECT_EQ(toString(*c), row.name) << row.raw;
    }
    // 0 and 115 lie just outside the valid range 1…114, so both ends are checked.
    EXPECT_FALSE(fromRawValue<publishedElementList>(0));
    EXPECT_FALSE(fromRawValue<publishedElementList>(115));
    EXPECT_EQ(allCases<publishedElementList>().front(), publishedElementList::type);
}

TEST(EditorEnumerations, PickerDebugSoundAndModelKinds) {
    EXPECT_EQ(rawValue(pickerType::None), 1);
    // pickerType also counts from 1, so 0 and 25 fall outside its 24 cases.
    EXPECT_FALSE(fromRawValue<pickerType>(0));
    EXPECT_FALSE(fromRawValue<pickerType>(25));
    EXPECT_EQ(fromRawValue<pickerType>(13), pickerType::Scaled);
    EXPECT_EQ(fromRawValue<pickerType>(24), pickerType::AnimationMoveDirection);

    EXPECT_EQ(fromRawValue<DebugOption>("showsFPS"), DebugOption::showsFPS);
    // String raw values match case-sensitively: "showsfps" is not "showsFPS".
    EXPECT_FALSE(fromRawValue<DebugOption>("showsfps"));
    EXPECT_EQ(fromRawValue<DebugOption>("none"), DebugOption::none);
    EXPECT_EQ(rawValue(DebugOption::showsPhysics), "showsPhysics");

    EXPECT_EQ(rawValue(soundPropertyType::phaseEnd), 8);
    EXPECT_FALSE(fromRawValue<soundPropertyType>(9));

    EXPECT_EQ(rawValue(modelType::Animation), 1);
    EXPECT_EQ(rawValue(modelType::Primary), 4);
}

TEST(EditorEnumerations, CodedAsTheirRawValues) {
    // phaseEnd is written as its integer raw value 8, and decoding the same bytes must give back
    // the one-element vector.
    auto bytes = platform::plist::encodeXML(std::vector<soundPropertyType>{soundPropertyType::phaseEnd});
    EXPECT_NE(bytes.view().find("<integer>8</integer>"), std::string_view::npos) << bytes.view();
    auto back = platform::plist::decode<std::vector<soundPropertyType>>(bytes.view());
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value(), std::vector<soundPropertyType>{soundPropertyType::phaseEnd});

    auto debug =
        platform::plist::encodeXML(std::vector<DebugOption>{DebugOption::showsFPS, DebugOption::none});
    EXPECT_NE(debug.view().find("<string>showsFPS</string>"), std::string_view::npos);
    // Decoding rejects a raw value that names no case, whether it is a string with the wrong case
    // or an integer one past the last case. The whole decode fails instead of substituting a
    // default.
    auto wrong = platform::plist::decode<std::vector<DebugOption>>(
        std::string_view("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>showsfps</string>"
                         "</array></plist>"));
    EXPECT_FALSE(wrong.ok());
    auto outOfRange = platform::plist::decode<std::vector<publishedElementList>>(std::string_view(
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>115</integer></array></plist>"));
    EXPECT_FALSE(outOfRange.ok());
}
