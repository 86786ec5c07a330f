/*
 * Reads the help window's topics from a property-list resource: decodeHelpTopics turns bytes into
 * the topic list or an error text, and loadHelpTopics reads the file, prints one line on failure
 * and gives id-less topics a fresh UUID.
 */
#include "Trovalinth_Stagewright/Model/HelpTopic.h"

#include "platform/foundation/files.h"
#include "platform/foundation/output.h"
#include "platform/foundation/qtfiles.h"
#include "platform/plist/coding.h"

namespace stagewright {

std::optional<std::vector<HelpTopic>> decodeHelpTopics(std::string_view bytes, std::string* error) {
    auto decoded = platform::plist::decode<std::vector<HelpTopic>>(bytes);
    if (!decoded) {
        // The error text is written only when the caller passed somewhere to put it.
        if (error) *error = decoded.error();
        return std::nullopt;
    }
    return std::move(*decoded);
}

std::vector<HelpTopic> loadHelpTopics(const QString& path) {
    // No file is no topics; a device, a pipe or a socket in its place is told, and never waited on.
    std::error_code readError;
    const auto bytes = platform::files::fileBytes(path, readError);
    if (!bytes) {
        if (readError != std::errc::no_such_file_or_directory)
            platform::printLine("Help configuration error: " + platform::files::failureText(readError));
        return {};
    }
    std::string error;
    auto topics = decodeHelpTopics(std::string_view(bytes->constData(), size_t(bytes->size())), &error);
    if (!topics) {
        platform::printLine("Help configuration error: " + error);
        return {};
    }
    // Decoding leaves topics without an "id" key with none, so each gets a new one; written ids
    // are kept.
    for (HelpTopic& topic : *topics)
        if (!topic.id) topic.id = platform::UUID();
    return std::move(*topics);
}

} // namespace stagewright
