/*
 * Carries one edit from the level properties panel into a tab's levels. updateLevelProperty copies
 * the tab's levels and picks the target level. It hands the edit to store, which maps the (object
 * type, field) pair to one optional record of that level and one of its fields, through setField
 * or setRepeatDistance. Only when store reports a different value does the copy replace the tab's
 * levels and the tab get marked dirty; otherwise the tab is left untouched. levelForProperties
 * only forwards the tab's selected level.
 */
#include "Trovalinth_Stagewright/Model/LevelProperties.h"

#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"

#include <optional>
#include <utility>

namespace stagewright {

namespace {

using trovalinth::sceneObjectType;

// Sets the record's field when the record exists and the value is of the field's kind; true when the
// field now holds a different value.
template <class Record, class T, class Stored = T>
bool setField(std::optional<Record>& record, std::optional<Stored> Record::*field,
              const LevelPropertyValue& value) {
    // get_if yields null when the variant holds another alternative (an int64_t sent to an image
    // field, say), so a value of the wrong kind stores nothing.
    const T* given = std::get_if<T>(&value);
    if (!given || !record) return false;
    std::optional<Stored>& slot = (*record).*field;
    // An equal value counts as no change, so re-applying the value already shown neither replaces
    // the levels nor dirties the tab.
    if (slot && *slot == *given) return false;
    slot = *given;
    return true;
}

bool setRepeatDistance(std::optional<trovalinth::Coins>& coins, const LevelPropertyValue& value) {
    const auto* point = std::get_if<platform::CGPoint>(&value);
    if (!point || !coins) return false;
    // The point is compared and stored in its text form, so two points that give the same text
    // count as no change.
    std::string text = trovalinth::pointText(point->x, point->y);
    if (coins->repeatDistance == text) return false;
    coins->repeatDistance = std::move(text);
    return true;
}

using Sounds = std::vector<GameSound>;

// The table of the fields the panel edits.
bool store(Level& level, sceneObjectType type, levelPropertyField field, const LevelPropertyValue& value) {
    using F = levelPropertyField;
    // Each case lists the fields edited for that record; any other field of the type falls through
    // to false.
    switch (type) {
    case sceneObjectType::background:
        if (field == F::soundEffects)
            return setField<trovalinth::Background, Sounds>(level.background,
                                                            &trovalinth::Background::soundEffects, value);
        return false;
    case sceneObjectType::checkpoint:
        if (field == F::soundEffects)
            return setField<trovalinth::CheckPointData, Sounds>(
                level.checkpoints, &trovalinth::CheckPointData::soundEffects, value);
        if (field == F::image)
            return setField<trovalinth::CheckPointData, std::string>(
                level.checkpoints, &trovalinth::CheckPointData::image, value);
        if (field == F::animateFromImage)
            return setField<trovalinth::CheckPointData, int64_t>(
                level.checkpoints, &trovalinth::CheckPointData::animateFromImage, value);
        return false;
    case sceneObjectType::coin:
        if (field == F::startCoinNumber)
            return setField<trovalinth::Coins, int64_t>(level.coins, &trovalinth::Coins::startCoinNumber,
                                                        value);
        if (field == F::soundEffects)
            return setField<trovalinth::Coins, Sounds>(level.coins, &trovalinth::Coins::soundEffects, value);
        if (field == F::image)
            return setField<trovalinth::Coins, std::string>(level.coins, &trovalinth::Coins::image, value);
        if (field == F::repeatDistance) return setRepeatDistance(level.coins, value);
        return false;
    case sceneObjectType::shield:
        if (field == F::soundEffects)
            return setField<trovalinth::Shields, Sounds>(level.shields, &trovalinth::Shields::soundEffects,
                                                         value);
        if (field == F::image)
            return setField<trovalinth::Shields, std::string>(level.shields, &trovalinth::Shields::image,
                                                              value);
        return false;
    case sceneObjectType::artifact:
        if (field == F::startArtifactNumber)
            return setField<trovalinth::Artifacts, int64_t>(
                level.artifacts, &trovalinth::Artifacts::startArtifactNumber, value);
        if (field == F::soundEffects)
            return setField<trovalinth::Artifacts, Sounds>(level.artifacts,
                                                           &trovalinth::Artifacts::soundEffects, value);
        if (field == F::image)
            return setField<trovalinth::Artifacts, std::string>(level.artifacts,
                                                                &trovalinth::Artifacts::image, value);
        return false;
    case sceneObjectType::levelEnd:
        if (field == F::soundEffects)
            return setField<trovalinth::LevelEndData, Sounds>(level.levelEnd,
                                                              &trovalinth::LevelEndData::soundEffects, value);
        return false;
    // Level end and phase end share the LevelEndData record type but are separate optional records
    // of the level, so each case names its own.
    case sceneObjectType::phaseEnd:
        if (field == F::soundEffects)
            return setField<trovalinth::LevelEndData, Sounds>(level.phaseEnd,
                                                              &trovalinth::LevelEndData::soundEffects, value);
        return false;
    // Object types without a case here store nothing.
    default:
        return false;
    }
}

} // namespace

const Level* levelForProperties(const projectTab& tab) {
    return tab.selectedLevel();
}

bool updateLevelProperty(projectTab& tab, sceneObjectType type, levelPropertyField field,
                         const LevelPropertyValue& value) {
    // Must come before the search, because the target falls back to index 0 and that level has to
    // exist.
    if (tab.levelConfig().empty()) return false;
    // The edit goes into a copy, so the tab's levels stay as they were when store reports no
    // change.
    std::vector<Level> levels = tab.levelConfig();
    size_t target = 0;
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i].id && *levels[i].id == tab.levelSelected()) {
            target = i;
            break;
        }
    if (!store(levels[target], type, field, value)) return false;
    // The whole vector is moved in at once, replacing the tab's levels only after the change is
    // made.
    tab.setLevelConfig(std::move(levels));
    tab.setIsProjectDirty(true);
    return true;
}

} // namespace stagewright
