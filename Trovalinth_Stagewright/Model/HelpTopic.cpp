#include "Trovalinth_Stagewright/Model/HelpTopic.h"

#include "platform/foundation/output.h"
#include "platform/plist/coding.h"

#include <QFile>

namespace stagewright {

std::optional<std::vector<HelpTopic>> decodeHelpTopics(std::string_view bytes, std::string* error) {
    auto decoded = platform::plist::decode<std::vector<HelpTopic>>(bytes);
    if (!decoded) {
        if (error) *error = decoded.error();
        return std::nullopt;
    }
    return std::move(*decoded);
}

std::vector<HelpTopic> loadHelpTopics(const QString& path) {
    QFile file(path);
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly)) {
        platform::printLine("Help configuration error: " + file.errorString().toStdString());
        return {};
    }
    const QByteArray bytes = file.readAll();
    std::string error;
    auto topics = decodeHelpTopics(std::string_view(bytes.constData(), size_t(bytes.size())), &error);
    if (!topics) {
        platform::printLine("Help configuration error: " + error);
        return {};
    }
    for (HelpTopic& topic : *topics)
        if (!topic.id) topic.id = platform::UUID();
    return std::move(*topics);
}

} // namespace stagewright
