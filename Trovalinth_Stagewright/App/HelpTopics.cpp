#include "Trovalinth_Stagewright/App/HelpTopics.h"

#include <QtGlobal>

// The resource is compiled into this static library; naming it here links it into every program that
// loads the topics.
static void registerHelpResource() {
    Q_INIT_RESOURCE(HelpFAQ);
}

namespace stagewright {

std::vector<HelpTopic> loadHelpTopics() {
    registerHelpResource();
    return loadHelpTopics(QString::fromLatin1(helpResourcePath));
}

} // namespace stagewright
