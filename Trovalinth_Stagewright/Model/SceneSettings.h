#pragma once
// The editor's one shared state: the open level tabs (one of them shown), the open workspace's asset
// lists and recent level files, the scene sizes per device, the rows of the ground sort-order sheet,
// and the interface flags the windows share. Its operations open, save and close level tabs, create,
// open and load workspaces, and rebuild the asset lists.
//
// Observable: every field has a change signal, emitted after the field changed and only when the new
// value differs from the old, followed by the coarse changed(). Main thread only.
//
// Locations are file-system paths (a folder's ending with "/"); "file://" URL texts are accepted where
// a location is taken.

#include "Trovalinth_Stagewright/Model/EditorRecords.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "platform/foundation/uuid.h"
#include "platform/geometry/geometry.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace stagewright {

class DatabaseHold;
class elementNode;

// The result of a save: whether the file was written, and why not (one message per reason; never
// empty when nothing was written).
struct SaveResult {
    SaveResult() = default;
    SaveResult(bool saved, std::vector<std::string> errors) : saved(saved), errors(std::move(errors)) {}

    bool saved = false;
    std::vector<std::string> errors;
    // Nothing was written because the file changed on disk since the tab read or last wrote it; the
    // caller asks whether to overwrite it.
    bool changedOnDisk = false;
    // What was written, when the file was.
    std::optional<FileStamp> written;
    friend bool operator==(const SaveResult&, const SaveResult&) = default;
};
// "(saved: true, errors: [])", messages quoted.
std::string description(const SaveResult& result);

// The result of opening a level file: whether it opened, and why not.
struct OpenLevelResult {
    bool opened = false;
    std::string message;
    // One sentence for each element the opened level shows differently from its record (OpenNotices).
    std::vector<std::string> notices;
    // The file did not open because the user declined the access it needed (the message still says
    // so): the user said no, so there is nothing to tell.
    bool declined = false;
};

// Copy of the user default "firstTimeViewDisplayed": the main window shows the first-use sheet while it
// is false.
extern bool firstTimeViewDisplayed;
// True when no workspace location is stored: the main window then offers the workspace chooser once.
extern bool workspacePathMissing;

class SceneSettings : public QObject {
    Q_OBJECT
public:
    // The start-up: loads the remembered locations, suppresses the access prompt, reads the user
    // defaults "firstTimeViewDisplayed" and "isDark", reopens the stored workspace ("workingSpacePath")
    // and opens the placeholder tab "Initialization".
    explicit SceneSettings(QObject* parent = nullptr);
    ~SceneSettings() override;

    // --- published fields
    const std::vector<projectTabPtr>& projectTabs() const { return projectTabs_; }
    void setProjectTabs(std::vector<projectTabPtr> tabs);
    const projectTabPtr& selectedProjectTab() const { return selectedProjectTab_; }
    void setSelectedProjectTab(projectTabPtr tab);
    CGSize scrollerViewSize() const { return scrollerViewSize_; }
    void setScrollerViewSize(CGSize size);
    bool isDark() const { return isDark_; }
    void setIsDark(bool dark);
    const std::vector<recentDocumentItem>& recentDocumentItemsList() const {
        return recentDocumentItemsList_;
    }
    void setRecentDocumentItemsList(std::vector<recentDocumentItem> items);
    const std::vector<fileItem>& imageList() const { return imageList_; }
    void setImageList(std::vector<fileItem> items);
    const std::vector<fileItem>& audioList() const { return audioList_; }
    void setAudioList(std::vector<fileItem> items);
    const std::vector<sceneSizes>& sceneSizesList() const { return sceneSizesList_; }
    void setSceneSizesList(std::vector<sceneSizes> sizes);
    const std::string& scaledValue() const { return scaledValue_; }
    void setScaledValue(std::string value);
    bool isInspectorPresented() const { return isInspectorPresented_; }
    void setIsInspectorPresented(bool presented);
    bool isGroundInspectorPresented() const { return isGroundInspectorPresented_; }
    void setIsGroundInspectorPresented(bool presented);
    const std::string& nodeListItemSelected() const { return nodeListItemSelected_; }
    void setNodeListItemSelected(std::string item);
    bool refreshWidth() const { return refreshWidth_; }
    void setRefreshWidth(bool refresh);
    const UUID& tabSelected() const { return tabSelected_; }
    void setTabSelected(const UUID& id);
    const std::shared_ptr<elementNode>& objectToCopy() const { return objectToCopy_; }
    void setObjectToCopy(std::shared_ptr<elementNode> node);
    const std::optional<CGPoint>& objectToPasteLocation() const { return objectToPasteLocation_; }
    void setObjectToPasteLocation(std::optional<CGPoint> location);
    const std::vector<groundOrderItem>& groundOrderItems() const { return groundOrderItems_; }
    void setGroundOrderItems(std::vector<groundOrderItem> items);
    int64_t selectedInspectorTabButton() const { return selectedInspectorTabButton_; }
    void setSelectedInspectorTabButton(int64_t index);
    // The floating navigation window's controller, made by the main window (not owned here).
    QObject* floatingWindowController() const { return floatingWindowController_; }
    void setFloatingWindowController(QObject* controller);
    bool popoutMenuDisplayed() const { return popoutMenuDisplayed_; }
    void setPopoutMenuDisplayed(bool displayed);
    bool menuHiddenByButton() const { return menuHiddenByButton_; }
    void setMenuHiddenByButton(bool hidden);

    // Selects the tab (or none) and keeps tabSelected equal to its id (a fresh id for none).
    void selectTab(projectTabPtr tab);

    // --- asset lists, scene sizes, ground order
    // Rebuilds audioList and imageList from the workspace's sound and image folders.
    virtual void loadAssetLists();
    // Rebuilds groundOrderItems from the shown scene's ground nodes on the next turn of the event loop,
    // then presents the ground sort-order sheet.
    virtual void reloadGroundOrderItems();
    // Sets the size of the default device's row of sceneSizesList.
    virtual void setSceneSize(CGSize size);
    // Recomputes scrollerViewSize from the zoom text ("1.50"); a text that is no positive finite number
    // counts as 1.
    virtual void updateScrollerViewSize(const std::string& scale);
    // Appends the images of one element kind's folder to imageList.
    void loadImageList(trovalinth::sceneObjectType kind);

    // --- level tabs
    // Moves the level one place up or down in the shown tab's list (marking the tab changed when it
    // moved) and refreshes its level list.
    virtual void moveLevelUp(const UUID& id);
    virtual void moveLevelDown(const UUID& id);
    // Opens and selects a new untitled tab ("Untitled N", N one above the highest open) with one level.
    virtual void newLevel();
    // Appends a new level with the workspace's defaults to the shown tab, refreshes its level list and
    // marks the tab changed; the edited level and the scene stay as they are.
    void addNewLevel();
    // Opens the level file in a new tab, selects it and shows its first level, and records it among the
    // workspace's recent files. A file that is already open in a tab is not read again: that tab is
    // selected. A file that does not load (unreadable, no level file, no levels) leaves
    // no tab behind and the result says why, and names the complete copies that saves cut short while
    // they wrote the file over left beside it (platform::files::keptCopies), newest first, each with when
    // it was made and, where the user may not read it, whose it is. A lone untitled tab is replaced when
    // it is clean and the file loaded.
    OpenLevelResult openLevel(const std::string& url);
    // Fills the shown tab from the file and normalises its levels; true when the tab holds a level.
    bool loadLevelPlist(const std::string& url);
    // Records the file among the workspace's recent level files and reloads the list.
    void addToRecentDocuments(const std::string& workspace, const std::string& folder,
                              const std::string& file);
    // Saves the shown tab's level file, to `to` when given (which becomes the tab's file once the save
    // succeeded). When the file changed on disk since the tab read or last wrote it, nothing is written
    // and the result says so (changedOnDisk), unless `overwriteChangedFile`. Saved to another name where
    // nothing stood as the save began (a first save, a duplicate), it writes there only while nothing
    // stands there once it holds the name: a file that came meanwhile is left as it is, and the result
    // says that another file now stands at that name and what to do (no changedOnDisk: it is no file the
    // tab ever read).
    virtual SaveResult saveLevel(const std::optional<std::string>& to, bool overwriteChangedFile = false);
    // Writes the scene back into the shown tab's levels and saves them to the file.
    virtual SaveResult saveProject(const std::string& url);
    virtual void closeProjectTab(const std::optional<UUID>& id);
    // Reveals the shown tab's file in the desktop's file manager.
    virtual void showInFinder();
    // How a file is revealed (tests replace it): the desktop opens the folder that holds the file.
    static std::function<void(const std::string& path)>& fileRevealer();

    // --- workspaces
    // Opens the workspace the user chose; true when it was loaded.
    virtual bool openWorkspace(const std::optional<std::string>& url);
    // Reopens the stored workspace at start-up; true when it was loaded. When it was not, why is kept
    // for the user (workspaceReopenFailure).
    virtual bool reopenWorkspace(const std::optional<std::string>& path);
    // Why the stored workspace could not be reopened, once: the message is taken (nothing afterwards,
    // and nothing when it reopened).
    std::optional<std::string> takeWorkspaceReopenFailure() { return std::exchange(reopenFailure_, {}); }
    // Which of the workspace's lists could not be read when it was last read, and why, once: the message
    // is taken (nothing afterwards, and nothing when every list was read). workspaceListsUnread tells
    // that there is one.
    std::optional<std::string> takeUnreadListsMessage() { return std::exchange(unreadListsMessage_, {}); }
    // Creates a workspace in the folder and opens it; a failed creation is reported and not opened.
    bool createAndOpenWorkspace(const std::string& url);
    // Loads the workspace: remembers its folder, stores its path for the next start, reads its
    // database (recent files, settings) and its object, character and obstacle lists. Throws when the
    // folder cannot be remembered (nothing has changed then).
    void loadWorkspace(const std::string& url, const std::string& path);
    void loadChosenWorkspace(const std::string& url, const std::string& folder);
    // Empties the workspace's list of recent level files; true when the database's list was emptied
    // (the list shown is left as it is otherwise, and the database's failure has been reported).
    bool clearRecentDocuments(const std::string& folder);
    // Lets go of the open workspace's database as the editor quits: its log is folded into the file and
    // removed with its index, so that the file alone (a copy, a backup) holds every row. Anything that
    // still reaches the database afterwards opens and closes it on its own, leaving nothing beside it.
    void closeWorkspaceDatabase();

signals:
    void projectTabsChanged();
    void selectedProjectTabChanged();
    void scrollerViewSizeChanged();
    void isDarkChanged();
    void recentDocumentItemsListChanged();
    void imageListChanged();
    void audioListChanged();
    void sceneSizesListChanged();
    void scaledValueChanged();
    void isInspectorPresentedChanged();
    void isGroundInspectorPresentedChanged();
    void nodeListItemSelectedChanged();
    void refreshWidthChanged();
    void tabSelectedChanged();
    void objectToCopyChanged();
    void objectToPasteLocationChanged();
    void groundOrderItemsChanged();
    void selectedInspectorTabButtonChanged();
    void floatingWindowControllerChanged();
    void popoutMenuDisplayedChanged();
    void menuHiddenByButtonChanged();
    // After any of the above.
    void changed();
    // A workspace was read and some of its lists could not be (takeUnreadListsMessage).
    void workspaceListsUnread();

private:
    std::optional<std::string> reopenFailure_;
    std::optional<std::string> unreadListsMessage_;
    template <class T, class Signal> void publish(T& field, T value, Signal signal);
    // Moves the shown tab's level of that id by `step` places (-1 up, 1 down) when there is room.
    void moveLevel(const UUID& id, int step);
    // Appends a new level with the workspace's defaults to the shown tab and refreshes its level list.
    void appendNewLevel();
    // The common steps of the two workspace loads; `storedPath` goes to the user defaults, `database`
    // is the folder of "editor.xspace", and the lists are read from `listsFolder`.
    void loadWorkspaceFolder(const std::string& url, const std::string& storedPath,
                             const std::string& database);
    // loadLevelPlist, with the reason when the tab ends without a level; `declined` (when given) is set
    // when that is because the user declined the access the file needed.
    bool loadLevelFile(const std::string& url, std::string& reason, bool* declined = nullptr);
    // Records the file among the open workspace's recent level files, inside access to the workspace.
    void recordRecentDocument(const std::string& path);
    // The open tab whose file is the one at the path, if any.
    projectTabPtr tabOfFile(const std::string& path) const;

    std::vector<projectTabPtr> projectTabs_;
    projectTabPtr selectedProjectTab_;
    CGSize scrollerViewSize_;
    bool isDark_ = false;
    std::vector<recentDocumentItem> recentDocumentItemsList_;
    std::vector<fileItem> imageList_;
    std::vector<fileItem> audioList_;
    std::vector<sceneSizes> sceneSizesList_;
    std::string scaledValue_ = "1.00";
    bool isInspectorPresented_ = false;
    bool isGroundInspectorPresented_ = false;
    std::string nodeListItemSelected_;
    bool refreshWidth_ = false;
    UUID tabSelected_;
    std::shared_ptr<elementNode> objectToCopy_;
    std::optional<CGPoint> objectToPasteLocation_;
    std::vector<groundOrderItem> groundOrderItems_;
    int64_t selectedInspectorTabButton_ = -1;
    QPointer<QObject> floatingWindowController_;
    bool popoutMenuDisplayed_ = false;
    bool menuHiddenByButton_ = false;
    // The open workspace's database, held open while the workspace is.
    std::unique_ptr<DatabaseHold> workspaceDatabase_;
};

// The editor's one shared state, created on first use and kept for the whole run.
SceneSettings& sceneSettings();

// Lays a workspace out in the folder: its database, "Levels", "Assets" with the three lists (copied
// from the templates only when "Assets" is made), "Sounds", "Images" with "Extras" (the placeholder
// image copied when "Extras" is made) and one folder per element kind. Copies are made writable.
// Throws WorkspaceError naming what failed; what was made before stays.
void createWorkspaceLayout(const std::string& folder, const std::string& objectListTemplate,
                           const std::string& characterListTemplate, const std::string& obstacleListTemplate,
                           const std::string& placeholderTemplate);

// Creates a workspace in the folder from the application's templates, inside the permission manager's
// access to the folder. False, with the reason printed, when a template is missing ("Error: Source
// File not found.", nothing created), access is refused, or the layout fails.
bool createWorkspace(const std::string& folder);

// The application resource "name.ext" among the workspace templates, or nothing.
std::optional<std::string> workspaceTemplate(const std::string& name, const std::string& ext);
// Where the templates are looked up: a folder, or the empty text for the application's bundled
// templates (the default).
std::string workspaceTemplateRoot();
void setWorkspaceTemplateRoot(std::string folder);

class WorkspaceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace stagewright
