#include "Trovalinth/Globals/libraryversion.h"
