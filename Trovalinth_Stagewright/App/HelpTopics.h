#pragma once
// The help topics the application ships: the resource ":/HelpFAQ.plist".

#include "Trovalinth_Stagewright/Model/HelpTopic.h"

#include <vector>

namespace stagewright {

inline constexpr const char* helpResourcePath = ":/HelpFAQ.plist";

// The shipped topics in resource order, each with an id (see loadHelpTopics(path)).
std::vector<HelpTopic> loadHelpTopics();

} // namespace stagewright
