/*
 * Holds the running and default devices and the level end point; resolvingLevelEnd swaps any
 * coordinate above levelEndCoordinateBound for that point's coordinate.
 */
#include "Trovalinth/Globals/engineglobals.h"
#include "Trovalinth/Globals/libraryversion.h"

namespace trovalinth {

deviceName runningDevice = deviceName::none;
deviceName defaultDevice = deviceName::none;
platform::CGPoint levelEndPoint{0, 0};

platform::CGPoint resolvingLevelEnd(platform::CGPoint position) {
    if (position.x > levelEndCoordinateBound) position.x = levelEndPoint.x;
    if (position.y > levelEndCoordinateBound) position.y = levelEndPoint.y;
    return position;
}

} // namespace trovalinth
