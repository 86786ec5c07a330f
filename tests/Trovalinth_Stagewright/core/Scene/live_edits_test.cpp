// Live edits of the background layers and their pinned ranges, of the selected element's animation and
// of its cycle-end entries: what each edit writes into the scene's working copy and into the inspector's
// models, the fallbacks for values of another kind, and the changed mark.

#include "scene_support.h"

#include "Trovalinth/Structs/animation.h"
#include "Trovalinth/Structs/background.h"

using namespace scenetest;
using trovalinth::AnimationProperty;
using trovalinth::BackgroundImage;
using trovalinth::CycleEndProperties;
using trovalinth::PinnedRange;
using trovalinth::sceneObjectType;
using Pub = stagewright::publishedElementList;

namespace {

PinnedRange pinnedRange(std::optional<std::string> text, bool withId = true) {
    PinnedRange r;
    if (!withId) r.id.reset();
    r.range = std::move(text);
    return r;
}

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
    explicit BackgroundFixture(std::vector<BackgroundImage> images, size_t selected = 0) {
        trovalinth::Background list;
        list.backgrounds = std::move(images);
        t.scene->backgroundList = list;
        t.scene->loadBackgrounds();
        selectedObjectModel model = t.tab->selectedObject();
        model.type = sceneObjectType::background;
        if (selected < list.backgrounds->size() && (*list.backgrounds)[selected].id)
            model.backgroundSelectedId = *(*list.backgrounds)[selected].id;
        t.tab->setSelectedObject(model);
        t.tab->setElementPhase(selectionPhase::Selected);
        t.tab->setIsProjectDirty(false);
    }
    BackgroundImage& image(size_t i) { return (*t.scene->backgroundList->backgrounds)[i]; }
    void edit(Pub property, const EditValue& value, int64_t index = -1) {
        t.scene->updateBackgroundImage(property, value, index);
    }
    TestWorkspace ws;
    TabWithScene t;
};

} // namespace

TEST(BackgroundEdits, NothingWithoutASelectedPhaseAnyHandledEditMarksTheTab) {
    BackgroundImage sky;
    sky.zPosition = 3;
    BackgroundFixture f({sky});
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

TEST(BackgroundEdits, FieldEditsConvertAndFallBack) {
    struct Case {
        const char* what;
        Pub property;
        EditValue value;
        std::function<bool(const BackgroundImage&)> check;
    };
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
        twin.id = first.id; // two entries with the selected id: only the first changes
        BackgroundFixture f({first, twin});
        f.edit(c.property, c.value);
        EXPECT_TRUE(c.check(f.image(0)));
        EXPECT_TRUE(platform::plist::fieldsEqual(f.image(1), twin));
        EXPECT_TRUE(f.t.tab->isProjectDirty());
    }
}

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
    EXPECT_EQ(m.pinnedRanges[1].lowerBound, 0) << "a reversed text shows as 0...0";
    EXPECT_EQ(m.pinnedRanges[1].upperBound, 0);
    EXPECT_EQ(m.backgroundSelectedId, *empty.id) << "the chosen id is not written";

    // The chosen layer in full, the others dimmed.
    const auto children = f.t.scene->backgroundNodes->children();
    ASSERT_EQ(children.size(), 3u);
    for (const auto& child : children) {
        const auto* node = dynamic_cast<elementNode*>(child.get());
        ASSERT_TRUE(node);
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
    f.edit(Pub::background, platform::UUID());
    EXPECT_EQ(f.t.tab->selectedObject(), before);
    for (const auto& child : f.t.scene->backgroundNodes->children())
        EXPECT_DOUBLE_EQ(child->alpha, 0.1);
}

TEST(PinnedRanges, AddingSortsStablyByLowerBound) {
    struct Case {
        const char* what;
        std::optional<std::vector<PinnedRange>> ranges;
        std::vector<std::optional<std::string>> expected;
    };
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
        f.edit(Pub::addRange, std::string());
        EXPECT_EQ(rangeTexts(f.image(0)), c.expected);
        // The model follows the sorted list, entry by entry.
        const auto& model = f.t.tab->selectedObject().pinnedRanges;
        ASSERT_EQ(model.size(), c.expected.size());
        for (size_t i = 0; i < model.size(); ++i) {
            EXPECT_EQ(model[i].id, (*f.image(0).pinnedRanges)[i].id);
            const auto r = trovalinth::toCGFloatRange(c.expected[i].value_or("0...0"));
            EXPECT_EQ(model[i].lowerBound, r.lowerBound);
            EXPECT_EQ(model[i].upperBound, r.upperBound);
        }
        EXPECT_TRUE(f.t.tab->isProjectDirty());
    }
}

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
        image.pinnedRanges = std::vector{pinnedRange("-5...-1"), pinnedRange(c.start)};
        BackgroundFixture f({image});
        const auto modelBefore = f.t.tab->selectedObject().pinnedRanges;
        for (const auto& step : c.steps) {
            f.edit(step.bound, step.value, 1);
            EXPECT_EQ((*f.image(0).pinnedRanges)[1].range, std::optional<std::string>(step.stored));
        }
        EXPECT_EQ((*f.image(0).pinnedRanges)[0].range, "-5...-1") << "no re-sort, no other range touched";
        EXPECT_EQ(f.t.tab->selectedObject().pinnedRanges, modelBefore);
    }
}

TEST(PinnedRanges, DeletingAndPositionsOutOfRange) {
    BackgroundImage image;
    image.pinnedRanges =
        std::vector{pinnedRange("0.0...1.0"), pinnedRange("2.0...3.0"), pinnedRange("4.0...5.0")};
    BackgroundFixture f({image});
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
    EXPECT_EQ(f.t.tab->selectedObject().pinnedRanges, (std::vector{model[2]}));
}
