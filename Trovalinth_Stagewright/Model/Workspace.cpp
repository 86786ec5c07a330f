// Creating, opening and loading workspaces.

#include "Trovalinth/Loaders/configloader.h"
#include "Trovalinth_Stagewright/Model/BundledContent.h"
#include "Trovalinth_Stagewright/Model/ConfigListWriter.h"
#include "Trovalinth_Stagewright/Model/DBHelper.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/SecureAccessBookmark.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "platform/foundation/output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace stagewright {

namespace {

// Empty: the application's bundled templates.
std::string& templateRoot() {
    static std::string root;
    return root;
}

// A folder's path ending with "/".
std::string folderPath(const std::string& url) {
    std::string path = locationPath(url);
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

bool itemExists(const std::string& path) {
    return QFileInfo::exists(QString::fromStdString(path));
}

// Makes one folder; its parent must exist unless `withParents`.
void makeFolder(const std::string& path, bool withParents) {
    QDir dir;
    const QString target = QString::fromStdString(path);
    const bool made = withParents ? dir.mkpath(target) : dir.mkdir(target);
    if (!made || !QFileInfo(target).isDir())
        throw WorkspaceError("The folder \"" + path + "\" could not be created.");
}

// Copies a template (possibly a read-only application resource); the copy is writable.
void copyTemplate(const std::string& from, const std::string& to) {
    std::string error;
    switch (copyBundledFile(from, to, &error)) {
    case CopyOutcome::copied:
        return;
    case CopyOutcome::kept:
        throw WorkspaceError("\"" + to +
                             "\" could not be copied because an item with the same name already exists.");
    case CopyOutcome::failed:
        throw WorkspaceError("\"" + from + "\" could not be copied to \"" + to + "\": " + error);
    }
}

// The workspace database: opened, used by `body`, closed.
template <class Body> void withDatabase(const std::string& folder, Body&& body) {
    DBHelper db;
    db.dbConnection = db.openDatabase(true, folder, "editor.xspace");
    body(db);
    closeDatabase(db);
}

// What the object library shows of a definition (and what a click on it needs), without the rest of
// it: the library's copy of a list of tens of thousands of definitions holds no devices, physics or
// animations.
GenericObject librarySummary(const auto& element) {
    GenericObject summary;
    summary.id = element.id;
    summary.elementName = element.elementName;
    summary.objectClassType = element.objectClassType;
    summary.image = element.image;
    summary.sceneObjectType = element.sceneObjectType;
    summary.useGravity = element.useGravity;
    summary.isDynamic = element.isDynamic;
    return summary;
}

} // namespace

std::string workspaceTemplateRoot() {
    return templateRoot();
}

void setWorkspaceTemplateRoot(std::string folder) {
    templateRoot() = std::move(folder);
}

std::optional<std::string> workspaceTemplate(const std::string& name, const std::string& ext) {
    if (templateRoot().empty()) return resourceURL(name, ext);
    std::string path = templateRoot();
    if (path.back() != '/') path += '/';
    path += name + "." + ext;
    if (!QFileInfo(QString::fromStdString(path)).isFile()) return std::nullopt;
    return path;
}

void createWorkspaceLayout(const std::string& folder, const std::string& objectListTemplate,
                           const std::string& characterListTemplate, const std::string& obstacleListTemplate,
                           const std::string& placeholderTemplate) {
    const std::string root = folderPath(folder);
    withDatabase(root, [](DBHelper& db) { db.createTables(); });

    if (!itemExists(root + "Levels")) makeFolder(root + "Levels", false);
    const std::string assets = root + "Assets/";
    if (!itemExists(assets)) {
        makeFolder(assets, false);
        copyTemplate(objectListTemplate, assets + "ObjectList.plist");
        copyTemplate(characterListTemplate, assets + "CharacterList.plist");
        copyTemplate(obstacleListTemplate, assets + "ObstacleList.plist");
    }
    if (!itemExists(assets + "Sounds")) makeFolder(assets + "Sounds", false);
    const std::string images = assets + "Images/";
    if (!itemExists(images)) makeFolder(images, false);
    if (!itemExists(images + "Extras")) {
        makeFolder(images + "Extras", false);
        copyTemplate(placeholderTemplate, images + "Extras/placeholder.png");
    }
    for (const auto kind : allCases<trovalinth::sceneObjectType>()) {
        if (kind == trovalinth::sceneObjectType::none) continue;
        makeFolder(images + std::string(pluralName(kind)), true);
    }
}

bool createWorkspace(const std::string& folder) {
    const auto objectList = workspaceTemplate("ObjectList", "plist");
    const auto placeholder = workspaceTemplate("placeholder", "png");
    const auto characterList = workspaceTemplate("CharacterList", "plist");
    const auto obstacleList = workspaceTemplate("ObstacleList", "plist");
    if (!objectList || !placeholder || !characterList || !obstacleList) {
        platform::printLine("Error: Source File not found.");
        return false;
    }
    bool created = false;
    try {
        permissionManager().accessAndIfNeededAskUserForSecurityScope(folder, true, [&] {
            createWorkspaceLayout(folder, *objectList, *characterList, *obstacleList, *placeholder);
            created = true;
        });
    } catch (const std::exception& error) {
        platform::printLine(std::string("error: ") + error.what());
        return false;
    }
    // A layout that failed under a grant has been reported by the permission manager.
    return created;
}

void SceneSettings::closeWorkspaceDatabase() {
    workspaceDatabase_.reset();
}

bool SceneSettings::createAndOpenWorkspace(const std::string& url) {
    if (!createWorkspace(url)) return false;
    return openWorkspace(url);
}

void SceneSettings::loadWorkspaceFolder(const std::string& url, const std::string& storedPath,
                                        const std::string& database) {
    const std::string path = folderPath(url);
    // Remembering the folder is the one step that can fail; nothing has changed before it.
    bookmarksManager().saveBookmark(path, path);
    workingSpacePath = path;
    UserDefaults::standard().setString("workingSpacePath", storedPath);

    withDatabase(folderPath(database), [this](DBHelper& db) {
        db.createTables();
        setRecentDocumentItemsList({});
        setRecentDocumentItemsList(db.readRecentDocuments());
        currentAppConfig = db.readSettings();
    });
    workspaceDatabase_ = std::make_unique<DatabaseHold>(folderPath(database));

    const std::string assets = workingSpacePath + "Assets/";
    // The lists are moved out of what was read: a workspace of tens of thousands of definitions is not
    // copied more often than it must be. A list that could not be read is held empty, is named to the
    // user, and is never written over (the list writers refuse it).
    forgetWorkspaceLists();
    std::vector<std::string> unread;
    const auto read = [&](configType type) {
        std::string failure;
        Configuration list = readWorkspaceList(assets + workspaceListFileName(type), type, failure);
        if (!failure.empty())
            unread.push_back("\u201C" + workspaceListFileName(type) + "\u201D could not be read: " + failure);
        return list;
    };
    Configuration objects = read(configType::objects);
    auto* objectList = std::get_if<std::vector<GenericObject>>(&objects);
    workspaceObjects = objectList ? std::move(*objectList) : std::vector<GenericObject>{};
    Configuration characters = read(configType::characters);
    auto* characterConfig = std::get_if<CharacterConfig>(&characters);
    workspaceCharacters = characterConfig && characterConfig->characters
                              ? std::move(*characterConfig->characters)
                              : std::vector<Character>{};
    Configuration obstacles = read(configType::obstacles);
    auto* obstacleConfig = std::get_if<ObstacleConfig>(&obstacles);
    workspaceObstacles = obstacleConfig && obstacleConfig->obstacles ? std::move(*obstacleConfig->obstacles)
                                                                     : std::vector<Obstacle>{};
    unreadListsMessage_.reset();
    if (!unread.empty()) {
        std::string message;
        for (const std::string& line : unread)
            message += line + "\n";
        message +=
            unread.size() == 1
                ? "Its definitions are not shown, and the editor does not write over the file. Mend it "
                  "(or put back a copy) and open the workspace again."
                : "Their definitions are not shown, and the editor does not write over these files. "
                  "Mend them (or put back copies) and open the workspace again.";
        unreadListsMessage_ = std::move(message);
    }

    workspaceLibraryObjects.clear();
    workspaceLibraryObjects.reserve(workspaceObjects.size() + workspaceObstacles.size() +
                                    workspaceCharacters.size());
    for (const GenericObject& object : workspaceObjects) {
        workspaceLibraryObjects.push_back(librarySummary(object));
        // The object list's own entries name their pictures' type (the other lists' are always png).
        workspaceLibraryObjects.back().imageType = object.imageType;
    }
    for (const Obstacle& obstacle : workspaceObstacles)
        workspaceLibraryObjects.push_back(librarySummary(obstacle));
    for (const Character& character : workspaceCharacters)
        workspaceLibraryObjects.push_back(librarySummary(character));
    // The lists are globals that publish nothing of their own: what shows them (the object library)
    // hears of the new workspace through the model's change, whether or not anything else changed.
    emit changed();
    if (unreadListsMessage_) emit workspaceListsUnread();
}

void SceneSettings::loadWorkspace(const std::string& url, const std::string& path) {
    loadWorkspaceFolder(url, path, url);
}

void SceneSettings::loadChosenWorkspace(const std::string& url, const std::string& folder) {
    loadWorkspaceFolder(url, folderPath(url), folder);
}

bool SceneSettings::openWorkspace(const std::optional<std::string>& url) {
    if (!url) return false;
    bool loaded = false;
    try {
        permissionManager().accessAndIfNeededAskUserForSecurityScope(*url, true, [&] {
            loadChosenWorkspace(*url, *url);
            loaded = true;
        });
    } catch (const std::exception& error) {
        platform::printLine(std::string("Error opening workspace: ") + error.what());
        return false;
    }
    // A load that failed under a grant has been reported by the permission manager.
    if (!loaded) return false;
    platform::printLine("Selected workspace: " + workingSpacePath + "\n  initial path: " + *url +
                        "\n  urlPath: " + locationPath(*url));
    return true;
}

bool SceneSettings::reopenWorkspace(const std::optional<std::string>& path) {
    if (!path) return false;
    std::string withSlash = *path;
    if (withSlash.empty() || withSlash.back() != '/') withSlash += '/';
    reopenFailure_.reset();
    const auto failed = [&](const std::string& reason) {
        reopenFailure_ = "The workspace \"" + locationPath(withSlash) + "\" could not be reopened. " +
                         reason + " Choose it again with Open Workspace in the File menu.";
        platform::printLine("Error reopening workspace: " + reason);
        return false;
    };
    std::string plain = locationPath(withSlash);
    while (plain.size() > 1 && plain.back() == '/')
        plain.pop_back();
    std::error_code ec;
    if (!std::filesystem::exists(plain, ec))
        return failed("The folder does not exist (it may have been moved, renamed or deleted, or its disk is "
                      "not connected).");
    if (!std::filesystem::is_directory(plain, ec)) return failed("It is not a folder.");
    try {
        loadWorkspace(withSlash, withSlash);
    } catch (const std::exception& error) {
        return failed(error.what());
    }
    platform::printLine("Selected workspace: " + workingSpacePath + "\n  initial path: " + *path +
                        "\n  urlPath: " + locationPath(withSlash));
    return true;
}

bool SceneSettings::clearRecentDocuments(const std::string& folder) {
    bool cleared = false;
    withDatabase(folderPath(folder), [&cleared](DBHelper& db) {
        cleared = db.dbConnection && db.executeStatement("DELETE FROM Documents;");
    });
    // The list shown stays what the database holds: entries that are still there would come back.
    if (cleared) setRecentDocumentItemsList({});
    return cleared;
}

} // namespace stagewright
