// The level properties write-back: which (kind, field) pairs it stores, the value kinds it takes, the
// level it targets, records it never creates, and the dirty flag and change signal of a stored edit.

#include "Trovalinth_Stagewright/Model/LevelProperties.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace stagewright {
namespace {

using testing::SignalCounter;
using trovalinth::sceneObjectType;
using F = levelPropertyField;

// Builds a touch sound with a fresh UUID each call, so sound("a") and sound("b") differ in id as
// well as filename and only compare equal to themselves.
GameSound sound(const std::string& file) {
    GameSound s;
    s.id = UUID();
    s.type = "touch";
    s.filename = file;
    s.fileExtension = "wav";
    return s;
}

// Every record present.
Level fullLevel() {
    // Sets every optional record, giving each table pair a record to write into; the coin repeat
    // distance starts as "{ 100 , 0 }" so a stored point visibly replaces it with the writer's own
    // format.
    Level level;
    level.background = trovalinth::Background{};
    level.checkpoints = trovalinth::CheckPointData{};
    level.checkpoints->locations = std::vector<trovalinth::CheckPointLocation>{};
    level.coins = trovalinth::Coins{};
    level.coins->repeatDistance = "{ 100 , 0 }";
    level.shields = trovalinth::Shields{};
    level.artifacts = trovalinth::Artifacts{};
    level.levelEnd = trovalinth::LevelEndData{};
    level.phaseEnd = trovalinth::LevelEndData{};
    return level;
}

// No record at all.
Level bareLevel() {
    Level level;
    // The background is reset explicitly, so the level is bare without relying on what a
    // default-constructed Level holds.
    level.background.reset();
    return level;
}

// One row of the table-driven test; name is shown by SCOPED_TRACE when a check in that row fails.
struct Case {
    const char* name;
    sceneObjectType type;
    levelPropertyField field;
    // Each row picks the alternative on purpose: the table's own kind for stored rows, and a
    // different kind (text, double, bool, integer) for the rows that must be refused.
    LevelPropertyValue value;
    // What the edited level must show afterwards; null when nothing may be stored.
    std::function<bool(const Level&)> stored;
};

// Built once, so each predicate compares against the very vector that was passed as the value.
const std::vector<GameSound> twoSounds{sound("a"), sound("b")};

// The first fifteen rows carry a predicate and must be stored; the level and phase end rows also
// check that the other end record's sounds stay unset, because both records share the LevelEndData
// type.
std::vector<Case> cases() {
    return {
        {"background sounds", sceneObjectType::background, F::soundEffects, twoSounds,
         [](const Level& l) { return l.background->soundEffects == twoSounds; }},
        {"checkpoint sounds", sceneObjectType::checkpoint, F::soundEffects, twoSounds,
         [](const Level& l) { return l.checkpoints->soundEffects == twoSounds; }},
        {"checkpoint image", sceneObjectType::checkpoint, F::image, std::string("flag"),
         [](const Level& l) { return l.checkpoints->image == "flag"; }},
        {"checkpoint animate", sceneObjectType::checkpoint, F::animateFromImage, int64_t{-200},
         [](const Level& l) { return l.checkpoints->animateFromImage == -200; }},
        {"coin start", sceneObjectType::coin, F::startCoinNumber, int64_t{1000},
         [](const Level& l) { return l.coins->startCoinNumber == 1000; }},
        {"coin sounds", sceneObjectType::coin, F::soundEffects, twoSounds,
         [](const Level& l) { return l.coins->soundEffects == twoSounds; }},
        {"coin image", sceneObjectType::coin, F::image, std::string("coin"),
         [](const Level& l) { return l.coins->image == "coin"; }},
        {"coin repeat distance as text", sceneObjectType::coin, F::repeatDistance,
         platform::CGPoint{100, 0.5},
         [](const Level& l) { return l.coins->repeatDistance == "{100.0,0.5}"; }},
        {"shield sounds", sceneObjectType::shield, F::soundEffects, twoSounds,
         [](const Level& l) { return l.shields->soundEffects == twoSounds; }},
        {"shield image", sceneObjectType::shield, F::image, std::string("shield"),
         [](const Level& l) { return l.shields->image == "shield"; }},
        {"artifact start", sceneObjectType::artifact, F::startArtifactNumber, int64_t{0},
         [](const Level& l) { return l.artifacts->startArtifactNumber == 0; }},
        {"artifact sounds", sceneObjectType::artifact, F::soundEffects, twoSounds,
         [](const Level& l) { return l.artifacts->soundEffects == twoSounds; }},
        {"artifact image", sceneObjectType::artifact, F::image, std::string("gem"),
         [](const Level& l) { return l.artifacts->image == "gem"; }},
        {"level end sounds", sceneObjectType::levelEnd, F::soundEffects, twoSounds,
         [](const Level& l) { return l.levelEnd->soundEffects == twoSounds && !l.phaseEnd->soundEffects; }},
        {"phase end sounds", sceneObjectType::phaseEnd, F::soundEffects, twoSounds,
         [](const Level& l) { return l.phaseEnd->soundEffects == twoSounds && !l.levelEnd->soundEffects; }},
        // Pairs outside the table.
        {"background image", sceneObjectType::background, F::image, std::string("x"), nullptr},
        {"shield start", sceneObjectType::shield, F::startCoinNumber, int64_t{3}, nullptr},
        {"coin animate", sceneObjectType::coin, F::animateFromImage, int64_t{3}, nullptr},
        {"level end image", sceneObjectType::levelEnd, F::image, std::string("x"), nullptr},
        {"obstacle sounds", sceneObjectType::obstacles, F::soundEffects, twoSounds, nullptr},
        {"none", sceneObjectType::none, F::soundEffects, twoSounds, nullptr},
        // Values of another kind.
        {"animate as text", sceneObjectType::checkpoint, F::animateFromImage, std::string("3"), nullptr},
        {"animate as number", sceneObjectType::checkpoint, F::animateFromImage, 3.0, nullptr},
        {"image as integer", sceneObjectType::coin, F::image, int64_t{1}, nullptr},
        {"repeat distance as text", sceneObjectType::coin, F::repeatDistance, std::string("{1,2}"), nullptr},
        {"sounds as text", sceneObjectType::background, F::soundEffects, std::string("a"), nullptr},
        {"start as flag", sceneObjectType::artifact, F::startArtifactNumber, true, nullptr},
    };
}

// Fresh tab holding a bare level first and a full level second, with the second selected.
class LevelPropertiesWriteBack : public ::testing::Test {
protected:
    void SetUp() override {
        tab = projectTab::make(UUID(), "Level");
        // The edited level is the second: the first level is not the target while an id matches.
        tab->setLevelConfig({bareLevel(), fullLevel()});
        // Level ids are optional; fullLevel's id is dereferenced here, and the test below shows a
        // level whose id was reset.
        tab->setLevelSelected(*tab->levelConfig()[1].id);
        // Cleared last, so the dirty checks see only what the write-back does.
        tab->setIsProjectDirty(false);
    }
    std::shared_ptr<projectTab> tab;
};

TEST_F(LevelPropertiesWriteBack, StoresTheTablesPairsIntoTheEditedLevelOnly) {
    // Cases run in one test, so SetUp is called again per row to replace the tab; otherwise an
    // earlier row's edit would leak into the next row's before snapshot.
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::vector<Level> before = tab->levelConfig();
        // Connected after the snapshot and before the call, so only emissions from this write-back
        // are counted.
        SignalCounter changes(tab.get(), &projectTab::levelConfigChanged);
        const bool stored = updateLevelProperty(*tab, c.type, c.field, c.value);
        // A row is expected to store exactly when it has a predicate; a stored edit must raise the
        // dirty flag and emit levelConfigChanged once, a refused one neither.
        EXPECT_EQ(stored, c.stored != nullptr);
        EXPECT_EQ(tab->isProjectDirty(), stored);
        EXPECT_EQ(changes.count(), stored ? 1 : 0);
        // The other level never changes.
        EXPECT_TRUE(platform::plist::valueEqual(tab->levelConfig()[0], before[0]));
        if (c.stored)
            EXPECT_TRUE(c.stored(tab->levelConfig()[1]));
        else
            EXPECT_TRUE(platform::plist::valueEqual(tab->levelConfig()[1], before[1]));
    }
}

// Selecting the bare level makes every row target a level without records, so even the table's
// pairs must return false rather than create the record.
TEST_F(LevelPropertiesWriteBack, AbsentRecordsAreNeverCreated) {
    tab->setLevelConfig({bareLevel(), fullLevel()});
    tab->setLevelSelected(*tab->levelConfig()[0].id);
    const std::vector<Level> before = tab->levelConfig();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(updateLevelProperty(*tab, c.type, c.field, c.value));
    }
    // The whole vector, both levels, is unchanged, and the flag SetUp cleared stays down.
    EXPECT_TRUE(platform::plist::valueEqual(tab->levelConfig(), before));
    EXPECT_FALSE(tab->isProjectDirty());
}

// levelForProperties reports no match with nullptr, yet updateLevelProperty still falls back to
// the first level.
TEST_F(LevelPropertiesWriteBack, WithoutAMatchingLevelTheFirstLevelIsTheTarget) {
    // A level without id never matches; no id matches: the first level.
    std::vector<Level> levels{fullLevel(), fullLevel()};
    levels[0].id.reset();
    tab->setLevelConfig(levels);
    // A fresh UUID matches neither level: level 0 has no id and level 1 has a different one.
    tab->setLevelSelected(UUID());
    EXPECT_EQ(levelForProperties(*tab), nullptr);
    EXPECT_TRUE(updateLevelProperty(*tab, sceneObjectType::shield, F::image, std::string("shield")));
    EXPECT_EQ(tab->levelConfig()[0].shields->image, "shield");
    // The untouched second level's image stays unset, so the fallback wrote only into level 0.
    EXPECT_FALSE(tab->levelConfig()[1].shields->image);

    // The same value again is no change: nothing is stored, the flag is not raised again.
    tab->setIsProjectDirty(false);
    // Writing "shield" again matches the stored value, so the call returns false and the flag,
    // cleared just before, stays down.
    EXPECT_FALSE(updateLevelProperty(*tab, sceneObjectType::shield, F::image, std::string("shield")));
    EXPECT_FALSE(tab->isProjectDirty());

    // Matched by id even when another level comes first.
    tab->setLevelSelected(*tab->levelConfig()[1].id);
    EXPECT_EQ(levelForProperties(*tab), &tab->levelConfig()[1]);
    EXPECT_TRUE(updateLevelProperty(*tab, sceneObjectType::coin, F::startCoinNumber, int64_t{4}));
    EXPECT_EQ(tab->levelConfig()[1].coins->startCoinNumber, 4);
    // Level 0's start number stays unset, so the write went only to the matched level.
    EXPECT_FALSE(tab->levelConfig()[0].coins->startCoinNumber);

    // No levels: nothing.
    tab->setLevelConfig({});
    // With no levels there is neither a match nor a first level, so the write-back refuses.
    EXPECT_FALSE(updateLevelProperty(*tab, sceneObjectType::coin, F::startCoinNumber, int64_t{4}));
}

} // namespace
} // namespace stagewright
