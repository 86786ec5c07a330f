/*
 * Tests deviceValue, which takes one field from a list of per-device entries. It looks for an
 * entry naming the running device, then the fallback device, then the entry named defaultDevice,
 * and gives that field kind's zero value when none of them supplies it. The fixture resets both
 * device globals after each test, and lookups read the globals on every call, so no test sees
 * another's devices. Small helpers build entries and unwrap the variant result. The last test
 * covers the overload that converts a position from scene space into a given node's space.
 */
#include "Trovalinth/Extensions/devicevalue.h"

#include "Trovalinth/Globals/engineglobals.h"
#include "platform/scene/scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace trovalinth;
using platform::CGPoint;
using platform::CGSize;

namespace {

// Sets the two device globals for one test and restores them afterwards.
class DeviceValueLookup : public ::testing::Test {
protected:
    // Runs after every test, so each later test starts with no device selected unless it calls
    // devicesAre itself.
    void TearDown() override {
        runningDevice = deviceName::none;
        defaultDevice = deviceName::none;
    }
    // Sets both globals together, so a table row never inherits the running or fallback device of
    // the row before it.
    static void devicesAre(deviceName running, deviceName fallback) {
        runningDevice = running;
        defaultDevice = fallback;
    }
};

// Only sets the four fields the tests vary; the rest keep DeviceProperties' defaults. A nullopt
// devices argument leaves deviceName absent, which the tests treat differently from an empty
// string.
DeviceProperties entry(std::optional<std::string> devices, std::optional<std::string> position = std::nullopt,
                       std::optional<std::string> size = std::nullopt,
                       std::optional<double> fontSize = std::nullopt) {
    DeviceProperties d;
    d.deviceName = std::move(devices);
    d.position = std::move(position);
    d.size = std::move(size);
    d.fontSize = fontSize;
    return d;
}

// EXPECT_TRUE records a wrong variant kind but lets the test go on. The -999 marker then also
// fails the caller's equality; a default {0,0} would wrongly match the many expectations of zero.
CGPoint point(const DeviceValue& v) {
    EXPECT_TRUE(std::holds_alternative<CGPoint>(v));
    return std::holds_alternative<CGPoint>(v) ? std::get<CGPoint>(v) : CGPoint{-999, -999};
}
CGSize size(const DeviceValue& v) {
    EXPECT_TRUE(std::holds_alternative<CGSize>(v));
    return std::holds_alternative<CGSize>(v) ? std::get<CGSize>(v) : CGSize{-999, -999};
}
double number(const DeviceValue& v) {
    EXPECT_TRUE(std::holds_alternative<double>(v));
    return std::holds_alternative<double>(v) ? std::get<double>(v) : -999;
}

} // namespace

// The table pins the lookup order one rule per row. Notable rows: a present but unreadable text
// such as {1,2,3} still wins and reads as {0,0} instead of passing on. Positions round to one
// decimal, so 1.26 becomes 1.3. Names are split at commas and trimmed of spaces, including
// non-ASCII spacing. A misspelt or wrong-case name is skipped while the entry's other names still
// count. A name never matches inside a longer one, so iPhone16Pro does not serve iPhone16.
TEST_F(DeviceValueLookup, PrecedenceRunningThenFallbackThenDefaultEntryThenZero) {
    using D = deviceName;
    const struct {
        const char* what;
        D running, fallback;
        std::vector<DeviceProperties> devices;
        CGPoint expected;
    } cases[] = {
        {"default entry serves any device",
         D::iPhone15,
         D::none,
         {entry("defaultDevice", "{10,20}")},
         {10, 20}},
        {"running entry wins",
         D::iPhone15Pro,
         D::none,
         {entry("defaultDevice", "{10,20}"), entry("iPhone15,iPhone15Pro", "{30,40}")},
         {30, 40}},
        {"running entry without the field passes on",
         D::iPhone15Pro,
         D::none,
         {entry("defaultDevice", "{10,20}"), entry("iPhone15,iPhone15Pro")},
         {10, 20}},
        {"a present text that does not read still wins",
         D::iPhone15Pro,
         D::none,
         {entry("defaultDevice", "{10,20}"), entry("iPhone15,iPhone15Pro", "{1,2,3}")},
         {0, 0}},
        {"fallback device entry before the default entry",
         D::iPhone16,
         D::iPad,
         {entry("defaultDevice", "{1,1}"), entry("iPad", "{2,2}")},
         {2, 2}},
        {"running before fallback",
         D::iPhone16,
         D::iPad,
         {entry("iPad", "{2,2}"), entry("iPhone16", "{3,3}")},
         {3, 3}},
        {"first of two entries for the device",
         D::iPhone15,
         D::none,
         {entry("iPhone15", "{1,1}"), entry("iPhone15", "{2,2}")},
         {1, 1}},
        {"one entry as default and running entry",
         D::iPhone16,
         D::none,
         {entry("defaultDevice,iPhone16", "{4,4}"), entry("defaultDevice", "{5,5}")},
         {4, 4}},
        {"no matching entry gives zero", D::iPhone16, D::iPad, {entry("iPhone15", "{4,4}")}, {0, 0}},
        {"globals at none match an entry naming none", D::none, D::none, {entry("none", "{6,6}")}, {6, 6}},
        {"positions round to one place",
         D::none,
         D::none,
         {entry("defaultDevice", "{1.26,2.24}")},
         {1.3, 2.2}},
        {"the empty list gives zero", D::iPhone16, D::iPad, {}, {0, 0}},
        {"an entry without deviceName serves no device",
         D::none,
         D::none,
         {entry(std::nullopt, "{9,9}"), entry("defaultDevice", "{7,7}")},
         {7, 7}},
        {"names are read between spaces, Unicode ones too",
         D::iPhone16,
         D::none,
         {entry("defaultDevice", "{1,1}"), entry(" iPhone15 ,\xE2\x80\x83iPhone16\t", "{8,8}")},
         {8, 8}},
        {"a name that is no case serves nothing, the others still do",
         D::iPhone16,
         D::none,
         {entry("iphone16,iPhone16x", "{1,1}"), entry("nothing, ,defaultDevice", "{2,2}")},
         {2, 2}},
        {"a name is not found inside another",
         D::iPhone16,
         D::iPad,
         {entry("iPhone16Pro,iPadAir", "{1,1}"), entry("defaultDevice", "{3,3}")},
         {3, 3}},
    };
    // Streaming c.what names the failing row, since all rows share one EXPECT.
    for (const auto& c : cases) {
        devicesAre(c.running, c.fallback);
        EXPECT_EQ(point(deviceValue(c.devices, fieldList::position)), c.expected) << c.what;
    }
}

// Each fieldList key reads only its own field, with the kind that key yields: a point, a size or a
// number.
TEST_F(DeviceValueLookup, EachKeyReadsItsOwnFieldAsItsKind) {
    DeviceProperties d;
    d.deviceName = "defaultDevice";
    d.altPosition = "{1.26,2.24}";
    d.digitSize = "{3,4}";
    d.distance = "{1.26,2.24}";
    d.offsetEdge = "{5,6}";
    d.fontSize = 14;
    d.offsetHealthBar = "{7,8}";
    d.offset = "{9,10}";
    // 11.04 rounds to 11.0 at one decimal, so position is rounded like altPosition, while distance
    // below keeps 1.26 and 2.24 unrounded.
    d.position = "{11.04,12}";
    // Both ranges have equal ends, so the expected point (2.3, 3) does not depend on which value
    // inside a range is chosen. 2.25 coming back as 2.3 shows the range result is rounded too.
    d.randomPositionRange = "{<2.25...2.25>,<3...3>}";
    d.selectorSize = "{13,14}";
    d.size = "{15,16}";
    const std::vector<DeviceProperties> list{d};
    EXPECT_EQ(point(deviceValue(list, fieldList::altPosition)), (CGPoint{1.3, 2.2}));
    EXPECT_EQ(size(deviceValue(list, fieldList::digitSize)), (CGSize{3, 4}));
    EXPECT_EQ(point(deviceValue(list, fieldList::distance)), (CGPoint{1.26, 2.24})); // not rounded
    EXPECT_EQ(point(deviceValue(list, fieldList::offsetEdge)), (CGPoint{5, 6}));
    EXPECT_EQ(number(deviceValue(list, fieldList::fontSize)), 14);
    EXPECT_EQ(point(deviceValue(list, fieldList::offsetHealthBar)), (CGPoint{7, 8}));
    EXPECT_EQ(point(deviceValue(list, fieldList::offset)), (CGPoint{9, 10}));
    EXPECT_EQ(point(deviceValue(list, fieldList::position)), (CGPoint{11, 12}));
    EXPECT_EQ(point(deviceValue(list, fieldList::randomPositionRange)), (CGPoint{2.3, 3}));
    EXPECT_EQ(size(deviceValue(list, fieldList::selectorSize)), (CGSize{13, 14}));
    EXPECT_EQ(size(deviceValue(list, fieldList::size)), (CGSize{15, 16}));

    // Nothing set: the zero value of each kind, never absent.
    for (const std::vector<DeviceProperties>& empty :
         {std::vector<DeviceProperties>{}, std::vector<DeviceProperties>{entry("defaultDevice")}}) {
        // Covers both the empty list and a default entry with every field unset; both must give
        // zero values rather than an absent result.
        EXPECT_EQ(point(deviceValue(empty, fieldList::position)), (CGPoint{0, 0}));
        EXPECT_EQ(size(deviceValue(empty, fieldList::size)), (CGSize{0, 0}));
        EXPECT_EQ(number(deviceValue(empty, fieldList::fontSize)), 0);
        EXPECT_EQ(point(deviceValue(empty, fieldList::randomPositionRange)), (CGPoint{0, 0}));
    }
}

// Numbers and sizes use the same precedence as points.
TEST_F(DeviceValueLookup, NumbersAndSizesFollowTheSamePrecedence) {
    devicesAre(deviceName::iPhone16, deviceName::iPad);
    const std::vector<DeviceProperties> fonts{entry("defaultDevice", std::nullopt, std::nullopt, 10),
                                              entry("iPhone16"),
                                              entry("iPad", std::nullopt, std::nullopt, 12)};
    // The running iPhone16 entry has no fontSize, so the lookup passes on to the fallback iPad
    // (12) before the default entry (10).
    EXPECT_EQ(number(deviceValue(fonts, fieldList::fontSize)), 12);

    devicesAre(deviceName::none, deviceName::iPad);
    // With no running device, the fallback iPad entry {20,20} is chosen over the default {10,10}.
    const std::vector<DeviceProperties> sizes{entry("defaultDevice", std::nullopt, "{10,10}"),
                                              entry("iPad", std::nullopt, "{20,20}")};
    EXPECT_EQ(size(deviceValue(sizes, fieldList::size)), (CGSize{20, 20}));
}

// The same list gives three answers as the globals change, so deviceValue keeps no cached device
// between calls. The running and fallback slots both reach the iPhone17 entry.
TEST_F(DeviceValueLookup, GlobalsAreReadAnewOnEveryLookup) {
    const std::vector<DeviceProperties> list{entry("defaultDevice", "{1,1}"), entry("iPhone17", "{2,2}")};
    EXPECT_EQ(point(deviceValue(list, fieldList::position)), (CGPoint{1, 1}));
    devicesAre(deviceName::iPhone17, deviceName::none);
    EXPECT_EQ(point(deviceValue(list, fieldList::position)), (CGPoint{2, 2}));
    devicesAre(deviceName::none, deviceName::iPhone17);
    EXPECT_EQ(point(deviceValue(list, fieldList::position)), (CGPoint{2, 2}));
}

// devicesOf keeps only the names that read as a deviceName, in their order. A missing or empty
// deviceName gives an empty list.
TEST_F(DeviceValueLookup, DeviceListsOfAnEntry) {
    EXPECT_EQ(devicesOf(entry("iPhone15,iPhone15Pro")),
              (std::vector<deviceName>{deviceName::iPhone15, deviceName::iPhone15Pro}));
    EXPECT_TRUE(devicesOf(entry(std::nullopt)).empty());
    EXPECT_TRUE(devicesOf(entry("")).empty());
    EXPECT_EQ(devicesOf(entry("nothing,iPad")), (std::vector<deviceName>{deviceName::iPad}));
}

// Scene 800x600, a layer at (100,50), and a node at (10,10) scaled 2 inside it. The running device
// is iPhone16, yet the converted position ignores that entry's {5,5} and uses the default entry's
// {1,1}.
TEST_F(DeviceValueLookup, ConvertingVariantTakesPositionsFromTheDefaultEntryInTheNodesSpace) {
    devicesAre(deviceName::iPhone16, deviceName::none);
    auto scene = std::make_shared<platform::SKScene>(CGSize{800, 600});
    auto layer = std::make_shared<platform::SKNode>();
    layer->position = {100, 50};
    scene->addChild(layer);
    auto node = std::make_shared<platform::SKNode>();
    node->position = {10, 10};
    node->xScale = 2;
    node->yScale = 2;
    layer->addChild(node);

    std::vector<DeviceProperties> list{entry("iPhone16", "{5,5}", "{3,3}"),
                                       entry("defaultDevice", "{1,1}", "{4,4}")};
    // altPosition (111,62) minus the layer's (100,50) gives the expected (11,12) in the layer's
    // space.
    list[1].altPosition = "{111,62}";
    // (1, 1) in the scene is (-99, -49) in the layer and (-54.5, -29.5) in the scaled node.
    EXPECT_EQ(point(deviceValue(list, fieldList::position, *scene, *node)), (CGPoint{-54.5, -29.5}));
    // The layer is not scaled, so this conversion is a plain subtraction of its position.
    EXPECT_EQ(point(deviceValue(list, fieldList::altPosition, *scene, *layer)), (CGPoint{11, 12}));
    // Without a default entry the scene's origin is converted.
    EXPECT_EQ(point(deviceValue({list[0]}, fieldList::position, *scene, *layer)), (CGPoint{-100, -50}));
    // Every other key is the plain lookup.
    EXPECT_EQ(size(deviceValue(list, fieldList::size, *scene, *node)), (CGSize{3, 3}));
    // Without a scene and node, position follows normal precedence again, so the running iPhone16
    // entry's {5,5} is returned.
    EXPECT_EQ(point(deviceValue(list, fieldList::position)), (CGPoint{5, 5}));
}
