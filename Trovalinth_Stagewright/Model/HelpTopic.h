#pragma once
// One help topic of the help window, as the help resource stores it: a property list whose root is
// an array of dictionaries with the texts "helpTopic", "answer" and "category" and an optional "id"
// (a UUID text). The array order is the order the window first shows.

#include "platform/foundation/uuid.h"
#include "platform/plist/fields.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stagewright {

struct HelpTopic {
    using Self = HelpTopic;

    // The identity of the topic's row; a topic made in code gets a new one. Read only when the
    // key is present.
    std::optional<platform::UUID> id = platform::UUID();
    std::string helpTopic;
    std::string answer;
    std::string category;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id), PLIST_FIELD(helpTopic), PLIST_FIELD(answer),
                                          PLIST_FIELD(category)};
    }

    friend bool operator==(const HelpTopic&, const HelpTopic&) = default;
};

// Reads the help topics from property-list bytes: the list, or the decoding error. Topics without
// an id keep none here.
std::optional<std::vector<HelpTopic>> decodeHelpTopics(std::string_view bytes, std::string* error = nullptr);

// Reads the help resource at `path` (a file or a ":/" resource) and gives every topic without an id
// a new one. A missing resource gives an empty list silently; an unreadable or malformed one an
// empty list and one printed line "Help configuration error: " with the reason.
std::vector<HelpTopic> loadHelpTopics(const QString& path);

} // namespace stagewright
