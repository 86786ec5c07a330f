#pragma once
// The write-back of the level properties panel: one edit of a level-wide record (background sounds,
// checkpoints, coins, shields, artifacts, level end, phase end) stored into the level a tab edits.
//
// The edit goes into the tab it was made for (the panel's own tab, whichever tab is shown by the time it
// runs). The target level is the first whose id equals the tab's levelSelected, else the first level. A
// field is set only when the level has the record of that kind; no record is ever created here. A stored
// change replaces the tab's levels (so their observers hear of it) and marks the tab dirty, so that
// closing the file asks before the edit is lost.

#include "Trovalinth/Structs/records.h"
#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"
#include "platform/geometry/geometry.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// clang-format off
// The field of a level-wide record that a write-back sets; an in-memory selector only.
#define STAGEWRIGHT_CASES_levelPropertyField(X) \
    X(startArtifactNumber) X(startCoinNumber) X(soundEffects) X(image) X(repeatDistance) X(animateFromImage)
STAGEWRIGHT_ENUMERATION(levelPropertyField, PositionRaw, STAGEWRIGHT_CASES_levelPropertyField);
// clang-format on

namespace stagewright {

class projectTab;

using trovalinth::GameSound;
using trovalinth::Level;

// The value an edit carries: each kind its own alternative, so a field takes only its own kind.
using LevelPropertyValue =
    std::variant<std::string, int64_t, double, bool, platform::CGPoint, std::vector<GameSound>>;

// The level the panel's tabs load from: the first of the tab's levels whose id equals levelSelected
// (a level without id never matches); nullptr when none does.
const Level* levelForProperties(const projectTab& tab);

// Stores the value into the field of the tab's target level's record of that kind. Nothing is stored
// for a (type, field) pair the panel does not edit, a value of another kind, a level without that
// record, or a tab without levels. A coin repeat distance (a point) is stored as its brace text.
// True when the level changed.
bool updateLevelProperty(projectTab& tab, trovalinth::sceneObjectType type, levelPropertyField field,
                         const LevelPropertyValue& value);

} // namespace stagewright
