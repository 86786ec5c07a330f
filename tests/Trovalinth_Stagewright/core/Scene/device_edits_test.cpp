// Live edits of the selected element's per-device values: the value written into the shown device's
// entry and what the node does with it, the device panel refilled when another device is chosen, and
// a device's own value switched on and off.

#include "scene_support.h"

#include "platform/scene/physics.h"

#include <functional>

using namespace scenetest;
using trovalinth::DeviceProperties;
using trovalinth::sceneObjectType;
using Pub = stagewright::publishedElementList;

namespace {

using Devices = std::vector<DeviceProperties>;

// A selected element named "rock" of a kind (in the layer of its kind) carrying the device list given,
// the panel showing `shown`; the tab starts unchanged.
struct DeviceFixture {
    // Adds the node to its layer before selecting it by name, and clears the dirty mark last, so
    // every case starts with a clean tab whatever the setup calls did to it.
    explicit DeviceFixture(std::optional<Devices> devices, deviceName shown = deviceName::defaultDevice,
                           sceneObjectType kind = sceneObjectType::obstacles) {
        node = plainElement(kind, {40, 40});
        node->name = "rock";
        node->devices = std::move(devices);
        (kind == sceneObjectType::ground ? t.scene->groundNodes : t.scene->obstacleNodes)->addChild(node);
        // Starts from the tab's current selection and changes only its type and name, so the other
        // fields keep whatever the tab already held.
        selectedObjectModel object = t.tab->selectedObject();
        object.type = kind;
        object.name = "rock";
        t.tab->setSelectedObject(object);
        // Likewise only the shown device is changed in the panel's model; the rest of the panel
        // keeps the tab's values.
        selectedDeviceModel model = t.tab->selectedDeviceObject();
        model.nameSelected = shown;
        t.tab->setSelectedDeviceObject(model);
        // Edits and switches are ignored in every other phase, as the guard test checks, so the
        // fixture selects the element fully.
        t.tab->setElementPhase(selectionPhase::Selected);
        t.tab->setIsProjectDirty(false);
    }
    ~DeviceFixture() { node->removeFromParent(); }
    // An empty optional goes through as an absent value: it unsets fields such as the font size
    // and is logged as "none".
    void edit(Pub property, const std::optional<EditValue>& value) {
        t.scene->updateDeviceProperty(property, value);
    }
    // True gives the shown device its own value for the property; false drops that value again.
    void override(Pub property, bool isOn) { t.scene->setDeviceOverride(property, isOn); }
    // Dereferences the list without checks, so callers use it only when the element has a list
    // with more than i entries.
    DeviceProperties& entry(size_t i) { return (*node->devices)[i]; }
    const selectedDeviceModel& model() const { return t.tab->selectedDeviceObject(); }

    // The workspace is declared before the tab, so it is built first and torn down last.
    TestWorkspace ws;
    TabWithScene t;
    std::shared_ptr<elementNode> node;
};

// An entry that names its device and leaves every value unset; the override cases use such entries
// for other devices.
DeviceProperties entryOf(const std::string& name) {
    DeviceProperties d;
    d.deviceName = name;
    return d;
}

} // namespace

// Edits and switches must print nothing, change nothing and leave the tab clean unless the element
// is fully selected and a node of the selected name exists; a real edit prints one block per call
// naming the index of the shown device's entry.
TEST(DeviceEdits, GuardsAndTheLogLine) {
    DeviceFixture f(Devices{device("defaultDevice", "{1,1}"), device("iPad", "{2,2}")}, deviceName::iPad);
    // A copy taken before the guarded calls, compared after each round to show that the list is
    // unchanged.
    const Devices before = *f.node->devices;
    for (auto phase : {selectionPhase::NotSelected, selectionPhase::BeingSelected, selectionPhase::None}) {
        platform::CapturedOutput output;
        f.t.tab->setElementPhase(phase);
        f.edit(Pub::position, CGPoint{9, 9});
        f.override(Pub::size, true);
        EXPECT_TRUE(output.lines().empty());
        EXPECT_EQ(*f.node->devices, before);
        EXPECT_FALSE(f.t.tab->isProjectDirty());
    }
    // Restored here so the missing-node case is silent because of the name alone, not because of
    // the phase.
    f.t.tab->setElementPhase(selectionPhase::Selected);
    {
        // No node of the selected name: silent.
        platform::CapturedOutput output;
        f.t.select("nothing");
        f.edit(Pub::position, CGPoint{9, 9});
        f.override(Pub::size, true);
        EXPECT_TRUE(output.lines().empty());
        EXPECT_EQ(*f.node->devices, before);
        // Back to the real name so the log checks below find the node.
        f.t.select("rock");
    }
    platform::CapturedOutput output;
    // The iPad entry is second in the list, so the log reports deviceIndex 1; the type printed is
    // the fixture's default kind.
    f.edit(Pub::numberOfParts, int64_t{3});
    // An absent value still logs a block, with "none" in place of the value text.
    f.edit(Pub::fontSize, std::nullopt);
    ASSERT_EQ(output.lines().size(), 2u);
    EXPECT_EQ(output.lines()[0],
              "ModDevice:\n  deviceIndex: 1   Type: obstacles\n  NAME: numberOfParts   NEW VALUE: " +
                  description(EditValue(int64_t{3})));
    EXPECT_EQ(output.lines()[1],
              "ModDevice:\n  deviceIndex: 1   Type: obstacles\n  NAME: fontSize   NEW VALUE: none");
    EXPECT_TRUE(f.t.tab->isProjectDirty()) << "a value edit marks the tab";
}

// Points and sizes are stored as "{x,y}" with one decimal each, the font size as a number rounded
// to two decimals (12.3456 becomes 12.35), and the random range as the text given; a value of the
// wrong kind unsets the field instead of keeping the old one.
TEST(DeviceEdits, ValuesWrittenAsTextIntoTheShownDevicesEntry) {
    struct Case {
        const char* what;
        Pub property;
        std::optional<EditValue> value;
        std::function<bool(const DeviceProperties&)> check;
    };
    // Each property has a matching case and, where the kind matters, a mismatched one: a size for
    // a position, an integer for the font size, a point for a selector size, a number for the
    // range.
    const std::vector<Case> cases = {
        {"position", Pub::position, CGPoint{3, 4.5}, [](auto& e) { return e.position == "{3.0,4.5}"; }},
        {"position not a point", Pub::position, CGSize{3, 4}, [](auto& e) { return !e.position; }},
        {"size", Pub::size, CGSize{64, 32}, [](auto& e) { return e.size == "{64.0,32.0}"; }},
        {"offset", Pub::offset, CGPoint{-1, 2}, [](auto& e) { return e.offset == "{-1.0,2.0}"; }},
        {"offsetEdge", Pub::offsetEdge, CGPoint{5, 6}, [](auto& e) { return e.offsetEdge == "{5.0,6.0}"; }},
        {"distance", Pub::distance, CGPoint{100, 0}, [](auto& e) { return e.distance == "{100.0,0.0}"; }},
        {"fontSize rounded", Pub::fontSize, 12.3456, [](auto& e) { return e.fontSize == 12.35; }},
        {"fontSize not a number", Pub::fontSize, int64_t{12}, [](auto& e) { return !e.fontSize; }},
        {"fontSize absent", Pub::fontSize, std::nullopt, [](auto& e) { return !e.fontSize; }},
        {"digitSize", Pub::digitSize, CGSize{8, 9}, [](auto& e) { return e.digitSize == "{8.0,9.0}"; }},
        {"selectorSize", Pub::selectorSize, CGSize{1, 2},
         [](auto& e) { return e.selectorSize == "{1.0,2.0}"; }},
        {"selectorSize not a size", Pub::selectorSize, CGPoint{1, 2},
         [](auto& e) { return !e.selectorSize; }},
        {"altPosition", Pub::altPosition, CGPoint{7, 8},
         [](auto& e) { return e.altPosition == "{7.0,8.0}"; }},
        {"offsetHealthBar", Pub::offsetHealthBar, CGPoint{0, 12},
         [](auto& e) { return e.offsetHealthBar == "{0.0,12.0}"; }},
        {"randomPositionRange", Pub::randomPositionRange, std::string("{<0...10>,<0...0>}"),
         [](auto& e) { return e.randomPositionRange == "{<0...10>,<0...0>}"; }},
        {"randomPositionRange not a text", Pub::randomPositionRange, 4.0,
         [](auto& e) { return !e.randomPositionRange; }},
    };
    for (const auto& c : cases) {
        // Names the failing case in the output, since all cases share one loop.
        SCOPED_TRACE(c.what);
        // Every field set beforehand, so an unset is seen; two entries of the shown device: the first
        // is edited.
        DeviceProperties full = device("iPad", "{1,1}", "{1,1}", "{1,1}");
        full.offsetEdge = full.distance = full.digitSize = full.selectorSize = full.altPosition =
            full.offsetHealthBar = full.randomPositionRange = "{1,1}";
        full.fontSize = 1;
        const DeviceProperties base = device("defaultDevice", "{0,0}", "{40,40}");
        // Two identical iPad entries: only the first, at index 1, may change, and the default
        // entry before it and the duplicate after it must stay as built.
        DeviceFixture f(Devices{base, full, full}, deviceName::iPad);
        f.edit(c.property, c.value);
        EXPECT_TRUE(c.check(f.entry(1)));
        EXPECT_EQ(f.entry(0), base);
        EXPECT_EQ(f.entry(2), full);
        EXPECT_TRUE(f.t.tab->isProjectDirty());
    }
}

TEST(DeviceEdits, TheNodeFollowsPositionOffsetSizeAndRange) {
    {
        // Position and offset place the node again from the default device's values.
        DeviceFixture f(Devices{device("defaultDevice", "{0,0}")});
        f.edit(Pub::position, CGPoint{30, 50});
        EXPECT_EQ(f.node->position, (CGPoint{30, 50}));
        // The node is placed again from both stored values, so the position edit must come first
        // for the node to end at {30,60}.
        f.edit(Pub::offset, CGPoint{0, 5});
        EXPECT_EQ(f.node->position, (CGPoint{30, 60}));
    }
    {
        // A ground element's position stays as it is in its entry.
        DeviceFixture f(Devices{device("defaultDevice", "{0,0}")}, deviceName::defaultDevice,
                        sceneObjectType::ground);
        // For ground the entry is not rewritten: it keeps its original "{0,0}" rather than the
        // one-decimal text an edit would store.
        f.edit(Pub::position, CGPoint{30, 50});
        EXPECT_EQ(f.entry(0).position, "{0,0}");
    }
    {
        // Size: the node, its body (the old categories and flags, colliding with nothing), its handle
        // and its glow follow.
        DeviceFixture f(Devices{device("defaultDevice", "{0,0}", "{40,40}")});
        // The body built here is the one the size edit rebuilds: its category, contact mask and
        // both flags are expected back on the new body.
        f.node->createPhysicsBody(2, 1024, 32, false, true);
        // A child named "nodeSizer" stands for the handle; after the edit it must sit at {0,16},
        // half the new height of 32.
        auto handle = platform::SKNode::node();
        handle->name = "nodeSizer";
        f.node->addChild(handle);
        f.edit(Pub::size, CGSize{64, 32});
        EXPECT_EQ(f.entry(0).size, "{64.0,32.0}");
        EXPECT_EQ(f.node->size, (CGSize{64, 32}));
        ASSERT_TRUE(f.node->physicsBody);
        EXPECT_EQ(f.node->physicsBody->categoryBitMask, 2u);
        EXPECT_EQ(f.node->physicsBody->contactTestBitMask, 1024u);
        EXPECT_EQ(f.node->physicsBody->collisionBitMask, 64u);
        EXPECT_FALSE(f.node->physicsBody->affectedByGravity);
        EXPECT_TRUE(f.node->physicsBody->isDynamic);
        EXPECT_EQ(handle->position, (CGPoint{0, 16}));
        EXPECT_TRUE(f.node->childNode("glow"));

        // A value that is no size: the entry unset, the node of no size.
        f.edit(Pub::size, std::string("big"));
        EXPECT_FALSE(f.entry(0).size);
        EXPECT_EQ(f.node->size, (CGSize{0, 0}));
    }
    {
        // A ground element keeps its size and entry, and the tab stays unchanged.
        DeviceFixture f(Devices{device("defaultDevice", "{0,0}", "{40,40}")}, deviceName::defaultDevice,
                        sceneObjectType::ground);
        // Unlike the obstacle case nothing is written, so the tab is not marked either.
        f.edit(Pub::size, CGSize{64, 32});
        EXPECT_EQ(f.entry(0).size, "{40,40}");
        EXPECT_EQ(f.node->size, (CGSize{40, 40}));
        EXPECT_FALSE(f.t.tab->isProjectDirty());
    }
    {
        // The random range re-spaces the obstacle's stack copies.
        DeviceFixture f(Devices{device("defaultDevice", "{0,0}")});
        // A repeat count of 3 yields copies named stack_1 and stack_2 only; the x range has equal
        // bounds of 10, and the first copy is expected at exactly {30,0}.
        trovalinth::Obstacle record;
        record.repeatCount = 3;
        f.node->obstacleOverrides = record;
        f.edit(Pub::randomPositionRange, std::string("{<10...10>,<0...0>}"));
        const auto copy = f.node->childNode("stack_1");
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->position, (CGPoint{30, 0}));
        EXPECT_TRUE(f.node->childNode("stack_2"));
        EXPECT_FALSE(f.node->childNode("stack_3"));
    }
}

// When the shown device has no entry, the edits write nothing into the list and print deviceIndex
// -1, yet the node-side work such as resizing still happens.
TEST(DeviceEdits, NoEntryForTheShownDeviceWritesNothing) {
    struct Case {
        const char* what;
        std::optional<Devices> devices;
    };
    const std::vector<Case> cases = {
        {"no list", std::nullopt},
        {"empty list", Devices{}},
        {"other devices only", Devices{device("defaultDevice", "{0,0}", "{40,40}"), entryOf("")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceFixture f(c.devices, deviceName::iPad);
        platform::CapturedOutput output;
        // The range is given a point here too; with no entry nothing is stored either way.
        for (Pub property : {Pub::position, Pub::offset, Pub::distance, Pub::randomPositionRange})
            f.edit(property, CGPoint{5, 5});
        f.edit(Pub::fontSize, 3.0);
        f.edit(Pub::size, CGSize{10, 20});
        // Compared as optionals, so a missing list must stay missing rather than be created.
        EXPECT_EQ(f.node->devices, c.devices);
        EXPECT_EQ(f.node->size, (CGSize{10, 20})) << "the rest of the edit still runs";
        ASSERT_FALSE(output.lines().empty());
        EXPECT_TRUE(output.lines()[0].starts_with("ModDevice:\n  deviceIndex: -1 "));
    }
}

// Choosing a device copies the first entry of that device into the panel, rounding positions to
// one decimal (10.26 shows as 10.3), and fills inherited with every property that entry sets; the
// element's list and the dirty mark stay untouched.
TEST(DeviceEdits, ChoosingADeviceFillsThePanel) {
    DeviceProperties iPad = device("iPad", "{10.26,20}", "{64,32}", "{1,2}");
    iPad.fontSize = 14;
    iPad.randomPositionRange = "{<0...5>,<0...0>}";
    iPad.distance = "{100,0}";
    iPad.altPosition = iPad.offsetEdge = iPad.offsetHealthBar = "{3,4}";
    iPad.digitSize = iPad.selectorSize = "{5,6}";
    // A second iPad entry with another position, which must not reach the panel because the first
    // match is used.
    DeviceProperties iPadTwin = device("iPad", "{99,99}");
    const Devices list{device("defaultDevice", "{7,8}", "{40,40}"), iPad, iPadTwin,
                       device("iPhone15", std::nullopt, "{1,1}", std::nullopt)};

    DeviceFixture f(list, deviceName::iPhone15);
    // Seeding inherited and aspectRatio shows that the refill replaces the former but keeps the
    // latter.
    selectedDeviceModel seeded = f.model();
    seeded.inherited = {Pub::offset};
    seeded.aspectRatio = 3;
    f.t.tab->setSelectedDeviceObject(seeded);

    f.edit(Pub::deviceName, deviceName::iPad);
    const selectedDeviceModel& m = f.model();
    EXPECT_EQ(m.position, (CGPoint{10.3, 20}));
    EXPECT_EQ(m.size, (CGSize{64, 32}));
    EXPECT_EQ(m.offset, (CGPoint{1, 2}));
    EXPECT_EQ(m.distance, (CGPoint{100, 0}));
    EXPECT_EQ(m.altPosition, (CGPoint{3, 4}));
    EXPECT_EQ(m.offsetEdge, (CGPoint{3, 4}));
    EXPECT_EQ(m.offsetHealthBar, (CGPoint{3, 4}));
    EXPECT_EQ(m.digitSize, (CGSize{5, 6}));
    EXPECT_EQ(m.selectorSize, (CGSize{5, 6}));
    EXPECT_EQ(m.fontSize, 14);
    EXPECT_EQ(m.randomPositionRange, "{<0...5>,<0...0>}");
    // Compared as a vector, so the order listed here is part of what is checked.
    EXPECT_EQ(m.inherited, (std::vector{Pub::altPosition, Pub::distance, Pub::offset, Pub::position,
                                        Pub::randomPositionRange, Pub::offsetEdge, Pub::fontSize,
                                        Pub::offsetHealthBar, Pub::size, Pub::selectorSize, Pub::digitSize}));
    EXPECT_EQ(m.nameSelected, deviceName::iPhone15) << "the picker's own value is left alone";
    EXPECT_EQ(m.aspectRatio, 3);
    EXPECT_EQ(*f.node->devices, list);
    EXPECT_FALSE(f.t.tab->isProjectDirty()) << "choosing a device is no change";

    // A device without an entry: zeros and the empty random range.
    f.edit(Pub::deviceName, deviceName::iPhone16);
    EXPECT_EQ(f.model().position, (CGPoint{0, 0}));
    EXPECT_EQ(f.model().size, (CGSize{0, 0}));
    EXPECT_EQ(f.model().fontSize, 0);
    EXPECT_EQ(f.model().randomPositionRange, "{<0...0>,<0...0>}");
    EXPECT_TRUE(f.model().inherited.empty());

    // No device, or a value of another kind: the default device's entry.
    for (const std::optional<EditValue>& value :
         {std::optional<EditValue>(), std::optional<EditValue>("iPad")}) {
        f.edit(Pub::deviceName, value);
        EXPECT_EQ(f.model().position, (CGPoint{7, 8}));
        // That entry sets only position and size, so only those two are listed.
        EXPECT_EQ(f.model().inherited, (std::vector{Pub::position, Pub::size}));
    }
}

// Switching on finds the shown device's first entry or appends one, stores a starting value (a
// zero point, font size 0, or the range with both bounds zero) and moves the property to the end
// of inherited; switching off unsets it, drops the device's entry once it holds nothing, except
// for the default device, and removes the property from inherited.
TEST(DeviceOverrides, SwitchingOnAndOff) {
    struct Case {
        const char* what;
        Devices devices;
        deviceName shown;
        std::vector<Pub> inherited;
        Pub property;
        bool isOn;
        Devices expected;
        std::vector<Pub> expectedInherited;
    };
    DeviceProperties base = device("defaultDevice", "{1,1}", "{40,40}");
    DeviceProperties iPadSize = device("iPad", std::nullopt, "{5,5}");
    DeviceProperties iPadBoth = device("iPad", "{9,9}", "{5,5}");
    DeviceProperties iPadFont = entryOf("iPad");
    iPadFont.fontSize = 0;
    DeviceProperties iPadRange = entryOf("iPad");
    iPadRange.randomPositionRange = "{<0...0>,<0...0>}";
    DeviceProperties tail = device("iPhone15", "{2,2}");
    // In "on again" the stored {9,9} is replaced by the starting {0,0} and position moves behind
    // size; in "empty entries elsewhere" the nameless and iPhone15 entries, both with nothing set,
    // are removed while the new iPad entry is appended.
    const std::vector<Case> cases = {
        {"on, entry appended",
         {base},
         deviceName::iPad,
         {},
         Pub::position,
         true,
         {base, device("iPad", "{0,0}")},
         {Pub::position}},
        {"on again, starting value and moved to the end",
         {base, iPadBoth},
         deviceName::iPad,
         {Pub::position, Pub::size},
         Pub::position,
         true,
         {base, device("iPad", "{0,0}", "{5,5}")},
         {Pub::size, Pub::position}},
        {"on, font size",
         {base},
         deviceName::iPad,
         {},
         Pub::fontSize,
         true,
         {base, iPadFont},
         {Pub::fontSize}},
        {"on, random range",
         {base},
         deviceName::iPad,
         {},
         Pub::randomPositionRange,
         true,
         {base, iPadRange},
         {Pub::randomPositionRange}},
        {"off, the last value of a device drops its entry",
         {base, iPadSize, tail},
         deviceName::iPad,
         {Pub::size},
         Pub::size,
         false,
         {base, tail},
         {}},
        {"off, the default device's entry stays",
         {device("defaultDevice", "{1,1}")},
         deviceName::defaultDevice,
         {Pub::position},
         Pub::position,
         false,
         {entryOf("defaultDevice")},
         {}},
        {"off, not overridden",
         {base, iPadSize},
         deviceName::iPad,
         {Pub::size},
         Pub::offset,
         false,
         {base, iPadSize},
         {Pub::size}},
        {"no row: the appended entry is dropped again",
         {base},
         deviceName::iPad,
         {Pub::size},
         Pub::numberOfParts,
         true,
         {base},
         {Pub::size}},
        {"empty entries elsewhere go too",
         {entryOf("iPhone15"), base, entryOf("")},
         deviceName::iPad,
         {},
         Pub::offset,
         true,
         {base, device("iPad", std::nullopt, std::nullopt, "{0,0}")},
         {Pub::offset}},
        {"two entries of the device: the first changes",
         {base, iPadSize, iPadSize},
         deviceName::iPad,
         {},
         Pub::position,
         true,
         {base, device("iPad", "{0,0}", "{5,5}"), iPadSize},
         {Pub::position}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceFixture f(c.devices, c.shown);
        selectedDeviceModel model = f.model();
        // The case's inherited list is seeded before the switch, since the expected list is built
        // from it.
        model.inherited = c.inherited;
        f.t.tab->setSelectedDeviceObject(model);
        f.override(c.property, c.isOn);
        EXPECT_EQ(*f.node->devices, c.expected);
        EXPECT_EQ(f.model().inherited, c.expectedInherited);
    }
}

// Switching off also resets the panel's working value for that property (font size to 0, range to
// both bounds zero, size to {0,0}); the entry keeps only what was not switched off, and the node
// is left as it was.
TEST(DeviceOverrides, WorkingValuesResetWhenSwitchedOffAndTheChangedMark) {
    DeviceProperties iPad = device("iPad", "{9,9}", "{5,5}");
    iPad.fontSize = 12;
    iPad.randomPositionRange = "{<0...4>,<0...0>}";
    DeviceFixture f(Devices{device("defaultDevice"), iPad}, deviceName::iPad);
    selectedDeviceModel model = f.model();
    // Panel values matching the entry, so that each reset can be seen.
    model.position = {9, 9};
    model.size = {5, 5};
    model.fontSize = 12;
    model.randomPositionRange = "{<0...4>,<0...0>}";
    f.t.tab->setSelectedDeviceObject(model);

    f.override(Pub::fontSize, false);
    EXPECT_EQ(f.model().fontSize, 0);
    // A switch marks the tab as changed.
    EXPECT_TRUE(f.t.tab->isProjectDirty());
    f.override(Pub::randomPositionRange, false);
    EXPECT_EQ(f.model().randomPositionRange, "{<0...0>,<0...0>}");
    f.override(Pub::size, false);
    EXPECT_EQ(f.model().size, (CGSize{0, 0}));
    EXPECT_EQ(f.model().position, (CGPoint{9, 9})) << "only the switched property resets";
    ASSERT_EQ(f.node->devices->size(), 2u);
    // Position was never switched off, so the entry survives holding that value alone.
    EXPECT_EQ(f.entry(1), device("iPad", "{9,9}"));
    EXPECT_EQ(f.node->size, (CGSize{40, 40})) << "the node is not touched";

    // An element without a device list keeps none; switching off still resets the panel.
    DeviceFixture bare(std::nullopt, deviceName::iPad);
    selectedDeviceModel m = bare.model();
    m.offset = {3, 3};
    m.inherited = {Pub::offset, Pub::size};
    bare.t.tab->setSelectedDeviceObject(m);
    // Without a list nothing is written and the panel keeps {3,3} until switching off zeroes it.
    bare.override(Pub::offset, true);
    EXPECT_FALSE(bare.node->devices);
    EXPECT_EQ(bare.model().inherited, std::vector{Pub::size});
    EXPECT_EQ(bare.model().offset, (CGPoint{3, 3}));
    bare.override(Pub::offset, false);
    EXPECT_EQ(bare.model().offset, (CGPoint{0, 0}));
}
