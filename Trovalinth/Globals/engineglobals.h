#pragma once
// Module-wide state of the engine. Nothing in the library or the editor assigns these; a game may.
// Plain variables without a lock, read on the main thread.

#include "Trovalinth/Globals/enumerations.h"
#include "platform/geometry/geometry.h"

namespace trovalinth {

// The device the game runs on (none until the game says).
extern deviceName runningDevice;
// The device whose per-device entry applies where the running device has none. Not to be confused
// with the case deviceName::defaultDevice, which marks an entry that serves every device.
extern deviceName defaultDevice;
// Stands in for coordinates placed at the level end.
extern platform::CGPoint levelEndPoint;

// Coordinates above this bound mean "at the level end".
inline constexpr platform::CGFloat levelEndCoordinateBound = 999999998;

// A configured position with each coordinate above the bound replaced by the matching coordinate of
// levelEndPoint; the two coordinates are tested independently.
platform::CGPoint resolvingLevelEnd(platform::CGPoint position);

} // namespace trovalinth
