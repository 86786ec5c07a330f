/*
 * Checks the engine globals' starting values and how resolvingLevelEnd replaces each coordinate
 * above its bound by the same axis of levelEndPoint.
 */
#include "Trovalinth/Globals/engineglobals.h"
#include "Trovalinth/Globals/libraryversion.h"

#include <gtest/gtest.h>

using namespace trovalinth;
using platform::CGPoint;

TEST(EngineGlobals, StartUnassigned) {
    EXPECT_EQ(runningDevice, deviceName::none);
    EXPECT_EQ(defaultDevice, deviceName::none);
    EXPECT_EQ(levelEndPoint, (CGPoint{0, 0}));
    EXPECT_EQ(LibraryVersion::currentVersion(), "1.10.00");
}

TEST(EngineGlobals, CoordinatesBeyondTheBoundGoToTheLevelEnd) {
    EXPECT_EQ(resolvingLevelEnd({1000000000, 50}), (CGPoint{0, 50}));
    EXPECT_EQ(resolvingLevelEnd({999999998, 999999998}), (CGPoint{999999998, 999999998}));

    // Restored at the end; only EXPECT checks come between, so a failing check still leaves the
    // default for later tests.
    const CGPoint saved = levelEndPoint;
    levelEndPoint = {4000, 300};
    EXPECT_EQ(resolvingLevelEnd({999999998.5, 7}), (CGPoint{4000, 7}));
    EXPECT_EQ(resolvingLevelEnd({7, 1e12}), (CGPoint{7, 300}));
    EXPECT_EQ(resolvingLevelEnd({1e12, 1e12}), (CGPoint{4000, 300}));
    EXPECT_EQ(resolvingLevelEnd({-1e12, 12}), (CGPoint{-1e12, 12}));
    levelEndPoint = saved;
}
