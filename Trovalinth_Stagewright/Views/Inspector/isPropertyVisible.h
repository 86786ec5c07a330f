#pragma once
// Which editable property applies to which kind of scene element. The Primary list shows a row, and the
// device override panel an override row, only when its property applies to the selected element's kind.
// A fixed table: no state, no settings, the same answer for the same arguments.

#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <iterator>

namespace stagewright {

namespace visibility {

// A set of element kinds, one bit per sceneObjectType case.
struct KindSet {
    uint32_t bits = 0;

    constexpr bool contains(sceneObjectType kind) const { return (bits >> static_cast<unsigned>(kind)) & 1u; }
};

constexpr KindSet kinds(std::initializer_list<sceneObjectType> list) {
    KindSet set;
    for (sceneObjectType kind : list)
        set.bits |= 1u << static_cast<unsigned>(kind);
    return set;
}

constexpr KindSet noKind{};

constexpr KindSet everyKind() {
    KindSet set;
    for (sceneObjectType kind : allCases<sceneObjectType>())
        set.bits |= 1u << static_cast<unsigned>(kind);
    return set;
}

constexpr KindSet everyKindExcept(sceneObjectType excluded) {
    KindSet set = everyKind();
    set.bits &= ~(1u << static_cast<unsigned>(excluded));
    return set;
}

struct PropertyKinds {
    publishedElementList property;
    KindSet kinds;
};

using P = publishedElementList;
using K = sceneObjectType;

// The element properties and the kinds each applies to. A property missing here (widthChanged and every
// animation and cycle-end property after it) applies to no kind.
constexpr PropertyKinds table[] = {
    {P::type, kinds({K::obstacles})},
    {P::position, everyKind()},
    {P::size, everyKind()},
    {P::offset, everyKind()},
    {P::offsetEdge, kinds({K::ground})},
    {P::elementName, everyKind()},
    {P::zPosition, everyKind()},
    {P::observedname, everyKind()},
    {P::uuid, noKind},
    {P::usePhysics, kinds({K::obstacles})},
    {P::useGravity, kinds({K::obstacles, K::character, K::coin})},
    {P::isDynamic, kinds({K::obstacles, K::character})},
    {P::alpha, kinds({K::obstacles})},
    {P::darken, kinds({K::obstacles})},
    {P::objectClassType, kinds({K::obstacles, K::character, K::artifact, K::ground})},
    {P::objectActsOn, kinds({K::obstacles})},
    {P::callbackFunction, kinds({K::obstacles})},
    {P::category, kinds({K::obstacles, K::character})},
    {P::contact, kinds({K::obstacles, K::character})},
    {P::collision, kinds({K::obstacles, K::character})},
    {P::image, everyKind()},
    {P::imageDirection, noKind},
    {P::scenePosition, noKind},
    {P::repeatCount, kinds({K::obstacles, K::coin, K::ground})},
    {P::stack, kinds({K::obstacles, K::coin, K::ground})},
    {P::timed, kinds({K::shield})},
    {P::background, kinds({K::background})},
    {P::speed, kinds({K::background})},
    {P::deviceName, everyKindExcept(K::background)},
    {P::sound, everyKind()},
    {P::pinned, kinds({K::obstacles, K::background})},
    {P::backgroundScrollOrientation, noKind},
    {P::groundType, kinds({K::ground})},
    {P::distance, kinds({K::obstacles, K::character, K::ground})},
    {P::numberOfParts, kinds({K::obstacles})},
    {P::fontSize, noKind},
    {P::digitSize, noKind},
    {P::selectorSize, noKind},
    {P::altPosition, noKind},
    {P::randomPositionRange, everyKind()},
    {P::groundPhysicsAngleType, kinds({K::ground})},
    {P::rotation, kinds({K::obstacles})},
    {P::rotateForever, kinds({K::obstacles})},
    {P::rotateDuration, kinds({K::obstacles})},
    {P::rotationPin, kinds({K::obstacles})},
    {P::rotateType, kinds({K::obstacles})},
    {P::rotateDelay, kinds({K::obstacles})},
    {P::rotateCount, kinds({K::obstacles})},
    {P::usePrecision, kinds({K::obstacles, K::character})},
    {P::isVisible, everyKind()},
    {P::physics, noKind},
    {P::lowerBound, noKind},
    {P::upperBound, noKind},
    {P::addRange, noKind},
    {P::deleteRange, noKind},
    {P::allowedTimesToHit, kinds({K::obstacles, K::character})},
    {P::offsetHealthBar, kinds({K::obstacles, K::character})},
    {P::charClassType, kinds({K::character})},
};

// The table spread over every property, for a lookup by case.
constexpr std::array<KindSet, caseCount<publishedElementList>()> byProperty() {
    std::array<KindSet, caseCount<publishedElementList>()> out{};
    for (const PropertyKinds& entry : table)
        out[static_cast<size_t>(entry.property)] = entry.kinds;
    return out;
}

constexpr bool listedOnce() {
    for (size_t i = 0; i < std::size(table); ++i)
        for (size_t j = i + 1; j < std::size(table); ++j)
            if (table[i].property == table[j].property) return false;
    return true;
}
static_assert(listedOnce(), "a property is listed twice");

constexpr auto lookup = byProperty();

} // namespace visibility

// True when the property applies to an element of this kind.
constexpr bool isPropertyVisible(publishedElementList property, sceneObjectType kind) {
    return visibility::lookup[static_cast<size_t>(property)].contains(kind);
}

} // namespace stagewright
