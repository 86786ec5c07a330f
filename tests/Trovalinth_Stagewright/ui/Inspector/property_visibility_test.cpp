#include "Trovalinth_Stagewright/Views/Inspector/isPropertyVisible.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace stagewright {
namespace {

using P = publishedElementList;
using K = sceneObjectType;

// What applies to each kind, read by kind: the ten properties every kind has, plus the kind's own.
const std::vector<P> everyKindHas = {
    P::position,     P::size,  P::offset, P::elementName,         P::zPosition,
    P::observedname, P::image, P::sound,  P::randomPositionRange, P::isVisible};

struct KindCase {
    K kind;
    std::vector<P> own;
};

const std::vector<KindCase> byKind = {
    {K::obstacles,
     {P::type,
      P::usePhysics,
      P::useGravity,
      P::isDynamic,
      P::alpha,
      P::darken,
      P::objectClassType,
      P::objectActsOn,
      P::callbackFunction,
      P::category,
      P::contact,
      P::collision,
      P::repeatCount,
      P::stack,
      P::deviceName,
      P::pinned,
      P::distance,
      P::numberOfParts,
      P::rotation,
      P::rotateForever,
      P::rotateDuration,
      P::rotationPin,
      P::rotateType,
      P::rotateDelay,
      P::rotateCount,
      P::usePrecision,
      P::allowedTimesToHit,
      P::offsetHealthBar}},
    {K::character,
     {P::useGravity, P::isDynamic, P::objectClassType, P::category, P::contact, P::collision, P::deviceName,
      P::distance, P::usePrecision, P::allowedTimesToHit, P::offsetHealthBar, P::charClassType}},
    {K::coin, {P::useGravity, P::repeatCount, P::stack, P::deviceName}},
    {K::shield, {P::timed, P::deviceName}},
    {K::artifact, {P::objectClassType, P::deviceName}},
    {K::ground,
     {P::offsetEdge, P::objectClassType, P::repeatCount, P::stack, P::deviceName, P::groundType, P::distance,
      P::groundPhysicsAngleType}},
    {K::background, {P::background, P::speed, P::pinned}},
    {K::checkpoint, {P::deviceName}},
    {K::levelEnd, {P::deviceName}},
    {K::phaseEnd, {P::deviceName}},
    {K::none, {P::deviceName}},
};

// Every property against every kind, from the reading by kind: a property applies exactly when it is
// among the kind's properties. The animation and cycle-end identifiers, counted from widthChanged on,
// never apply, so the last element property (charClassType) is the boundary the lookup must keep.
TEST(PropertyVisibility, EveryPropertyAndKindAgreesWithTheReadingByKind) {
    ASSERT_EQ(byKind.size(), caseCount<K>());
    for (const KindCase& row : byKind) {
        std::vector<P> applies = everyKindHas;
        applies.insert(applies.end(), row.own.begin(), row.own.end());
        for (P property : allCases<P>()) {
            const bool expected = std::find(applies.begin(), applies.end(), property) != applies.end();
            EXPECT_EQ(isPropertyVisible(property, row.kind), expected)
                << toString(property) << " for " << toString(row.kind);
        }
    }
}

// The neighbours of the boundary and a few identifiers that share a name with a model field.
TEST(PropertyVisibility, BoundaryBetweenElementAndAnimationProperties) {
    static_assert(isPropertyVisible(P::charClassType, K::character));
    EXPECT_FALSE(isPropertyVisible(P::widthChanged, K::character));
    EXPECT_FALSE(isPropertyVisible(P::animationFrequency, K::obstacles));
    EXPECT_FALSE(isPropertyVisible(P::End_objectClassType, K::obstacles));
    EXPECT_FALSE(isPropertyVisible(P::End_size, K::obstacles));
    EXPECT_TRUE(isPropertyVisible(P::type, K::obstacles));
    EXPECT_FALSE(isPropertyVisible(P::type, K::none));
}

} // namespace
} // namespace stagewright
