#include "Trovalinth_Stagewright/Model/LevelFile.h"

#include "Trovalinth/Globals/libraryversion.h"
#include "Trovalinth/Loaders/configloader.h"
#include "Trovalinth/Structs/enumcoding.h"
#include "Trovalinth/Structs/recordcoding.h"
#include "Trovalinth_Stagewright/Model/DBHelper.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/OpenNotices.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Model/SceneLink.h"
#include "Trovalinth_Stagewright/Model/SecureAccessBookmark.h"
#include "Trovalinth_Stagewright/Model/UpdateGuard.h"
#include "platform/foundation/files.h"
#include "platform/foundation/memory.h"
#include "platform/foundation/output.h"
#include "platform/plist/coding.h"

#include <QCryptographicHash>

#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

namespace stagewright {

namespace {

void renewSoundIds(std::optional<std::vector<GameSound>>& sounds) {
    if (!sounds) return;
    for (GameSound& sound : *sounds)
        sound.id = UUID();
}

template <class Definition> void completeDefinition(std::optional<Definition>& definition) {
    if (!definition) return;
    if (!definition->id) definition->id = UUID();
    if (!definition->animation) return;
    AnimationProperty& animation = *definition->animation;
    if (!animation.id) animation.id = UUID();
    if (!animation.cycleEndProperties) return;
    for (CycleEndProperties& entry : *animation.cycleEndProperties)
        if (!entry.id) entry.id = UUID();
}

// Items of a file that share an id (an older file, a hand edit) are each kept as their own, and the
// ids stay as written; every shared id is reported once, in the order the file first gives it. The ids
// are sorted with where each stands, which finds the shared ones without a tree node per item.
void reportSharedIds(const std::vector<Level>& levels) {
    std::vector<std::pair<UUID, size_t>> ids;
    auto note = [&](const std::optional<UUID>& id) {
        if (id) ids.emplace_back(*id, ids.size());
    };
    for (const Level& level : levels) {
        if (level.background && level.background->backgrounds)
            for (const BackgroundImage& image : *level.background->backgrounds)
                note(image.id);
        if (level.ground)
            for (const GroundSection& section : *level.ground)
                note(section.id);
        if (level.obstacles)
            for (const ObstacleLevelItem& item : *level.obstacles)
                if (item.properties) note(item.properties->id);
        if (level.characters)
            for (const CharacterLevelItem& item : *level.characters)
                if (item.properties) note(item.properties->id);
    }
    std::sort(ids.begin(), ids.end());
    // Each shared id: where it first stands, the id, how many items have it.
    std::vector<std::tuple<size_t, UUID, size_t>> shared;
    for (size_t i = 0, next = 0; i < ids.size(); i = next) {
        for (next = i + 1; next < ids.size() && ids[next].first == ids[i].first;)
            ++next;
        if (next - i > 1) shared.emplace_back(ids[i].second, ids[i].first, next - i);
    }
    std::sort(shared.begin(), shared.end());
    for (const auto& [first, id, count] : shared)
        platform::printLine(std::to_string(count) + " items of the level file share the id " +
                            id.uuidString() + "; each is kept as its own.");
}

} // namespace

void normalizeLevels(std::vector<Level>& levels) {
    reportSharedIds(levels);
    for (Level& level : levels) {
        level.id = UUID();
        if (level.background) renewSoundIds(level.background->soundEffects);
        if (level.checkpoints) renewSoundIds(level.checkpoints->soundEffects);
        if (level.coins) renewSoundIds(level.coins->soundEffects);
        if (level.artifacts) renewSoundIds(level.artifacts->soundEffects);
        if (level.shields) renewSoundIds(level.shields->soundEffects);
        if (level.levelEnd) renewSoundIds(level.levelEnd->soundEffects);
        if (level.ground)
            for (GroundSection& section : *level.ground)
                if (!section.zPosition) section.zPosition = 50.0;
        if (level.obstacles)
            for (ObstacleLevelItem& item : *level.obstacles)
                completeDefinition(item.properties);
        if (level.characters)
            for (CharacterLevelItem& item : *level.characters)
                completeDefinition(item.properties);
    }
}

namespace {

// A level file written straight from the tab's levels, without copying them: the levels as they are
// but for their ground sections' device positions (the editor lays the ground out itself).
struct LevelFileContent {
    const std::vector<Level>& levels;
};
struct FiledLevel {
    const Level& level;
};
struct FiledSection {
    const GroundSection& section;
};

// Writes the record as its coding does, except that `replaced` writes each present field of type
// Field (given the field's value).
template <class Field, class R, class Replace>
void writeReplacing(platform::plist::XMLWriter& w, const R& record, Replace&& replaced) {
    w.beginDictionary();
    platform::plist::forEachField(record, [&](const char* key, const auto& field) {
        using T = std::remove_cvref_t<decltype(field)>;
        if constexpr (platform::plist::isOptional<T>) {
            if (!field) return;
            w.key(key);
            if constexpr (std::is_same_v<T, Field>)
                replaced(*field);
            else
                platform::plist::writeValue(w, *field);
        } else {
            w.key(key);
            platform::plist::writeValue(w, field);
        }
    });
    w.endDictionary();
}

} // namespace

} // namespace stagewright

namespace platform::plist {

// Each written through the next: a section, a level, the file.
template <> struct Coding<stagewright::FiledSection> {
    static void write(XMLWriter& w, const stagewright::FiledSection& filed) {
        stagewright::writeReplacing<std::optional<std::vector<stagewright::DeviceProperties>>>(
            w, filed.section, [&](const std::vector<stagewright::DeviceProperties>& devices) {
                w.beginArray();
                for (stagewright::DeviceProperties device : devices) {
                    device.position.reset();
                    writeValue(w, device);
                }
                w.endArray();
            });
    }
};

template <> struct Coding<stagewright::FiledLevel> {
    static void write(XMLWriter& w, const stagewright::FiledLevel& filed) {
        stagewright::writeReplacing<std::optional<std::vector<stagewright::GroundSection>>>(
            w, filed.level, [&](const std::vector<stagewright::GroundSection>& ground) {
                w.beginArray();
                for (const stagewright::GroundSection& section : ground)
                    writeValue(w, stagewright::FiledSection{section});
                w.endArray();
            });
    }
};

template <> struct Coding<stagewright::LevelFileContent> {
    static void write(XMLWriter& w, const stagewright::LevelFileContent& file) {
        stagewright::SceneConfig config;
        stagewright::Schema schema;
        schema.apiVersion = stagewright::LibraryVersion::currentVersion();
        schema.schemaVersion = stagewright::LibraryVersion::currentVersion();
        config.schema = schema;
        config.levels.emplace(); // where the levels go
        stagewright::writeReplacing<std::optional<std::vector<stagewright::Level>>>(
            w, config, [&](const auto&) {
                w.beginArray();
                for (const stagewright::Level& level : file.levels)
                    writeValue(w, stagewright::FiledLevel{level});
                w.endArray();
            });
    }
};

} // namespace platform::plist

namespace stagewright {

namespace {

// The stamp of bytes taken in pieces. SHA-256 through the system's crypto library, which uses the
// processor's SHA instructions where it has them (a level file is hashed whole on every open, save and
// check). Should the library not start, the same digest from Qt: an empty one would make every file of
// one size look unchanged. Should it fail midway, a digest no file has, so the file counts as changed.
class Stamper {
public:
    Stamper() : context_(EVP_MD_CTX_new()) {
        if (context_ && EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) == 1) way_ = Way::library;
    }
    ~Stamper() { EVP_MD_CTX_free(context_); }
    Stamper(const Stamper&) = delete;
    Stamper& operator=(const Stamper&) = delete;

    void add(std::string_view bytes) {
        size_ += bytes.size();
        if (way_ == Way::library && EVP_DigestUpdate(context_, bytes.data(), bytes.size()) != 1)
            way_ = Way::lost;
        if (way_ == Way::qt) qt_.addData(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }
    FileStamp stamp() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (way_ == Way::library && EVP_DigestFinal_ex(context_, digest, &length) == 1)
            return {size_, std::string(reinterpret_cast<const char*>(digest), length)};
        if (way_ == Way::qt) return {size_, qt_.result().toStdString()};
        return {size_, "?"};
    }

private:
    enum class Way { library, qt, lost };
    EVP_MD_CTX* context_;
    Way way_ = Way::qt;
    QCryptographicHash qt_{QCryptographicHash::Sha256};
    size_t size_ = 0;
};

} // namespace

SaveResult writeLevelFile(const std::vector<Level>& levels, const std::string& path,
                          const std::optional<FileStamp>& unchangedFrom) {
    // A read-only file is refused by atomicWrite before anything is written ("The file is read-only.").
    // The file is written as it is made, piece by piece: a large level's text is never held whole.
    Stamper stamper;
    bool stored = true;
    std::string unwritable;
    std::error_code error;
    std::string keptCopy;
    // Whether the file is still the one the tab read is asked once the save holds it.
    platform::files::HeldFileCheck unchanged;
    if (unchangedFrom)
        unchanged = [&unchangedFrom](const std::string& held) -> std::error_code {
            return changeSince(held, *unchangedFrom);
        };
    const bool written = platform::files::atomicWrite(
        path,
        [&](const platform::files::PieceWriter& write) {
            const auto done =
                platform::plist::writeXML(LevelFileContent{levels}, [&](std::string_view piece) {
                    stamper.add(piece);
                    return stored = write(piece);
                });
            if (!done && stored) unwritable = done.error();
            return done.ok();
        },
        &error, &keptCopy, unchanged);
    if (!unwritable.empty()) {
        platform::printLine(unwritable);
        return {false, {"The level file \"" + path + "\" could not be written: " + unwritable}};
    }
    if (!written && error == platform::files::FileError::changed) {
        SaveResult refused{false, {"The level file \"" + path + "\" was changed by another program."}};
        refused.changedOnDisk = true;
        return refused;
    }
    if (!written) {
        const std::string reason = platform::files::failureText(error, keptCopy, path);
        platform::printLine(reason);
        return {false, {"The level file \"" + path + "\" could not be written: " + reason}};
    }
    // What writes cut short left beside the file goes at its first save in a run.
    platform::files::takeAwayAbandonedWritesOnce(path);
    SaveResult result{true, {}};
    result.written = stamper.stamp();
    return result;
}

FileStamp stampOf(std::string_view bytes) {
    Stamper stamper;
    stamper.add(bytes);
    return stamper.stamp();
}

std::error_code changeSince(const std::string& path, const FileStamp& stamp) {
    std::error_code error;
    const auto bytes = platform::files::readFile(path, error);
    if (!bytes) return error == std::errc::no_such_file_or_directory ? std::error_code() : error;
    if (stampOf(*bytes) != stamp) return platform::files::FileError::changed;
    return {};
}

std::error_code sizeChangeSince(const std::string& path, const FileStamp& stamp) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? std::error_code() : std::error_code(errno, std::generic_category());
    if (S_ISDIR(info.st_mode)) return {EISDIR, std::generic_category()};
    if (!S_ISREG(info.st_mode)) return platform::files::FileError::notRegular;
    if (uintmax_t(info.st_size) != stamp.size) return platform::files::FileError::changed;
    return {};
}

bool changedSince(const std::string& path, const FileStamp& stamp) {
    // The size tells most changes without a read; the same size is left to the bytes (a modification
    // time is too coarse to tell two quick writes apart).
    return sizeChangeSince(path, stamp) || changeSince(path, stamp);
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec) && !ec) return true;
    return comparisonForm(a) == comparisonForm(b);
}

SaveResult saveLevelPlist(const projectTab* tab, const std::optional<std::string>& url,
                          const std::optional<FileStamp>& unchangedFrom) {
    if (!url) return {false, {"File name not specified."}};
    static const std::vector<Level> none;
    return writeLevelFile(tab ? tab->levelConfig() : none, locationPath(*url), unchangedFrom);
}

namespace {

// The level file at the path, or nothing with the reason; `stamp` gets the stamp of what was read. The
// file is read a piece at a time, each piece stamped as it comes.
std::optional<SceneConfig> decodeLevelFile(const std::string& path, std::string& reason,
                                           std::optional<FileStamp>& stamp) {
    const std::string unreadable = "\"" + path + "\" could not be read";
    // A device, a pipe or a socket is not read: reading a pipe would wait for a writer for ever.
    std::error_code openError;
    const int fd = platform::files::openForReadingWhole(path, openError);
    if (fd < 0) {
        if (openError == std::errc::no_such_file_or_directory)
            reason = "no such file \"" + path + "\"";
        else if (openError == std::errc::is_a_directory)
            reason = "\"" + path + "\" is a folder, not a file";
        else if (openError == platform::files::FileError::notRegular)
            reason = "\"" + path + "\" is not a regular file (a device, a pipe or a socket)";
        else if (openError == platform::files::FileError::saving)
            reason = unreadable + ": " + platform::files::failureText(openError);
        else
            reason = unreadable;
        return std::nullopt;
    }
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    const bool sized = ::fstat(fd, &info) == 0;
    Stamper stamper;
    std::string buffer;
    bool failed = false;
    // The next piece of at most `most` bytes: empty at the end of the file, nothing when a read failed.
    const auto nextPiece = [&](size_t most) -> std::optional<std::string_view> {
        buffer.resize(most);
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), most);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                failed = true;
                return std::nullopt;
            }
            const std::string_view piece(buffer.data(), static_cast<size_t>(n));
            stamper.add(piece);
            return piece;
        }
    };
    auto decoded = decodeRecord<SceneConfig>(nextPiece, sized ? static_cast<size_t>(info.st_size) : 0);
    // A list that ended or failed before the file did is stamped whole all the same.
    while (!failed) {
        const auto piece = nextPiece(size_t(1) << 16);
        if (!piece || piece->empty()) break;
    }
    if (failed) {
        reason = unreadable;
        return std::nullopt;
    }
    stamp = stamper.stamp();
    if (!decoded) {
        reason = decoded.error();
        return std::nullopt;
    }
    return std::move(*decoded);
}

// readLevelPlist, with the levels read given the open's pass (normalizeLevels) before the tab takes them
// when `normalized`: the tab takes the file's levels as they are, without a copy.
bool readLevelInto(const std::string& url, projectTab* tab, std::string* reason, bool normalized) {
    const std::string path = locationPath(url);
    std::string why;
    std::optional<FileStamp> stamp;
    std::optional<SceneConfig> config = decodeLevelFile(path, why, stamp);
    if (!config) platform::printLine("Configuration error (" + fileURLText(path) + "): " + why);
    if (reason) *reason = why;
    if (tab) {
        std::vector<Level> levels =
            config && config->levels ? std::move(*config->levels) : std::vector<Level>{};
        if (normalized) normalizeLevels(levels);
        tab->setLevelConfig(std::move(levels));
        const Schema schema = config && config->schema ? *config->schema : Schema();
        tab->setApiVersion(schema.apiVersion.value_or(LibraryVersion::currentVersion()));
        tab->setSchemaVersion(schema.schemaVersion.value_or(LibraryVersion::currentVersion()));
        tab->setDiskStamp(stamp);
    }
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    permissionManager().secureBookmarksManager().saveBookmark(folder, folder);
    return config.has_value();
}

} // namespace

bool readLevelPlist(const std::string& url, projectTab* tab, std::string* reason) {
    return readLevelInto(url, tab, reason, false);
}

// --- opening a level file into a tab

void SceneSettings::addToRecentDocuments(const std::string& workspace, const std::string& folder,
                                         const std::string& file) {
    std::string folderText = locationPath(folder);
    if (folderText.empty() || folderText.back() != '/') folderText += '/';
    const std::string path = locationPath(file);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    DBHelper db;
    db.dbConnection = db.openDatabase(true, locationPath(workspace), "editor.xspace");
    db.addRecentDocument(folderText, name);
    setRecentDocumentItemsList({});
    setRecentDocumentItemsList(db.readRecentDocuments());
    closeDatabase(db);
}

bool SceneSettings::loadLevelFile(const std::string& url, std::string& reason, bool* declined) {
    const std::string path = locationPath(url);
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);

    const projectTabPtr tab = selectedProjectTab_;
    if (tab) {
        tab->setName(tabNameOfFile(path));
        tab->setLevelConfig({});
    }

    bool decoded = false;
    try {
        permissionManager().accessAndIfNeededAskUserForSecurityScope(
            folder, true, [&] { decoded = readLevelInto(path, tab.get(), &reason, true); });
    } catch (const OpenPanelFailure& failure) {
        platform::printLine(std::string("Error loading level plist: ") + failure.what());
        if (declined) *declined = failure.declined();
        reason = failure.what();
    } catch (const std::exception& error) {
        platform::printLine(std::string("Error loading level plist: ") + error.what());
        if (!decoded && reason.empty()) reason = error.what();
    }
    if (!tab) {
        reason = "No level file is open.";
        return false;
    }

    if (tab->levelConfig().empty()) {
        if (reason.empty()) reason = decoded ? "The file holds no level." : "The file could not be read.";
        return false;
    }
    tab->setLevelSelected(tab->levelConfig().front().id.value_or(UUID()));
    return true;
}

bool SceneSettings::loadLevelPlist(const std::string& url) {
    std::string reason;
    return loadLevelFile(url, reason);
}

void SceneSettings::recordRecentDocument(const std::string& path) {
    if (workingSpacePath.empty()) return;
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    try {
        permissionManager().accessAndIfNeededAskUserForSecurityScope(
            workingSpacePath, true, [&] { addToRecentDocuments(workingSpacePath, folder, path); });
    } catch (const std::exception&) {
        // Not being able to record the file does not stop the open.
    }
}

projectTabPtr SceneSettings::tabOfFile(const std::string& path) const {
    for (const projectTabPtr& tab : projectTabs_)
        if (tab->filePath() && sameFile(locationPath(*tab->filePath()), path)) return tab;
    return nullptr;
}

OpenLevelResult SceneSettings::openLevel(const std::string& url) {
    const std::string path = locationPath(url);
    // Opening is no edit, and the views catch up once with the open tab: edits made before it commit
    // first, and the steps below (the new tab, its blank level, the file's level, the replaced tab)
    // run no update pass of their own in between.
    const UpdateGuard guard;
    // One file, one tab: a second tab on the file would overwrite the first one's edits when saved.
    if (const projectTabPtr open = tabOfFile(path)) {
        platform::printLine("Success: " + fileURLText(path));
        recordRecentDocument(path);
        selectTab(open);
        return {true, {}, {}};
    }
    // A lone untitled tab is replaced by the file, unless it holds changes.
    const projectTabPtr lone =
        projectTabs_.size() == 1 && projectTabs_.front()->name().starts_with("Untitled ")
            ? projectTabs_.front()
            : nullptr;
    // What the new tab's scene shows differently from the file is told to whoever opens it.
    const OpenNotices notices;
    // What a closed level let go of is used again for this one; what is left is given back after.
    platform::keepFreeMemory();
    struct ReleaseAfter {
        ~ReleaseAfter() { platform::releaseFreeMemorySoon(); }
    } releaseAfter;
    newLevel();
    const projectTabPtr tab = selectedProjectTab_;
    std::string reason;
    bool declined = false;
    const bool loaded = loadLevelFile(path, reason, &declined);
    platform::printLine((loaded ? "Success: " : "Failed to open: ") + fileURLText(path));

    if (!loaded) {
        // A tab that did not load is not left pointing at the file (a save would overwrite it).
        if (tab) closeProjectTab(tab->id());
        std::string message = "The level file \"" + path + "\" could not be opened: " + reason;
        // Saves that were cut short while they wrote the file over left their complete content beside
        // it: each is named, newest first.
        const std::vector<platform::files::KeptCopy> copies = platform::files::keptCopies(path);
        if (!copies.empty())
            message += (message.ends_with('.') ? " " : ". ") +
                       platform::files::keptCopiesText(copies, "\"", "\"") +
                       (copies.size() == 1 ? "; open that file and save it over this one."
                                           : ". Open the one to keep and save it over this one.");
        return {false, std::move(message), {}, declined};
    }

    recordRecentDocument(path);

    if (tab && tab->currentScene()) {
        // The new tab's scene shows its blank level: empty its layers (nothing to write back) and build
        // the file's first level in them.
        sceneEditor& scene = *tab->currentScene();
        scenelink::emptyLayers(scene);
        scenelink::loadLevel(scene, tab->levelConfig().front().id);
        const scenelink::SceneSetup setup = scenelink::setup(scene);
        tab->setSelectedSceneSize(setup.size);
        tab->setSelectedScaleMode(setup.scaleMode);
        tab->setSelectedSceneOrientation(setup.orientation);
        tab->setSelectedAnchorPoint(setup.anchorPoint);
        scenelink::apply(scene, setup);
        scenelink::positionNavigationNodes(scene);
    }
    setTabSelected(tab ? tab->id() : UUID());
    if (tab) {
        tab->setIsProjectDirty(false);
        tab->refreshLevelList();
        tab->setFilePath(path);
    }
    if (lone && !lone->isProjectDirty()) closeProjectTab(lone->id());
    if (tab) selectTab(tab);
    return {true, {}, notices.notices()};
}

} // namespace stagewright
