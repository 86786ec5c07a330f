// Live edits of the background layers and their pinned ranges, of the selected element's animation and
// of its cycle-end entries: what each edit writes into the scene's working copy and into the inspector's
// models, the fallbacks for values of another kind, and the changed mark.

#include "scene_support.h"

#include "Trovalinth/Structs/animation.h"
#include "Trovalinth/Structs/background.h"
#include "platform/foundation/numbertext.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace scenetest;
using trovalinth::AnimationProperty;
using trovalinth::BackgroundImage;
using trovalinth::CycleEndProperties;
using trovalinth::PinnedRange;
using trovalinth::sceneObjectType;
using Pub = stagewright::publishedElementList;

namespace {

// Builds one pinned range with the given text, or with no text when it is `std::nullopt`; the
// range keeps the id it is constructed with unless `withId` is false.
PinnedRange pinnedRange(std::optional<std::string> text, bool withId = true) {
    PinnedRange r;
    // Dropping the id gives a range that carries none, which the model must still list under an id
    // of its own.
    if (!withId) r.id.reset();
    r.range = std::move(text);
    return r;
}

// Lists the range texts in stored order; an absent list and an empty list both yield an empty
// vector, so expectations need not tell them apart.
std::vector<std::optional<std::string>> rangeTexts(const BackgroundImage& image) {
    std::vector<std::optional<std::string>> out;
    if (image.pinnedRanges)
        for (const auto& r : *image.pinnedRanges)
            out.push_back(r.range);
    return out;
}

// A tab in the Selected phase whose scene holds the background list given, the inspector pointing at
// the background `selected` (by its id).
struct BackgroundFixture {
    // Sets up the scene, the selection and the phase, then clears the changed mark, so each test
    // sees only the mark its own edits leave.
    explicit BackgroundFixture(std::vector<BackgroundImage> images, size_t selected = 0) {
        trovalinth::Background list;
        list.backgrounds = std::move(images);
        // The scene receives a copy of `list`, and `list` is still read below, so the id lookup
        // sees the same entries the scene holds.
        t.scene->backgroundList = list;
        // Builds the layer nodes from the list; the alpha checks read these nodes through
        // `backgroundNodes`.
        t.scene->loadBackgrounds();
        selectedObjectModel model = t.tab->selectedObject();
        model.type = sceneObjectType::background;
        // An index past the list or an entry without id leaves `backgroundSelectedId` as the model
        // already had it.
        if (selected < list.backgrounds->size() && (*list.backgrounds)[selected].id)
            model.backgroundSelectedId = *(*list.backgrounds)[selected].id;
        t.tab->setSelectedObject(model);
        t.tab->setElementPhase(selectionPhase::Selected);
        t.tab->setIsProjectDirty(false);
    }
    // Returns a reference into the scene's working copy, so checks see each edit in place; both
    // the list and the index are dereferenced unchecked.
    BackgroundImage& image(size_t i) { return (*t.scene->backgroundList->backgrounds)[i]; }
    // The default index -1 serves edits that address no pinned range.
    void edit(Pub property, const EditValue& value, int64_t index = -1) {
        t.scene->updateBackgroundImage(property, value, index);
    }
    TestWorkspace ws;
    TabWithScene t;
};

} // namespace

// Edits take effect only in the Selected phase. In that phase an edit the scene does not apply to
// the record, such as alpha, still sets the changed mark.
TEST(BackgroundEdits, NothingWithoutASelectedPhaseAnyHandledEditMarksTheTab) {
    BackgroundImage sky;
    sky.zPosition = 3;
    BackgroundFixture f({sky});
    // In both non-selected phases the edit is dropped before it touches the record or the mark.
    for (auto phase : {selectionPhase::NotSelected, selectionPhase::BeingSelected}) {
        f.t.tab->setElementPhase(phase);
        f.edit(Pub::zPosition, 5.0);
        EXPECT_EQ(f.image(0).zPosition, 3);
        EXPECT_FALSE(f.t.tab->isProjectDirty());
    }
    f.t.tab->setElementPhase(selectionPhase::Selected);
    f.edit(Pub::alpha, 0.5);
    EXPECT_TRUE(f.t.tab->isProjectDirty()) << "an unhandled property still marks the tab";
    EXPECT_EQ(f.image(0).zPosition, 3);
}

// Each case edits the selected entry with one value and checks the stored field. A value of a kind
// the field does not take falls back to a fixed default. Numbers are rounded to two decimals, half
// away from zero: 0.125 gives 0.13, -0.125 gives -0.13 and 2.0049 gives 2.0.
TEST(BackgroundEdits, FieldEditsConvertAndFallBack) {
    struct Case {
        const char* what;
        Pub property;
        EditValue value;
        std::function<bool(const BackgroundImage&)> check;
    };
    // Fallbacks as the cases show: `zPosition` 1.0, speed 1.0 (an `int64_t` counts as another
    // kind), image removed, both flags false, orientation "horizontal". A plain string is no
    // orientation value, even when it spells a valid one.
    const std::vector<Case> cases = {
        {"zPosition rounded", Pub::zPosition, 2.0049, [](auto& b) { return b.zPosition == 2.0; }},
        {"zPosition not a number", Pub::zPosition, std::string("x"),
         [](auto& b) { return b.zPosition == 1.0; }},
        {"speed half away from zero", Pub::speed, 0.125, [](auto& b) { return b.speed == 0.13; }},
        {"negative speed", Pub::speed, -0.125, [](auto& b) { return b.speed == -0.13; }},
        {"speed integer is no CGFloat", Pub::speed, int64_t{3}, [](auto& b) { return b.speed == 1.0; }},
        {"image", Pub::image, std::string("hills"), [](auto& b) { return b.image == "hills"; }},
        {"image removed", Pub::image, 4.0, [](auto& b) { return !b.image; }},
        {"isVisible", Pub::isVisible, false, [](auto& b) { return b.isVisible == false; }},
        {"isVisible fallback", Pub::isVisible, 1.0, [](auto& b) { return b.isVisible == false; }},
        {"pinned", Pub::pinned, true, [](auto& b) { return b.pinned == true; }},
        {"pinned fallback", Pub::pinned, std::string("yes"), [](auto& b) { return b.pinned == false; }},
        {"orientation", Pub::backgroundScrollOrientation, scrollOrientationType::both,
         [](auto& b) { return b.scrollOrientation == "both"; }},
        {"orientation fallback", Pub::backgroundScrollOrientation, std::string("vertical"),
         [](auto& b) { return b.scrollOrientation == "horizontal"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BackgroundImage first, twin;
        first.image = "sky";
        first.isVisible = true;
        // The first record is copied into `first`, so both entries carry one id.
        twin.id = first.id; // two entries with the selected id: only the first changes
        BackgroundFixture f({first, twin});
        f.edit(c.property, c.value);
        EXPECT_TRUE(c.check(f.image(0)));
        // The twin must stay field for field as it was built, which shows the edit stops at the
        // first match.
        EXPECT_TRUE(platform::plist::fieldsEqual(f.image(1), twin));
        EXPECT_TRUE(f.t.tab->isProjectDirty());
    }
}

// Choosing a layer by id copies its record into the inspector model and dims the node of every
// other layer. A record with no values gives the defaults, and an unknown id dims every node and
// leaves the model as it was.
TEST(BackgroundEdits, ChoosingABackgroundFillsTheModelAndDimsTheOthers) {
    BackgroundImage empty, full, other;
    full.image = "hills";
    full.pinned = false;
    full.zPosition = 4;
    full.speed = 0.5;
    full.isVisible = true;
    full.scrollOrientation = "vertical";
    full.pinnedRanges =
        std::vector{pinnedRange("10.0...20.0"), pinnedRange("50...10", false), pinnedRange(std::nullopt)};
    BackgroundFixture f({empty, full, other});

    // The fixture's copies keep the ids of these locals, so `full.id` names the second stored
    // entry.
    f.edit(Pub::background, *full.id);
    const selectedObjectModel& m = f.t.tab->selectedObject();
    EXPECT_EQ(m.image, "hills");
    EXPECT_EQ(m.zPosition, 4);
    EXPECT_EQ(m.speed, 0.5);
    EXPECT_TRUE(m.isVisible);
    EXPECT_EQ(m.backgroundScrollOrientation, scrollOrientationType::vertical);
    ASSERT_EQ(m.pinnedRanges.size(), 3u);
    EXPECT_EQ(m.pinnedRanges[0].id, (*full.pinnedRanges)[0].id);
    EXPECT_EQ(m.pinnedRanges[0].lowerBound, 10);
    EXPECT_EQ(m.pinnedRanges[0].upperBound, 20);
    EXPECT_TRUE(m.pinnedRanges[1].id) << "a range without id gets one in the model";
    EXPECT_FALSE((*f.image(1).pinnedRanges)[1].id) << "the record keeps none";
    // "50...10" has its lower bound above its upper, so the model shows 0 for both.
    EXPECT_EQ(m.pinnedRanges[1].lowerBound, 0) << "a reversed text shows as 0...0";
    EXPECT_EQ(m.pinnedRanges[1].upperBound, 0);
    // The fixture selected index 0, so the id still names `empty` after `full` was chosen.
    EXPECT_EQ(m.backgroundSelectedId, *empty.id) << "the chosen id is not written";

    // The chosen layer in full, the others dimmed.
    const auto children = f.t.scene->backgroundNodes->children();
    ASSERT_EQ(children.size(), 3u);
    for (const auto& child : children) {
        // Every layer child must be an `elementNode`, because the alpha rule reads its
        // `backgroundAssociatedId`.
        const auto* node = dynamic_cast<elementNode*>(child.get());
        ASSERT_TRUE(node);
        // Alpha is 1.0 for the chosen layer and 0.1 for the rest.
        EXPECT_DOUBLE_EQ(child->alpha, node->backgroundAssociatedId == full.id ? 1.0 : 0.1);
    }

    // A record without values gives the defaults.
    f.edit(Pub::background, *empty.id);
    const selectedObjectModel& d = f.t.tab->selectedObject();
    EXPECT_FALSE(d.pinned);
    EXPECT_EQ(d.image, "");
    EXPECT_EQ(d.zPosition, 1.0);
    EXPECT_EQ(d.speed, 0);
    EXPECT_TRUE(d.isVisible);
    EXPECT_EQ(d.backgroundScrollOrientation, scrollOrientationType::horizontal);
    EXPECT_TRUE(d.pinnedRanges.empty());

    // An unknown id leaves the model as it was; every layer is dimmed.
    const selectedObjectModel before = f.t.tab->selectedObject();
    // A freshly made UUID matches no stored layer.
    f.edit(Pub::background, platform::UUID());
    EXPECT_EQ(f.t.tab->selectedObject(), before);
    for (const auto& child : f.t.scene->backgroundNodes->children())
        EXPECT_DOUBLE_EQ(child->alpha, 0.1);
}

// Adding a range appends "0...0" and then sorts stably by lower bound. Unreadable, reversed and
// absent texts all count as lower bound 0, so they keep their order ahead of the new range.
TEST(PinnedRanges, AddingSortsStablyByLowerBound) {
    struct Case {
        const char* what;
        std::optional<std::vector<PinnedRange>> ranges;
        std::vector<std::optional<std::string>> expected;
    };
    // Worked example for the last case: the lower bounds are 5, 0, 0, 0 and the new 0. Sorting
    // moves "5...6" to the end, and the four zeros stay in insertion order, the new range last
    // among them.
    const std::vector<Case> cases = {
        {"no list", std::nullopt, {"0...0"}},
        {"mixed",
         std::vector{pinnedRange("200.0...300.0"), pinnedRange("0.0...50.0"), pinnedRange("-40.0...-10.0")},
         {"-40.0...-10.0", "0.0...50.0", "0...0", "200.0...300.0"}},
        {"unreadable and reversed count as 0",
         std::vector{pinnedRange("5...6"), pinnedRange("abc"), pinnedRange("50...10"),
                     pinnedRange(std::nullopt)},
         {"abc", "50...10", std::nullopt, "0...0", "5...6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BackgroundImage image;
        image.pinnedRanges = c.ranges;
        BackgroundFixture f({image});
        // The addRange edit ignores its value, so an empty string serves.
        f.edit(Pub::addRange, std::string());
        EXPECT_EQ(rangeTexts(f.image(0)), c.expected);
        // The model follows the sorted list, entry by entry.
        const auto& model = f.t.tab->selectedObject().pinnedRanges;
        ASSERT_EQ(model.size(), c.expected.size());
        for (size_t i = 0; i < model.size(); ++i) {
            EXPECT_EQ(model[i].id, (*f.image(0).pinnedRanges)[i].id);
            // The expected model bounds are parsed from the expected text, with an absent text
            // treated as "0...0", the way the model reads it.
            const auto r = trovalinth::toCGFloatRange(c.expected[i].value_or("0...0"));
            EXPECT_EQ(model[i].lowerBound, r.lowerBound);
            EXPECT_EQ(model[i].upperBound, r.upperBound);
        }
        EXPECT_TRUE(f.t.tab->isProjectDirty());
    }
}

// A bound edit rewrites the addressed range's text with the new bound and the other bound as the
// text had it, even when the result is reversed. The range list is not re-sorted, and the model is
// left as it was.
TEST(PinnedRanges, BoundEditsKeepTheOtherBoundAsWritten) {
    struct Step {
        Pub bound;
        EditValue value;
        const char* stored;
    };
    struct Case {
        const char* what;
        std::optional<std::string> start;
        std::vector<Step> steps;
    };
    // Other bounds that cannot be read become 0.0. The angle brackets and thousands separators in
    // "<1,000...2,500>" are read through, giving a lower bound of 1000.0. A string value sets the
    // edited bound to 0.0.
    const std::vector<Case> cases = {
        {"lower of 0...0", "0...0", {{Pub::lowerBound, 150.0, "150.0...0.0"}}},
        {"upper of 0...0", "0...0", {{Pub::upperBound, 80.5, "0.0...80.5"}}},
        // The lower bound passes the upper one: the next upper edit keeps the written lower bound.
        {"two steps through a reversed range",
         "10.0...20.0",
         {{Pub::lowerBound, 30.0, "30.0...20.0"}, {Pub::upperBound, 40.0, "30.0...40.0"}}},
        {"absent text",
         std::nullopt,
         {{Pub::lowerBound, 1.5, "1.5...0.0"}, {Pub::upperBound, 4.0, "1.5...4.0"}}},
        {"unreadable text", "abc", {{Pub::upperBound, 2.0, "0.0...2.0"}}},
        {"brackets and thousands", "<1,000...2,500>", {{Pub::upperBound, 3000.0, "1000.0...3000.0"}}},
        {"not a number", "5.0...6.0", {{Pub::upperBound, std::string("7"), "5.0...0.0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BackgroundImage image;
        // The range at index 0 sits below every start value, so a re-sort or a stray write would
        // change it.
        image.pinnedRanges = std::vector{pinnedRange("-5...-1"), pinnedRange(c.start)};
        BackgroundFixture f({image});
        // The model was filled before the edits; it must match after them, which shows bound edits
        // do not refresh it.
        const auto modelBefore = f.t.tab->selectedObject().pinnedRanges;
        for (const auto& step : c.steps) {
            f.edit(step.bound, step.value, 1);
            EXPECT_EQ((*f.image(0).pinnedRanges)[1].range, std::optional<std::string>(step.stored));
        }
        EXPECT_EQ((*f.image(0).pinnedRanges)[0].range, "-5...-1") << "no re-sort, no other range touched";
        EXPECT_EQ(f.t.tab->selectedObject().pinnedRanges, modelBefore);
    }
}

// Indexed range edits with an index outside the list are ignored. A delete removes the entry from
// both the record and the model, and with no record list a delete still removes the model entry.
TEST(PinnedRanges, DeletingAndPositionsOutOfRange) {
    BackgroundImage image;
    image.pinnedRanges =
        std::vector{pinnedRange("0.0...1.0"), pinnedRange("2.0...3.0"), pinnedRange("4.0...5.0")};
    BackgroundFixture f({image});
    // Choosing the layer fills the model's three ranges, so the comparisons below have entries to
    // check.
    f.edit(Pub::background, *image.id);
    const auto model = f.t.tab->selectedObject().pinnedRanges;

    // Positions outside the lists change nothing and never crash.
    for (int64_t bad : {int64_t{-1}, int64_t{3}, int64_t{1} << 40}) {
        f.edit(Pub::deleteRange, std::string(), bad);
        f.edit(Pub::lowerBound, 9.0, bad);
        f.edit(Pub::upperBound, 9.0, bad);
    }
    EXPECT_EQ(rangeTexts(f.image(0)),
              (std::vector<std::optional<std::string>>{"0.0...1.0", "2.0...3.0", "4.0...5.0"}));
    EXPECT_EQ(f.t.tab->selectedObject().pinnedRanges, model);

    // The first of three goes from both lists; the others keep their order.
    f.edit(Pub::deleteRange, std::string(), 0);
    EXPECT_EQ(rangeTexts(f.image(0)), (std::vector<std::optional<std::string>>{"2.0...3.0", "4.0...5.0"}));
    EXPECT_EQ(f.t.tab->selectedObject().pinnedRanges, (std::vector{model[1], model[2]}));

    // No pinned-range list: nothing breaks.
    f.image(0).pinnedRanges.reset();
    f.edit(Pub::lowerBound, 1.0, 0);
    f.edit(Pub::deleteRange, std::string(), 0);
    EXPECT_FALSE(f.image(0).pinnedRanges);
    // The record list stays absent, yet the model's entry at 0 went, which leaves only the third
    // original.
    EXPECT_EQ(f.t.tab->selectedObject().pinnedRanges, (std::vector{model[2]}));
}

namespace {

// A tab in the Selected phase with one element of the kind selected (its node in the obstacle layer).
struct AnimatedFixture {
    // Adds one 40 by 40 element named "rock" to the obstacle layer, and sets the model to the same
    // kind and name. It enters the Selected phase and clears the changed mark.
    explicit AnimatedFixture(sceneObjectType kind = sceneObjectType::obstacles) {
        node = plainElement(kind, {40, 40});
        node->name = "rock";
        t.scene->obstacleNodes->addChild(node);
        selectedObjectModel model = t.tab->selectedObject();
        model.type = kind;
        model.name = "rock";
        t.tab->setSelectedObject(model);
        t.tab->setElementPhase(selectionPhase::Selected);
        t.tab->setIsProjectDirty(false);
    }
    // Detaches the node from the layer when the fixture ends.
    ~AnimatedFixture() { node->removeFromParent(); }
    void animate(Pub property, const EditValue& value) { t.scene->updateAnimationProperty(property, value); }
    void cycleEnd(Pub property, const EditValue& value = std::string()) {
        t.scene->updateCycleEndProperty(property, value);
    }
    // Dereferences both the animation record and its cycle-end list unchecked, so callers must
    // have created them first.
    std::vector<CycleEndProperties>& entries() { return *node->animationOverrides->cycleEndProperties; }
    const selectedAnimationModel& model() const { return t.tab->selectedAnimationObject(); }
    // The stored key picks the cycle-end entry that later entry edits and deletes address.
    void selectKey(const std::string& key) {
        selectedAnimationModel m = t.tab->selectedAnimationObject();
        m.End_SelectedId = key;
        t.tab->setSelectedAnimationObject(m);
    }
    TestWorkspace ws;
    TabWithScene t;
    std::shared_ptr<elementNode> node;
};

// The default device sits at index 1 behind an iPhone entry, so size reads and writes must find it
// by name and not by position.
CycleEndProperties entryWithSize(std::optional<std::string> size) {
    CycleEndProperties e;
    e.devices = std::vector{device("iPhone"), device("defaultDevice", std::nullopt, std::move(size))};
    return e;
}

} // namespace

// Groups the guards. Outside the Selected phase nothing is written and no mark is set. For a coin
// the mark is set but no animation record is made. A character's target distance goes to the
// character record, and the callback edit makes only an empty animation record with an id. An
// obstacle's target edits leave its own record alone and also make just that empty animation
// record.
TEST(AnimationEdits, GuardsKindsAndTheChangedMark) {
    {
        AnimatedFixture f;
        for (auto phase : {selectionPhase::NotSelected, selectionPhase::BeingSelected}) {
            f.t.tab->setElementPhase(phase);
            f.animate(Pub::verticalFlip, true);
            f.cycleEnd(Pub::End_list_add);
            // Neither the animation edit nor the cycle-end add may create the record in these
            // phases.
            EXPECT_FALSE(f.node->animationOverrides);
            EXPECT_FALSE(f.t.tab->isProjectDirty());
        }
    }
    {
        AnimatedFixture coin(sceneObjectType::coin);
        coin.animate(Pub::verticalFlip, true);
        coin.cycleEnd(Pub::End_list_add);
        EXPECT_TRUE(coin.t.tab->isProjectDirty());
        EXPECT_FALSE(coin.node->animationOverrides);
    }
    {
        // The callback has no field to go to: the changed mark and the empty animation record only. A
        // target distance goes to the character's own record and makes no animation record.
        AnimatedFixture f(sceneObjectType::character);
        f.animate(Pub::target_near, CGPoint{1, 2});
        EXPECT_TRUE(f.t.tab->isProjectDirty());
        EXPECT_FALSE(f.node->animationOverrides);
        f.animate(Pub::animationCallbackFunction, std::string("go"));
        ASSERT_TRUE(f.node->animationOverrides);
        EXPECT_TRUE(f.node->animationOverrides->id);
        AnimationProperty empty;
        empty.id = f.node->animationOverrides->id;
        // Only the id differs from a default record, so the callback value is stored nowhere.
        EXPECT_TRUE(sameRecord(f.node->animationOverrides, empty));
    }
    {
        // An obstacle has no target distances: nothing beyond the empty animation record.
        AnimatedFixture f;
        // The obstacle record is copied before the edits so that any change to it would show.
        const auto before = f.node->obstacleOverrides;
        f.animate(Pub::target_toss, CGPoint{5, 6});
        f.animate(Pub::target_moveSpeed, 2.0);
        EXPECT_TRUE(sameRecord(f.node->obstacleOverrides, before));
        ASSERT_TRUE(f.node->animationOverrides);
        AnimationProperty empty;
        empty.id = f.node->animationOverrides->id;
        EXPECT_TRUE(sameRecord(f.node->animationOverrides, empty));
    }
}

// Target distances are stored as point texts with one decimal, for example {200, 12.5} as
// "{200.0,12.5}". A missing record is made with a fresh id, and an existing one keeps its id. A
// value of another kind stores "{0.0,0.0}".
TEST(AnimationEdits, CharacterTargetDistancesStoredAndReloadedOnSelection) {
    AnimatedFixture f(sceneObjectType::character);
    // Removing the character record first makes the first edit create both it and its
    // `targetDistances`.
    f.node->characterOverrides.reset();
    f.animate(Pub::target_maximumRange, CGPoint{800, 0});
    ASSERT_TRUE(f.node->characterOverrides && f.node->characterOverrides->targetDistances);
    const auto& stored = *f.node->characterOverrides->targetDistances;
    EXPECT_TRUE(stored.id) << "made with a fresh id";
    const auto id = stored.id;
    f.animate(Pub::target_near, CGPoint{200, 12.5});
    f.animate(Pub::target_move, CGPoint{3, 4});
    f.animate(Pub::target_attack, CGPoint{50, 0});
    f.animate(Pub::target_toss, CGPoint{7, 8});
    f.animate(Pub::target_moveSpeed, 2.5);
    // A value of another kind falls back to zero.
    f.animate(Pub::target_move, std::string("{9,9}"));
    const auto& t = *f.node->characterOverrides->targetDistances;
    EXPECT_EQ(t.id, id) << "an existing record keeps its id";
    // The `move` edit with a string came last and replaced "{3.0,4.0}" with the zero point.
    EXPECT_EQ(std::vector({t.maximumRange, t.near, t.move, t.attack, t.toss}),
              (std::vector<std::optional<std::string>>{"{800.0,0.0}", "{200.0,12.5}", "{0.0,0.0}",
                                                       "{50.0,0.0}", "{7.0,8.0}"}));
    EXPECT_EQ(t.moveSpeed, 2.5);
    EXPECT_FALSE(f.node->animationOverrides) << "no animation record for a target distance";

    // Selecting the character fills the six model fields from its record.
    f.t.tab->setElementPhase(selectionPhase::NotSelected);
    f.t.scene->selectNode(f.node);
    const selectedAnimationModel& m = f.t.tab->selectedAnimationObject();
    EXPECT_EQ(m.target_maximumRange, (CGPoint{800, 0}));
    EXPECT_EQ(m.target_near, (CGPoint{200, 12.5}));
    EXPECT_EQ(m.target_move, (CGPoint{0, 0}));
    EXPECT_EQ(m.target_attack, (CGPoint{50, 0}));
    EXPECT_EQ(m.target_toss, (CGPoint{7, 8}));
    EXPECT_EQ(m.target_moveSpeed, 2.5);
}

// Each case edits one field of a fresh element. Strings and flags take their own kind, and other
// kinds fall back to "none", false or "{0.0,0.0}". A frame start value is truncated toward zero,
// NaN gives 0 and 1e300 clamps to the largest `int64_t`. Timing edits create their missing
// sub-record with an id, and the last case is stored nowhere.
TEST(AnimationEdits, EachFieldWithItsFallback) {
    struct Case {
        const char* what;
        Pub property;
        EditValue value;
        std::function<bool(const AnimationProperty&)> check;
    };
    const std::vector<Case> cases = {
        {"frequency", Pub::animationFrequency, std::string("loop"),
         [](auto& a) { return a.frequency == "loop"; }},
        {"frequency fallback", Pub::animationFrequency, 2.0, [](auto& a) { return a.frequency == "none"; }},
        {"direction", Pub::moveDirection, std::string("left"),
         [](auto& a) { return a.moveDirection == "left"; }},
        {"flag", Pub::changePhysics, true, [](auto& a) { return a.changePhysics == true; }},
        {"flag fallback", Pub::horizontalFlip, 1.0, [](auto& a) { return a.horizontalFlip == false; }},
        {"first frame", Pub::noPhysicsFirstFrame, true,
         [](auto& a) { return a.noPhysicsFirstFrame == true; }},
        {"last frame", Pub::noPhysicsLastFrame, true, [](auto& a) { return a.noPhysicsLastFrame == true; }},
        {"velocity", Pub::velocity, CGVector{2, -1.5}, [](auto& a) { return a.velocity == "{2.0,-1.5}"; }},
        {"velocity fallback", Pub::velocity, 3.0, [](auto& a) { return a.velocity == "{0.0,0.0}"; }},
        {"frame start", Pub::animationFrameStart, int64_t{12},
         [](auto& a) { return a.animationFrameStart == 12; }},
        {"frame start truncated", Pub::animationFrameStart, -7.9,
         [](auto& a) { return a.animationFrameStart == -7; }},
        {"frame start not finite", Pub::animationFrameStart, std::nan(""),
         [](auto& a) { return a.animationFrameStart == 0; }},
        {"frame start huge", Pub::animationFrameStart, 1e300,
         [](auto& a) { return a.animationFrameStart == std::numeric_limits<int64_t>::max(); }},
        {"frame start fallback", Pub::animationFrameStart, std::string("3"),
         [](auto& a) { return a.animationFrameStart == 0; }},
        // A timing sub-record the animation lacks is made with a fresh id, the edit kept.
        {"wait without sub-record", Pub::waitPerFrame_idle, 0.5,
         [](auto& a) {
             // Only the wait sub-record is needed here; an existing one would keep its id instead.
             return a.waitPerAnimationFrame && a.waitPerAnimationFrame->id &&
                    a.waitPerAnimationFrame->idle == 0.5;
         }},
        {"wait fallback", Pub::waitPerFrame_toss, int64_t{2},
         [](auto& a) { return a.waitPerAnimationFrame->toss == 0.0; }},
        {"delay without sub-record", Pub::delay_fade, 0.25,
         [](auto& a) {
             // A delay edit makes only the delays sub-record, not the wait one.
             return a.delays && a.delays->id && a.delays->fade == 0.25 && !a.waitPerAnimationFrame;
         }},
        {"delay cycle end", Pub::delay_cycleEnd, 3.0, [](auto& a) { return a.delays->cycleEnd == 3.0; }},
        {"unapplied", Pub::resetPositionOnContact, true,
         [](auto& a) { return !a.delays && !a.waitPerAnimationFrame && !a.frequency; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AnimatedFixture f;
        f.animate(c.property, c.value);
        ASSERT_TRUE(f.node->animationOverrides);
        EXPECT_TRUE(c.check(*f.node->animationOverrides));
        EXPECT_TRUE(f.t.tab->isProjectDirty());
    }

    // Every wait and delay field reaches its own field of an existing sub-record.
    AnimatedFixture f;
    // The record and wait sub-record are made first, so the loop shows that edits reach an
    // existing sub-record without replacing it.
    f.node->animationOverrides = AnimationProperty();
    f.node->animationOverrides->waitPerAnimationFrame = trovalinth::WaitPerAnimationFrame();
    const auto waitId = f.node->animationOverrides->waitPerAnimationFrame->id;
    const std::vector<Pub> waits = {Pub::waitPerFrame_initial, Pub::waitPerFrame_idle,
                                    Pub::waitPerFrame_move,    Pub::waitPerFrame_attack,
                                    Pub::waitPerFrame_toss,    Pub::waitPerFrame_cycleEnd};
    // Field i receives i + 1, so any mix-up between fields shows as a value in the wrong slot.
    for (size_t i = 0; i < waits.size(); ++i)
        f.animate(waits[i], double(i + 1));
    const auto& w = *f.node->animationOverrides->waitPerAnimationFrame;
    EXPECT_EQ(w.id, waitId) << "an existing sub-record keeps its id";
    EXPECT_EQ(std::vector({w.initial, w.idle, w.move, w.attack, w.toss, w.cycleEnd}),
              (std::vector<std::optional<double>>{1, 2, 3, 4, 5, 6}));
    const std::vector<Pub> delays = {Pub::delay_fade, Pub::delay_initial, Pub::delay_idle,
                                     Pub::delay_movement, Pub::delay_cycleEnd};
    for (size_t i = 0; i < delays.size(); ++i)
        f.animate(delays[i], double(i + 1));
    const auto& d = *f.node->animationOverrides->delays;
    EXPECT_EQ(std::vector({d.fade, d.initial, d.idle, d.movement, d.cycleEnd}),
              (std::vector<std::optional<double>>{1, 2, 3, 4, 5}));
}

// Each delay range pairs a lower and an upper identifier that write one text, "lower...upper". The
// bound not being edited is kept as written, even when the result is reversed. An unreadable text
// gives 0.0 for that other bound, and a value of another kind sets the edited bound to 0.0.
TEST(AnimationEdits, DelayRangesWrittenInTwoSteps) {
    struct Step {
        Pub property;
        EditValue value;
        const char* stored;
    };
    struct Case {
        const char* what;
        std::optional<std::string> start;
        std::vector<Step> steps;
    };
    // Worked example for "lower past upper": 5.0 replaces the lower bound of "1.5...4.0", giving
    // "5.0...4.0", and the later upper edit keeps 5.0.
    const std::vector<Case> cases = {
        {"upper then lower",
         std::nullopt,
         {{Pub::delay_idleRange_upper, 4.0, "0.0...4.0"}, {Pub::delay_idleRange_lower, 1.5, "1.5...4.0"}}},
        // No bound is lost between the two edits, even while the range is reversed.
        {"lower then upper",
         std::nullopt,
         {{Pub::delay_idleRange_lower, 1.5, "1.5...0.0"}, {Pub::delay_idleRange_upper, 4.0, "1.5...4.0"}}},
        {"lower past upper",
         "1.5...4.0",
         {{Pub::delay_idleRange_lower, 5.0, "5.0...4.0"}, {Pub::delay_idleRange_upper, 6.0, "5.0...6.0"}}},
        {"unreadable", "soon", {{Pub::delay_idleRange_upper, 2.0, "0.0...2.0"}}},
        {"value of another kind", "1.0...2.0", {{Pub::delay_idleRange_lower, std::string("3"), "0.0...2.0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AnimatedFixture f;
        // Each case starts from a record with an existing delays sub-record holding the start
        // text.
        f.node->animationOverrides = AnimationProperty();
        f.node->animationOverrides->delays = trovalinth::Delays();
        f.node->animationOverrides->delays->idleRange = c.start;
        for (const auto& step : c.steps) {
            f.animate(step.property, step.value);
            EXPECT_EQ(f.node->animationOverrides->delays->idleRange, std::optional<std::string>(step.stored));
        }
    }

    // Each pair of identifiers writes its own range (and a missing delays record is made for it).
    AnimatedFixture f;
    // Maps each upper identifier to the field it must write, through a pointer to member.
    const std::vector<std::pair<Pub, std::optional<std::string> trovalinth::Delays::*>> ranges = {
        {Pub::delay_fadeRange_upper, &trovalinth::Delays::fadeRange},
        {Pub::delay_initialRange_upper, &trovalinth::Delays::initialRange},
        {Pub::delay_idleRange_upper, &trovalinth::Delays::idleRange},
        {Pub::delay_movementRange_upper, &trovalinth::Delays::movementRange},
        {Pub::delay_cycleEndRange_upper, &trovalinth::Delays::cycleEndRange},
    };
    for (size_t i = 0; i < ranges.size(); ++i)
        f.animate(ranges[i].first, double(i + 1));
    // With no lower bound yet, each text is "0.0..." followed by the value, formatted with
    // `numberText`.
    for (size_t i = 0; i < ranges.size(); ++i)
        EXPECT_EQ((*f.node->animationOverrides->delays).*(ranges[i].second),
                  "0.0..." + platform::numberText(double(i + 1)));
    // Only the lower bound changes, so "0.0...5.0" becomes "0.5...5.0".
    f.animate(Pub::delay_cycleEndRange_lower, 0.5);
    EXPECT_EQ(f.node->animationOverrides->delays->cycleEndRange, "0.5...5.0");
}

// Adding a cycle-end entry appends it with a fresh id and selects it, and the list in the model
// holds the keys of only those entries that have an id. A delete with a key no entry has removes
// nothing. Deleting the last entry keeps the list present but empty.
TEST(CycleEndEdits, AddSelectAndDeleteKeepTheModelInStep) {
    AnimatedFixture f;
    f.cycleEnd(Pub::End_list_add);
    ASSERT_TRUE(f.node->animationOverrides);
    ASSERT_EQ(f.entries().size(), 1u);
    const CycleEndProperties& added = f.entries()[0];
    ASSERT_TRUE(added.id);
    CycleEndProperties expected;
    expected.id = added.id;
    expected.atlasName = "";
    // A new entry carries an empty atlas name and a single default device of size "{0,0}".
    expected.devices = std::vector{device("defaultDevice", std::nullopt, "{0,0}")};
    EXPECT_TRUE(platform::plist::fieldsEqual(added, expected));
    EXPECT_EQ(f.model().End_List, std::vector{added.id->uuidString()});
    EXPECT_EQ(f.model().End_SelectedId, added.id->uuidString());
    EXPECT_TRUE(f.t.tab->isProjectDirty());

    // An entry without id is never listed; the new one goes to the end.
    CycleEndProperties anonymous;
    anonymous.id.reset();
    CycleEndProperties second;
    f.entries() = {anonymous, second};
    f.cycleEnd(Pub::End_list_add);
    ASSERT_EQ(f.entries().size(), 3u);
    const std::string newKey = f.entries()[2].id->uuidString();
    EXPECT_EQ(f.model().End_List, (std::vector{second.id->uuidString(), newKey}));
    EXPECT_EQ(f.model().End_SelectedId, newKey);

    // Deleting with a key that no entry has: nothing removed, the first entry's key (none here).
    f.selectKey("nothing");
    // No entry was removed, and the selection became "" because the first stored entry has no id.
    f.cycleEnd(Pub::End_list_delete);
    EXPECT_EQ(f.entries().size(), 3u);
    EXPECT_EQ(f.model().End_SelectedId, "");
    EXPECT_EQ(f.model().End_List, (std::vector{second.id->uuidString(), newKey}));

    // Deleting the selected entry.
    f.selectKey(newKey);
    f.cycleEnd(Pub::End_list_delete);
    ASSERT_EQ(f.entries().size(), 2u);
    EXPECT_EQ(f.model().End_List, std::vector{second.id->uuidString()});

    // Deleting the only entry leaves an empty list.
    f.entries() = {second};
    f.selectKey(second.id->uuidString());
    f.cycleEnd(Pub::End_list_delete);
    // The list must still be present after its last entry goes, only empty.
    ASSERT_TRUE(f.node->animationOverrides->cycleEndProperties);
    EXPECT_TRUE(f.entries().empty());
    EXPECT_TRUE(f.model().End_List.empty());
    EXPECT_EQ(f.model().End_SelectedId, "");
}

// Choosing a cycle-end entry by the key stored in the model copies its values into the row fields
// and sets the changed mark. The size comes from the default device: {64,32} gives aspect ratio
// 2.0, no devices gives {0,0} and 1.0, and {0,20} gives 0.05. The value the edit carries is not
// read.
TEST(CycleEndEdits, SelectingFillsTheRowValues) {
    struct Case {
        const char* what;
        CycleEndProperties entry;
        CGSize size;
        double aspectRatio;
    };
    // The `objectClassType` of "" and an empty physics record are set to test how those two values
    // are read back.
    CycleEndProperties full = entryWithSize("{64.0,32.0}");
    full.atlasName = "burst";
    full.obstacleAffected = "gate";
    full.fadeObstacle = true;
    full.removeFromParentAtEnd = true;
    full.animationDuration = 1.5;
    full.zPosition = 7;
    full.objectClassType = "";
    trovalinth::PhysicsProperty shapes;
    full.physics = shapes;
    CycleEndProperties noDevices;
    const std::vector<Case> cases = {
        {"full", full, {64, 32}, 2.0},
        {"no devices", noDevices, {0, 0}, 1.0},
        {"zero width", entryWithSize("{0,20}"), {0, 20}, 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AnimatedFixture f;
        f.node->animationOverrides = AnimationProperty();
        // A blank entry comes first, so the lookup has to find the entry by key, not by position.
        f.node->animationOverrides->cycleEndProperties = std::vector{CycleEndProperties(), c.entry};
        f.selectKey(c.entry.id->uuidString());
        f.cycleEnd(Pub::End_SelectedId, std::string("ignored"));
        const auto& m = f.model();
        EXPECT_EQ(m.End_size, c.size);
        EXPECT_DOUBLE_EQ(m.End_aspectRatio, c.aspectRatio);
        EXPECT_EQ(m.End_atlasName, c.entry.atlasName.value_or(""));
        EXPECT_EQ(m.End_obstacleAffected, c.entry.obstacleAffected.value_or(""));
        EXPECT_EQ(m.End_fadeObstacle, c.entry.fadeObstacle.value_or(false));
        EXPECT_EQ(m.End_removeFromParentAtEnd, c.entry.removeFromParentAtEnd.value_or(false));
        EXPECT_EQ(m.End_animationDuration, c.entry.animationDuration.value_or(0));
        EXPECT_EQ(m.End_zPosition, c.entry.zPosition.value_or(0));
        EXPECT_TRUE(m.End_category.empty() && m.End_collision.empty() && m.End_contact.empty());
        EXPECT_TRUE(f.t.tab->isProjectDirty());
        // An entry without physics still gives the model a physics record, one with a fresh id.
        if (c.entry.physics)
            EXPECT_EQ(m.End_physics.id, c.entry.physics->id);
        else
            EXPECT_TRUE(m.End_physics.id) << "a fresh physics record";
    }

    // The empty class text is the list holding none; an absent one the empty list; masks are read.
    AnimatedFixture f;
    CycleEndProperties entry;
    entry.objectClassType = "";
    entry.collisionMasks = trovalinth::CollisionDetection();
    entry.collisionMasks->category = "humanPlayer,floor";
    f.node->animationOverrides = AnimationProperty();
    f.node->animationOverrides->cycleEndProperties = std::vector{entry};
    f.selectKey(entry.id->uuidString());
    f.cycleEnd(Pub::End_SelectedId);
    // An empty class text reads as a list holding `none`, and the category text is split at its
    // commas.
    EXPECT_EQ(f.model().End_objectClassType, std::vector{trovalinth::objectClassType::none});
    EXPECT_EQ(f.model().End_category, (std::vector{collisionTypes::humanPlayer, collisionTypes::floor}));

    // A key that no entry has leaves the model as it was.
    f.selectKey("stale");
    const selectedAnimationModel before = f.model();
    f.cycleEnd(Pub::End_SelectedId);
    EXPECT_EQ(f.model(), before);
}

// Each case edits the selected entry at index 1 and checks it. The entry at index 0 and the model
// must not change. A value of another kind clears the field or writes "", as each case states.
// Lists are joined with commas, and a missing mask record is made with an id. Size goes only to
// the default device.
TEST(CycleEndEdits, FieldEditsOfTheSelectedEntry) {
    struct Case {
        const char* what;
        Pub property;
        EditValue value;
        std::function<bool(const CycleEndProperties&)> check;
    };
    using List = std::vector<collisionTypes>;
    const std::vector<Case> cases = {
        {"obstacle", Pub::End_obstacleEffected, std::string("gate"),
         [](auto& e) { return e.obstacleAffected == "gate"; }},
        {"obstacle other kind", Pub::End_obstacleEffected, 1.0, [](auto& e) { return !e.obstacleAffected; }},
        {"fade", Pub::End_fadeObstacle, true, [](auto& e) { return e.fadeObstacle == true; }},
        {"fade other kind", Pub::End_fadeObstacle, std::string("yes"),
         [](auto& e) { return !e.fadeObstacle; }},
        {"atlas", Pub::End_atlasName, std::string("burst"), [](auto& e) { return e.atlasName == "burst"; }},
        {"remove", Pub::End_removeFromParentAtEnd, true,
         [](auto& e) { return e.removeFromParentAtEnd == true; }},
        {"duration", Pub::End_animationDuration, 0.75, [](auto& e) { return e.animationDuration == 0.75; }},
        {"duration integer", Pub::End_animationDuration, int64_t{1},
         [](auto& e) { return !e.animationDuration; }},
        {"zPosition", Pub::End_zPosition, 3.0, [](auto& e) { return e.zPosition == 3.0; }},
        {"classes", Pub::End_objectClassType,
         std::vector{trovalinth::objectClassType::barrel, trovalinth::objectClassType::bridge},
         [](auto& e) { return e.objectClassType == "barrel,bridge"; }},
        {"classes other kind", Pub::End_objectClassType, List{collisionTypes::floor},
         [](auto& e) { return e.objectClassType == ""; }},
        {"category", Pub::End_category, List{collisionTypes::humanPlayer, collisionTypes::floor},
         [](auto& e) {
             return e.collisionMasks && e.collisionMasks->id &&
                    e.collisionMasks->category == "humanPlayer,floor" && !e.collisionMasks->contact &&
                    !e.collisionMasks->collision;
         }},
        {"empty category", Pub::End_category, List{},
         [](auto& e) { return e.collisionMasks->category == ""; }},
        {"contact", Pub::End_contact, List{collisionTypes::floor},
         [](auto& e) { return e.collisionMasks->contact == "floor"; }},
        {"collision other kind", Pub::End_collision, std::string("floor"),
         [](auto& e) { return e.collisionMasks->collision == ""; }},
        {"size", Pub::End_size, CGSize{64, 32},
         [](auto& e) { return (*e.devices)[1].size == "{64.0,32.0}" && !(*e.devices)[0].size; }},
        {"size other kind", Pub::End_size, 64.0, [](auto& e) { return !(*e.devices)[1].size; }},
        {"physics", Pub::End_physics, trovalinth::PhysicsProperty(), [](auto& e) { return bool(e.physics); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AnimatedFixture f;
        // The other entry has the same device layout, so a size written to the wrong entry would
        // show.
        CycleEndProperties other = entryWithSize("{1,1}");
        CycleEndProperties target = entryWithSize("{5,5}");
        f.node->animationOverrides = AnimationProperty();
        f.node->animationOverrides->cycleEndProperties = std::vector{other, target};
        f.selectKey(target.id->uuidString());
        // The model is copied before the edit to show that field edits never refresh it.
        const selectedAnimationModel before = f.model();
        f.cycleEnd(c.property, c.value);
        EXPECT_TRUE(c.check(f.entries()[1]));
        EXPECT_TRUE(platform::plist::fieldsEqual(f.entries()[0], other));
        EXPECT_EQ(f.model(), before) << "a field edit leaves the model alone";
    }

    // A mask edit keeps the other two texts; no default device: the size edit changes nothing.
    AnimatedFixture f;
    CycleEndProperties entry;
    entry.collisionMasks = trovalinth::CollisionDetection();
    entry.collisionMasks->contact = "floor";
    // The only device is an iPhone, so the size edit finds no default device and changes nothing.
    entry.devices = std::vector{device("iPhone", std::nullopt, "{2,2}")};
    f.node->animationOverrides = AnimationProperty();
    f.node->animationOverrides->cycleEndProperties = std::vector{entry};
    f.selectKey(entry.id->uuidString());
    f.cycleEnd(Pub::End_category, List{collisionTypes::floor});
    f.cycleEnd(Pub::End_size, CGSize{9, 9});
    EXPECT_EQ(f.entries()[0].collisionMasks->contact, "floor");
    EXPECT_EQ(f.entries()[0].collisionMasks->id, entry.collisionMasks->id);
    EXPECT_EQ((*f.entries()[0].devices)[0].size, "{2,2}");
    // No entry selected: nothing is written.
    f.selectKey("");
    f.cycleEnd(Pub::End_atlasName, std::string("x"));
    EXPECT_FALSE(f.entries()[0].atlasName);
}
