#include "Trovalinth_Stagewright/Model/SceneSettings.h"

#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth_Stagewright/Model/DBHelper.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/LevelFile.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Model/SceneLink.h"
#include "Trovalinth_Stagewright/Model/SecureAccessBookmark.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "platform/foundation/files.h"
#include "platform/foundation/memory.h"
#include "platform/foundation/numbertext.h"
#include "platform/foundation/output.h"

#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#include <sys/stat.h>

namespace stagewright {

bool firstTimeViewDisplayed = false;
bool workspacePathMissing = false;

std::string description(const SaveResult& result) {
    std::string out = std::string("(saved: ") + (result.saved ? "true" : "false") + ", errors: [";
    for (size_t i = 0; i < result.errors.size(); ++i) {
        if (i) out += ", ";
        out += "\"" + result.errors[i] + "\"";
    }
    return out + "])";
}

namespace {

template <class T> bool sameValue(const T& a, const T& b) {
    return a == b;
}

// The folder that holds a file ("/a/b/c.plist" -> "/a/b/").
std::string parentFolder(const std::string& file) {
    const std::string path = locationPath(file);
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return "./";
    return path.substr(0, slash + 1);
}

} // namespace

template <class T, class Signal> void SceneSettings::publish(T& field, T value, Signal signal) {
    if (sameValue(field, value)) return;
    field = std::move(value);
    emit(this->*signal)();
    emit changed();
}

SceneSettings::SceneSettings(QObject* parent) : QObject(parent) {
    bookmarksManager().loadBookmarks();
    suppressPermissionPanel = true;
    UserDefaults& defaults = UserDefaults::standard();
    firstTimeViewDisplayed = defaults.boolForKey("firstTimeViewDisplayed");
    setIsDark(defaults.boolForKey("isDark"));

    // The workspace path is stored as a plain path (never percent-encoded), so any folder name reopens.
    workspacePathMissing = false;
    const std::optional<std::string> stored = defaults.stringForKey("workingSpacePath");
    if (!stored || stored->empty())
        workspacePathMissing = true;
    else
        reopenWorkspace(*stored);

    std::vector<projectTabPtr> tabs = projectTabs_;
    tabs.push_back(projectTab::make(UUID(), "Initialization"));
    setProjectTabs(std::move(tabs));
    selectTab(projectTabs_.empty() ? nullptr : projectTabs_.front());

    const auto& scene = selectedProjectTab_ ? selectedProjectTab_->currentScene() : nullptr;
    const CGSize sceneSize = scene ? scenelink::size(*scene) : CGSize{};
    setScrollerViewSize({scene ? sceneSize.width : 874, scene ? sceneSize.height : 402});
}

SceneSettings::~SceneSettings() = default;

SceneSettings& sceneSettings() {
    static SceneSettings* const settings = new SceneSettings();
    return *settings;
}

// --- published fields

void SceneSettings::setProjectTabs(std::vector<projectTabPtr> tabs) {
    publish(projectTabs_, std::move(tabs), &SceneSettings::projectTabsChanged);
}
void SceneSettings::setSelectedProjectTab(projectTabPtr tab) {
    publish(selectedProjectTab_, std::move(tab), &SceneSettings::selectedProjectTabChanged);
}
void SceneSettings::setScrollerViewSize(CGSize size) {
    publish(scrollerViewSize_, size, &SceneSettings::scrollerViewSizeChanged);
}
void SceneSettings::setIsDark(bool dark) {
    publish(isDark_, dark, &SceneSettings::isDarkChanged);
}
void SceneSettings::setRecentDocumentItemsList(std::vector<recentDocumentItem> items) {
    publish(recentDocumentItemsList_, std::move(items), &SceneSettings::recentDocumentItemsListChanged);
}
void SceneSettings::setImageList(std::vector<fileItem> items) {
    publish(imageList_, std::move(items), &SceneSettings::imageListChanged);
}
void SceneSettings::setAudioList(std::vector<fileItem> items) {
    publish(audioList_, std::move(items), &SceneSettings::audioListChanged);
}
void SceneSettings::setSceneSizesList(std::vector<sceneSizes> sizes) {
    publish(sceneSizesList_, std::move(sizes), &SceneSettings::sceneSizesListChanged);
}
void SceneSettings::setScaledValue(std::string value) {
    publish(scaledValue_, std::move(value), &SceneSettings::scaledValueChanged);
}
void SceneSettings::setIsInspectorPresented(bool presented) {
    publish(isInspectorPresented_, presented, &SceneSettings::isInspectorPresentedChanged);
}
void SceneSettings::setIsGroundInspectorPresented(bool presented) {
    publish(isGroundInspectorPresented_, presented, &SceneSettings::isGroundInspectorPresentedChanged);
}
void SceneSettings::setNodeListItemSelected(std::string item) {
    publish(nodeListItemSelected_, std::move(item), &SceneSettings::nodeListItemSelectedChanged);
}
void SceneSettings::setRefreshWidth(bool refresh) {
    publish(refreshWidth_, refresh, &SceneSettings::refreshWidthChanged);
}
void SceneSettings::setTabSelected(const UUID& id) {
    publish(tabSelected_, id, &SceneSettings::tabSelectedChanged);
}
void SceneSettings::setObjectToCopy(std::shared_ptr<elementNode> node) {
    publish(objectToCopy_, std::move(node), &SceneSettings::objectToCopyChanged);
}
void SceneSettings::setObjectToPasteLocation(std::optional<CGPoint> location) {
    publish(objectToPasteLocation_, location, &SceneSettings::objectToPasteLocationChanged);
}
void SceneSettings::setGroundOrderItems(std::vector<groundOrderItem> items) {
    publish(groundOrderItems_, std::move(items), &SceneSettings::groundOrderItemsChanged);
}
void SceneSettings::setSelectedInspectorTabButton(int64_t index) {
    publish(selectedInspectorTabButton_, index, &SceneSettings::selectedInspectorTabButtonChanged);
}
void SceneSettings::setFloatingWindowController(QObject* controller) {
    if (floatingWindowController_ == controller) return;
    floatingWindowController_ = controller;
    emit floatingWindowControllerChanged();
    emit changed();
}
void SceneSettings::setPopoutMenuDisplayed(bool displayed) {
    publish(popoutMenuDisplayed_, displayed, &SceneSettings::popoutMenuDisplayedChanged);
}
void SceneSettings::setMenuHiddenByButton(bool hidden) {
    publish(menuHiddenByButton_, hidden, &SceneSettings::menuHiddenByButtonChanged);
}

void SceneSettings::selectTab(projectTabPtr tab) {
    const UUID id = tab ? tab->id() : UUID();
    setSelectedProjectTab(std::move(tab));
    setTabSelected(id);
}

// --- asset lists, scene sizes, ground order

void SceneSettings::loadAssetLists() {
    setAudioList({});
    setImageList({});
    if (workingSpacePath.empty()) return; // no workspace open
    const std::string soundFolder = workingSpacePath + "Assets/Sounds/";
    try {
        permissionManager().accessAndIfNeededAskUserForSecurityScope(workingSpacePath, true, [&] {
            std::vector<fileItem> audio = audioList_;
            auto sounds = listFileItems(soundFolder, fileListKind::sounds, trovalinth::sceneObjectType::none);
            audio.insert(audio.end(), sounds.begin(), sounds.end());
            setAudioList(std::move(audio));
            for (const auto kind : allCases<trovalinth::sceneObjectType>())
                loadImageList(kind);
        });
    } catch (const std::exception& error) {
        platform::printLine(std::string("loadAssetLists: ") + error.what());
    }
}

void SceneSettings::loadImageList(trovalinth::sceneObjectType kind) {
    if (kind == trovalinth::sceneObjectType::none || workingSpacePath.empty()) return;
    const std::string folder = workingSpacePath + "Assets/Images/" + std::string(pluralName(kind));
    auto rows = listFileItems(folder, fileListKind::images, kind);
    if (rows.empty()) return;
    std::vector<fileItem> images = imageList_;
    images.insert(images.end(), rows.begin(), rows.end());
    setImageList(std::move(images));
}

void SceneSettings::reloadGroundOrderItems() {
    QTimer::singleShot(0, this, [this] {
        const auto& tab = selectedProjectTab_;
        setGroundOrderItems(tab && tab->currentScene() ? scenelink::groundRows(*tab->currentScene())
                                                       : std::vector<groundOrderItem>{});
        setIsGroundInspectorPresented(true);
    });
}

void SceneSettings::setSceneSize(CGSize size) {
    std::vector<sceneSizes> rows = sceneSizesList_;
    for (auto& row : rows) {
        if (row.name == deviceName::defaultDevice) {
            row.size = size;
            break;
        }
    }
    setSceneSizesList(std::move(rows));
}

void SceneSettings::updateScrollerViewSize(const std::string& scale) {
    double factor = platform::parseDouble(scale).value_or(1.0);
    if (!std::isfinite(factor) || factor <= 0) factor = 1.0;
    CGSize size{800, 400};
    if (selectedProjectTab_ && selectedProjectTab_->currentScene())
        size = scenelink::size(*selectedProjectTab_->currentScene());
    setScrollerViewSize({factor * size.width, factor * size.height});
    platform::printLine("new value: " + scale +
                        "  scrollerViewSize: " + platform::description(scrollerViewSize_));
}

// --- level tabs

namespace {

// The number of an untitled tab's name, when it has one that a next number can follow.
std::optional<int64_t> untitledNumber(std::string name) {
    static const std::string prefix = "Untitled ";
    for (size_t at = name.find(prefix); at != std::string::npos; at = name.find(prefix, at))
        name.erase(at, prefix.size());
    const auto number = platform::parseInt64(name);
    if (!number || *number == std::numeric_limits<int64_t>::max()) return std::nullopt;
    return number;
}

} // namespace

void SceneSettings::moveLevelUp(const UUID& id) {
    moveLevel(id, -1);
}

void SceneSettings::moveLevelDown(const UUID& id) {
    moveLevel(id, 1);
}

void SceneSettings::moveLevel(const UUID& id, int step) {
    if (!selectedProjectTab_) return;
    std::vector<Level> levels = selectedProjectTab_->levelConfig();
    auto it = std::find_if(levels.begin(), levels.end(), [&](const Level& l) { return l.id && *l.id == id; });
    if (it == levels.end()) return;
    const auto index = it - levels.begin();
    const auto other = index + step;
    // The file's order of levels is what a save writes: a move marks the tab changed.
    if (other >= 0 && other < static_cast<std::ptrdiff_t>(levels.size())) {
        std::iter_swap(it, levels.begin() + other);
        selectedProjectTab_->setIsProjectDirty(true);
    }
    selectedProjectTab_->setLevelConfig(std::move(levels));
    selectedProjectTab_->refreshLevelList();
}

void SceneSettings::newLevel() {
    int64_t n = 1;
    for (const auto& tab : projectTabs_) {
        if (!tab->name().starts_with("Untitled")) continue;
        if (const auto k = untitledNumber(tab->name()); k && *k >= n) n = *k + 1;
    }
    auto tab = projectTab::make(UUID(), "Untitled " + std::to_string(n));
    std::vector<projectTabPtr> tabs = projectTabs_;
    tabs.push_back(tab);
    setProjectTabs(std::move(tabs));
    selectTab(tab);
    // The new tab's first level is no edit of it.
    appendNewLevel();
    tab->refreshLevelList();
    if (!tab->levelConfig().empty()) tab->reloadScene(tab->levelConfig().front().id.value_or(UUID()));
}

void SceneSettings::addNewLevel() {
    if (!selectedProjectTab_) return;
    appendNewLevel();
    selectedProjectTab_->setIsProjectDirty(true);
}

void SceneSettings::appendNewLevel() {
    Level level = newLevelRecord();
    if (!selectedProjectTab_) return;
    std::vector<Level> levels = selectedProjectTab_->levelConfig();
    levels.push_back(std::move(level));
    selectedProjectTab_->setLevelConfig(std::move(levels));
    selectedProjectTab_->refreshLevelList();
}

namespace {

// Writes the scene back into the tab's levels and saves them to the file; with `unchangedFrom`, only
// while the file is still the one that stamp was taken of, decided once the save holds the file
// (writeLevelFile).
SaveResult saveShownTab(const projectTabPtr& tab, const std::string& url,
                        const std::optional<FileStamp>& unchangedFrom) {
    if (tab && tab->currentScene()) scenelink::saveToLevel(*tab->currentScene(), tab->levelSelected());
    SaveResult result = saveLevelPlist(tab.get(), url, unchangedFrom);
    platform::printLine("Save project result: " + description(result));
    return result;
}

} // namespace

SaveResult SceneSettings::saveLevel(const std::optional<std::string>& to, bool overwriteChangedFile) {
    const projectTabPtr tab = selectedProjectTab_;
    if (!tab) return {false, {"No level file is open."}};
    // The tab moves to a new file only once the save there succeeded.
    const std::optional<std::string> target = to ? std::optional(locationPath(*to)) : tab->filePath();
    if (!target) return {false, {"File name not specified."}};
    const std::string file = locationPath(*target);
    const std::string folder = parentFolder(file);
    // The tab's own file must still be what the tab read or last wrote. A file whose size already
    // changed is refused before the level is encoded; the decision that counts, on the bytes, is made
    // once the save holds the file, where no other save can come in between.
    const bool ownFile = tab->filePath() && sameFile(file, locationPath(*tab->filePath()));
    std::optional<FileStamp> unchangedFrom;
    if (!overwriteChangedFile && ownFile && tab->diskStamp()) unchangedFrom = tab->diskStamp();
    // Another name where nothing stands as the save begins (a first save, a duplicate: the user chose a
    // free name and was asked nothing) must still be free once the save holds it, so that a file another
    // program or save put there meanwhile is not written over unasked. The stamp of no file says so: a
    // file that is not there counts as unchanged from it, and every file that is there differs from it
    // (a stamp's digest is never empty).
    struct stat there {};
    if (!ownFile && ::lstat(file.c_str(), &there) != 0 && errno == ENOENT) unchangedFrom = FileStamp{};
    // What stands at another name was never read here: it did not change, another file came there.
    const auto refusedForChange = [&file, ownFile] {
        SaveResult refused{false, {}};
        if (ownFile) {
            refused.errors = {"The level file \"" + file + "\" was changed by another program."};
            refused.changedOnDisk = true;
        } else {
            refused.errors = {
                "Another file now stands at \"" + file +
                "\": it was put there after that name was chosen, and it is left as it is. Save "
                "the level under another name, or open that file to see what it holds."};
        }
        return refused;
    };
    if (const std::error_code looked =
            unchangedFrom ? sizeChangeSince(file, *unchangedFrom) : std::error_code()) {
        if (looked != platform::files::FileError::changed)
            return {false,
                    {"The level file \"" + file +
                     "\" could not be written: " + platform::files::failureText(looked)}};
        return refusedForChange();
    }

    SaveResult result{false, {}};
    try {
        // The body never throws: a failed write comes back in the result.
        permissionManager().accessAndIfNeededAskUserForSecurityScope(
            folder, true, [&] { result = saveShownTab(selectedProjectTab_, file, unchangedFrom); });
    } catch (const ReachabilityError&) {
        return {false, {"The folder \"" + folder + "\" cannot be reached."}};
    } catch (const OpenPanelFailure&) {
        return {false, {"Access to the folder \"" + folder + "\" was not granted."}};
    } catch (const std::exception& error) {
        return {false, {error.what()}};
    }
    if (!result.saved && result.changedOnDisk) result = refusedForChange();
    if (result.saved) {
        if (to) tab->setFilePath(file);
        tab->setDiskStamp(result.written);
        tab->setIsProjectDirty(false);
        if (tab->currentScene()) scenelink::levelSaved(*tab->currentScene());
    }
    if (!result.saved && result.errors.empty()) result.errors.push_back("The level file could not be saved.");
    return result;
}

SaveResult SceneSettings::saveProject(const std::string& url) {
    return saveShownTab(selectedProjectTab_, url, std::nullopt);
}

void SceneSettings::closeProjectTab(const std::optional<UUID>& id) {
    if (!id) return;
    auto it = std::find_if(projectTabs_.begin(), projectTabs_.end(),
                           [&](const projectTabPtr& tab) { return tab->id() == *id; });
    if (it == projectTabs_.end()) return;
    const projectTabPtr closing = *it;
    closing->clearSelection();
    std::vector<projectTabPtr> tabs = projectTabs_;
    tabs.erase(tabs.begin() + (it - projectTabs_.begin()));
    setProjectTabs(std::move(tabs));
    if (projectTabs_.empty()) newLevel();
    selectTab(projectTabs_.empty() ? nullptr : projectTabs_.front());
    // The memory the level held is given back a moment later, once its views have let it go too, and
    // off the close itself.
    platform::releaseFreeMemorySoon();
}

std::function<void(const std::string&)>& SceneSettings::fileRevealer() {
    static std::function<void(const std::string&)> reveal = [](const std::string& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(parentFolder(path))));
    };
    return reveal;
}

void SceneSettings::showInFinder() {
    if (!selectedProjectTab_ || !selectedProjectTab_->filePath()) return;
    if (fileRevealer()) fileRevealer()(*selectedProjectTab_->filePath());
}

} // namespace stagewright
