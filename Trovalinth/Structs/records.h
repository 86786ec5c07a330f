#pragma once
// Every configuration record of the engine.

#include "Trovalinth/Structs/animation.h"
#include "Trovalinth/Structs/background.h"
#include "Trovalinth/Structs/baseconfig.h"
#include "Trovalinth/Structs/behaviour.h"
#include "Trovalinth/Structs/character.h"
#include "Trovalinth/Structs/checkpoints.h"
#include "Trovalinth/Structs/collectibles.h"
#include "Trovalinth/Structs/deviceproperties.h"
#include "Trovalinth/Structs/gamesound.h"
#include "Trovalinth/Structs/genericobject.h"
#include "Trovalinth/Structs/level.h"
#include "Trovalinth/Structs/levelitems.h"
#include "Trovalinth/Structs/obstacle.h"
#include "Trovalinth/Structs/physics.h"
#include "Trovalinth/Structs/projectiles.h"
