#include "Trovalinth_Stagewright/Model/OpenNotices.h"

#include <algorithm>
#include <utility>

namespace stagewright {

namespace {

OpenNotices*& current() {
    static OpenNotices* scope = nullptr;
    return scope;
}

} // namespace

OpenNotices::OpenNotices() : outer_(current()) {
    current() = this;
}

OpenNotices::~OpenNotices() {
    current() = outer_;
}

void OpenNotices::add(std::string notice) {
    OpenNotices* scope = current();
    if (!scope) return;
    if (std::find(scope->notices_.begin(), scope->notices_.end(), notice) != scope->notices_.end()) return;
    scope->notices_.push_back(std::move(notice));
}

std::string openNoticesMessage(const std::string& file, const std::vector<std::string>& notices,
                               size_t shown) {
    const size_t slash = file.find_last_of('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    std::string message = "Some elements of \"" + name +
                          "\" are shown differently from what the file says. Opening changed nothing in "
                          "the file: what it says of them is saved back as it is unless you edit them.\n";
    const size_t listed = std::min(shown, notices.size());
    for (size_t i = 0; i < listed; ++i)
        message += "\n" + notices[i];
    if (notices.size() > listed) message += "\nand " + std::to_string(notices.size() - listed) + " more.";
    return message;
}

std::string elementKindName(const std::string& typeName) {
    static const std::pair<const char*, const char*> names[] = {
        {"obstacles", "Obstacle"}, {"character", "Character"},   {"checkpoint", "Checkpoint"},
        {"coin", "Coin"},          {"shield", "Shield"},         {"artifact", "Artifact"},
        {"ground", "Ground"},      {"background", "Background"}, {"levelEnd", "Level end"},
        {"phaseEnd", "Phase end"},
    };
    for (const auto& [type, name] : names)
        if (typeName == type) return name;
    return "Element";
}

} // namespace stagewright
