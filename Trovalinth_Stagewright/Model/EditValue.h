#pragma once
// The value an inspector edit carries to the scene. Each kind of value is its own alternative, so a
// receiver takes a number only from a number, an integer only from an integer, a flag only from a
// flag, and so on; a value of another kind falls back to what the receiver's rule says.

#include "Trovalinth/Structs/physics.h"
#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"
#include "platform/foundation/uuid.h"
#include "platform/geometry/geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace stagewright {

using platform::CGFloat;
using platform::CGPoint;
using platform::CGSize;
using platform::CGVector;
using platform::UUID;

// Copying, moving, destroying and comparing a value are compiled once, in EditValue.cpp: over this many
// alternatives they are large, and every file that passes values around would compile them again.
class EditValue
    : public std::variant<
          // numbers, integers, flags, texts
          double, int64_t, int32_t, bool, std::string,
          // geometry and identifiers
          CGPoint, CGSize, CGVector, UUID,
          // one case of an enumeration
          sceneObjectType, pathDirection, objectClassType, collisionTypes, groundPhysicsAngleType,
          groundBaseType, rotationType, characterClassType, scrollOrientationType, deviceName, soundBiteType,
          soundType, animationFrequency, animationMoveDirection, actionType, imageType, DebugOption,
          // lists of cases, and of texts
          std::vector<objectClassType>, std::vector<collisionTypes>, std::vector<groundPhysicsAngleType>,
          std::vector<actionType>, std::vector<DebugOption>, std::vector<deviceName>,
          std::vector<std::string>,
          // records
          PhysicsProperty> {
public:
    using variant::variant;
    EditValue();
    EditValue(const EditValue& other);
    EditValue(EditValue&& other) noexcept;
    EditValue& operator=(const EditValue& other);
    EditValue& operator=(EditValue&& other) noexcept;
    ~EditValue();
    friend bool operator==(const EditValue& a, const EditValue& b);
};

// The value when it holds a T, else nothing.
template <class T> std::optional<T> editValueAs(const EditValue& value) {
    if (const T* held = std::get_if<T>(&value)) return *held;
    return std::nullopt;
}
template <class T> std::optional<T> editValueAs(const std::optional<EditValue>& value) {
    if (!value) return std::nullopt;
    return editValueAs<T>(*value);
}

// The value when it holds a T, else the fallback.
template <class T> T editValueOr(const EditValue& value, T fallback) {
    if (const T* held = std::get_if<T>(&value)) return *held;
    return fallback;
}
template <class T> T editValueOr(const std::optional<EditValue>& value, T fallback) {
    if (!value) return fallback;
    return editValueOr<T>(*value, std::move(fallback));
}

// The value's ordinary text form for log lines: a text unchanged, a number with at least one
// decimal ("12.0"), an integer in decimal, a flag as "true" or "false", a point, size or vector as
// "(x, y)", an identifier in its upper-case form, a case by its name, a list as "[a, b]" (texts
// quoted), the physics record by its identifier.
std::string description(const EditValue& value);

} // namespace stagewright
