#include "Trovalinth_Stagewright/Model/ConfigListWriter.h"

#include "Trovalinth/Structs/recordcoding.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "platform/foundation/files.h"
#include "platform/foundation/output.h"
#include "platform/plist/plist.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <utility>

namespace stagewright {

namespace {

// A file's content as the editor last saw it: whether it was there, its size and a hash of its bytes.
struct Fingerprint {
    bool present = false;
    size_t size = 0;
    size_t hash = 0;
    friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
};

Fingerprint fingerprintOf(std::string_view bytes) {
    return {true, bytes.size(), std::hash<std::string_view>{}(bytes)};
}

Fingerprint fingerprintOf(const std::optional<std::string>& bytes) {
    return bytes ? fingerprintOf(std::string_view(*bytes)) : Fingerprint{};
}

// What the workspace read of one list file.
struct ListRecord {
    std::string path;
    // Why it could not be read; nothing when it was read.
    std::optional<std::string> unread;
    // What the file held when it was read or last written by the editor.
    Fingerprint content;
    // The list in memory lacks what another program wrote to the file since it was read (a change of one
    // definition went into the file as it was then): the whole list in memory is no longer the file's.
    bool memoryBehind = false;
};

// The three lists: their types, file names, what one definition of each is called, and the key of the
// root dictionary that holds the list (none for the object list, whose root is the list itself).
struct ListKind {
    configType type;
    const char* name; // the file's, without its extension
    const char* definition;
    const char* key;
};
constexpr std::array<ListKind, 3> listKinds = {
    {{configType::characters, "CharacterList", "character", "characters"},
     {configType::obstacles, "ObstacleList", "obstacle", "obstacles"},
     {configType::objects, "ObjectList", "object", nullptr}}};

// Where the list of `type` is in listKinds; nothing for a type that has no list.
std::optional<size_t> slotOf(configType type) {
    for (size_t i = 0; i < listKinds.size(); ++i)
        if (listKinds[i].type == type) return i;
    return std::nullopt;
}

// The list kind of `type`; the object list for a type that has none.
const ListKind& listKind(configType type) {
    return listKinds[slotOf(type).value_or(2)];
}

std::array<std::optional<ListRecord>, 3>& records() {
    static std::array<std::optional<ListRecord>, 3> all;
    return all;
}

std::string normalPath(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().string();
}

// The record of the list of `type` when it is the one read from `path`.
ListRecord* recordFor(const std::string& path, configType type) {
    const auto slot = slotOf(type);
    if (!slot) return nullptr;
    std::optional<ListRecord>& record = records()[*slot];
    if (!record || record->path != normalPath(path)) return nullptr;
    return &*record;
}

// Why a decoded list file (`bytes`, decoded as `decoded`) holds no list the editor reads, as a sentence;
// nothing when it holds one. The list's key is optional: a root dictionary that holds nothing else (an
// empty one, or one with only its "schema") is an empty list, and `decoded` is given that empty list. A
// root that holds other keys and not the list's (the key spelt otherwise, or another list's content)
// holds none: taken as an empty list, it would be written over with nothing. (A root of the wrong kind
// does not decode at all.)
std::optional<std::string> missingList(Configuration& decoded, std::string_view bytes, configType type) {
    auto* characters = std::get_if<CharacterConfig>(&decoded);
    auto* obstacles = std::get_if<ObstacleConfig>(&decoded);
    if ((!characters || characters->characters) && (!obstacles || obstacles->obstacles)) return std::nullopt;
    // The decoded root keeps only the keys it knows: the file's own tells whether anything else is there.
    bool onlySchema = false;
    if (const auto document = platform::plist::Document::parse(bytes)) {
        std::vector<platform::plist::Entry> entries;
        document->root().entries(entries);
        onlySchema = std::all_of(entries.begin(), entries.end(),
                                 [](const platform::plist::Entry& entry) { return entry.keyIs("schema"); });
    }
    if (onlySchema) {
        if (characters) characters->characters.emplace();
        if (obstacles) obstacles->obstacles.emplace();
        return std::nullopt;
    }
    const ListKind& kind = listKind(type);
    return "Its root dictionary has no \u201C" + std::string(kind.key) + "\u201D key, so it holds no " +
           kind.definition + " list.";
}

// A reason as a sentence: a capital first letter and a full stop.
std::string sentence(std::string text) {
    if (text.empty()) return text;
    if (text.front() >= 'a' && text.front() <= 'z')
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    if (text.back() != '.') text += '.';
    return text;
}

// The whole file, or why it cannot be read (a sentence). A save of it that is going on is waited for,
// so that what is read is what a save wrote whole; `held` for the read of a save that holds the file
// itself, which nothing else may be writing then.
std::optional<std::string> readListFile(const std::string& path, std::string& failure, bool held = false) {
    if (!platform::files::exists(path)) {
        failure = "There is no such file.";
        return std::nullopt;
    }
    if (platform::files::isDirectory(path)) {
        failure = "It is a folder, not a file.";
        return std::nullopt;
    }
    // A device, a pipe or a socket is refused as it is opened (never waited on), and said so.
    std::error_code error;
    auto bytes = held ? platform::files::readFile(path, error) : platform::files::readWholeFile(path, error);
    if (!bytes)
        failure =
            error == platform::files::FileError::notRegular || error == platform::files::FileError::saving
                ? platform::files::failureText(error)
                : std::string("It could not be read.");
    return bytes;
}

std::string unreadRefusal(const std::string& reason) {
    return "It could not be read when the workspace was opened: " + reason +
           " The editor does not write over it; mend the file and open the workspace again.";
}

constexpr const char* changedRefusal =
    "Another program changed it since the workspace was opened. The editor does not write over that "
    "change; open the workspace again to read it.";

// Replaces the file's contents atomically; the reason when that failed. With `unchangedFrom`, only while
// the file still holds what that fingerprint was taken of, which is decided once the write holds the
// file (no other save can come between the decision and the write): a file changed meanwhile is left as
// it is, with changedRefusal's words, and `changed` says so.
std::optional<std::string> writeAtomically(const std::string& path, std::string_view bytes,
                                           const std::optional<Fingerprint>& unchangedFrom, bool& changed) {
    changed = false;
    if (path.empty() || path.front() != '/')
        return "The file \"" + path + "\" couldn't be saved: its folder is not an absolute path.";
    platform::files::HeldFileCheck unchanged;
    if (unchangedFrom)
        unchanged = [&unchangedFrom](const std::string& held) -> std::error_code {
            std::string ignored;
            if (fingerprintOf(readListFile(held, ignored, true)) != *unchangedFrom)
                return platform::files::FileError::changed;
            return {};
        };
    std::error_code error;
    std::string keptCopy;
    if (platform::files::atomicWrite(path, bytes, &error, &keptCopy, unchanged)) {
        // What writes cut short left beside the file goes at its first save in a run.
        platform::files::takeAwayAbandonedWritesOnce(path);
        return std::nullopt;
    }
    if (error == platform::files::FileError::changed) {
        changed = true;
        return std::string(changedRefusal);
    }
    return "The file \"" + path +
           "\" couldn't be saved: " + platform::files::failureText(error, keptCopy, path);
}

// Writes encoded bytes to the list file and remembers them as its content; the reason when that failed.
// A list file the workspace read is written only while it holds what `seen` was taken of (writeAtomically).
std::optional<std::string> writeEncoded(const std::string& path, configType type,
                                        platform::plist::Result<platform::plist::Bytes>& encoded,
                                        const Fingerprint& seen, bool& changed) {
    changed = false;
    // A list that cannot be encoded leaves the file on disk untouched.
    if (!encoded) return encoded.error();
    const std::string_view bytes = encoded->view();
    ListRecord* record = recordFor(path, type);
    if (auto reason = writeAtomically(path, bytes, record ? std::optional(seen) : std::nullopt, changed))
        return reason;
    if (record) record->content = fingerprintOf(bytes);
    return std::nullopt;
}

// The root a list file is written as, holding `list`.
template <class Definition> auto rootOf(const std::vector<Definition>& list) {
    if constexpr (std::is_same_v<Definition, Character>) {
        CharacterConfig root;
        root.characters = list;
        return root;
    } else if constexpr (std::is_same_v<Definition, Obstacle>) {
        ObstacleConfig root;
        root.obstacles = list;
        return root;
    } else {
        return std::cref(list);
    }
}

template <class Root> platform::plist::Result<platform::plist::Bytes> encodeRoot(const Root& root) {
    if constexpr (std::is_same_v<Root, std::reference_wrapper<const std::vector<GenericObject>>>)
        return trovalinth::encodeRecordXML(root.get());
    else
        return trovalinth::encodeRecordXML(root);
}

// The definitions a decoded list file holds (nothing for another kind of result, or a root without
// its list).
template <class Definition> std::vector<Definition>* definitionsIn(Configuration& decoded) {
    if constexpr (std::is_same_v<Definition, Character>) {
        auto* root = std::get_if<CharacterConfig>(&decoded);
        return root && root->characters ? &*root->characters : nullptr;
    } else if constexpr (std::is_same_v<Definition, Obstacle>) {
        auto* root = std::get_if<ObstacleConfig>(&decoded);
        return root && root->obstacles ? &*root->obstacles : nullptr;
    } else {
        return std::get_if<std::vector<GenericObject>>(&decoded);
    }
}

// A decoded list file encoded again, as it was read (its schema kept).
template <class Definition>
platform::plist::Result<platform::plist::Bytes> encodeDecoded(const Configuration& decoded) {
    if constexpr (std::is_same_v<Definition, Character>)
        return trovalinth::encodeRecordXML(std::get<CharacterConfig>(decoded));
    else if constexpr (std::is_same_v<Definition, Obstacle>)
        return trovalinth::encodeRecordXML(std::get<ObstacleConfig>(decoded));
    else
        return trovalinth::encodeRecordXML(std::get<std::vector<GenericObject>>(decoded));
}

template <class Definition> Definition* firstNamed(std::vector<Definition>& list, const std::string& name) {
    for (Definition& definition : list)
        if (definition.elementName && *definition.elementName == name) return &definition;
    return nullptr;
}

// How many times a change of one definition is made again on what the file holds, when other saves
// changed the file each time between the read and the write.
constexpr int definitionWriteTries = 5;

template <class Definition>
std::optional<std::string> writeDefinition(const std::string& path, configType type,
                                           std::vector<Definition>& memory, const std::string& elementName,
                                           const std::optional<PhysicsProperty>& physics) {
    ListRecord* record = recordFor(path, type);
    if (record && record->unread) return unreadRefusal(*record->unread);
    const auto missing = [&] {
        const std::string named = elementName.empty() ? std::string(" of the element's name")
                                                      : " named \u201C" + elementName + "\u201D";
        return "It holds no " + std::string(listKind(type).definition) + named + ", so nothing was written.";
    };
    Definition* held = firstNamed(memory, elementName);
    // The file is read, changed and written only while it still holds what was read: another save that
    // wrote it in between (found once this one holds the file) is read again and the change made anew
    // on what it wrote.
    for (int tries = 1;; ++tries) {
        std::string readFailure;
        const std::optional<std::string> onDisk =
            record ? readListFile(path, readFailure) : std::optional<std::string>();
        const Fingerprint seen = fingerprintOf(onDisk);
        const bool memoryIsFile = !record || (!record->memoryBehind && record->content == seen);
        bool changed = false;
        const auto again = [&](std::optional<std::string>& failure) {
            if (changed && tries < definitionWriteTries) return true;
            if (changed)
                failure = "Other saves kept changing it while the editor wrote it, so nothing was written; "
                          "apply again.";
            return false;
        };
        if (memoryIsFile) {
            if (!held) return missing();
            std::optional<PhysicsProperty> previous = std::exchange(held->physics, physics);
            auto encoded = encodeRoot(rootOf(memory));
            std::optional<std::string> failure = writeEncoded(path, type, encoded, seen, changed);
            if (!failure) return std::nullopt;
            held->physics = std::move(previous);
            if (again(failure)) continue;
            return failure;
        }
        // Another program changed the file: what it holds now is changed, nothing else.
        if (!onDisk)
            return "Another program changed it since the workspace was opened, and it can no longer be "
                   "read: " +
                   readFailure + " Nothing was written.";
        std::string decodeFailure;
        Configuration decoded = trovalinth::decodeConfiguration(*onDisk, type, decodeFailure);
        if (decodeFailure.empty()) decodeFailure = missingList(decoded, *onDisk, type).value_or("");
        std::vector<Definition>* list = definitionsIn<Definition>(decoded);
        if (!decodeFailure.empty() || !list)
            return "Another program changed it since the workspace was opened, and it no longer reads: " +
                   sentence(decodeFailure) + " Nothing was written.";
        Definition* definition = firstNamed(*list, elementName);
        if (!definition) return missing();
        definition->physics = physics;
        auto encoded = encodeDecoded<Definition>(decoded);
        if (std::optional<std::string> failure = writeEncoded(path, type, encoded, seen, changed)) {
            if (again(failure)) continue;
            return failure;
        }
        if (held) held->physics = physics;
        record->memoryBehind = true;
        return std::nullopt;
    }
}

} // namespace

std::string workspaceListFileName(configType type) {
    return std::string(listKind(type).name) + ".plist";
}

Configuration readWorkspaceList(const std::string& path, configType type, std::string& failure) {
    failure.clear();
    const auto slot = slotOf(type);
    std::optional<std::string> bytes = readListFile(path, failure);
    Configuration result = trovalinth::EmptyConfiguration{};
    if (bytes) {
        std::string reason;
        result = trovalinth::decodeConfiguration(*bytes, type, reason);
        if (!reason.empty()) {
            failure = sentence(reason);
        } else if (auto missing = missingList(result, *bytes, type)) {
            failure = std::move(*missing);
            result = trovalinth::EmptyConfiguration{};
        }
    }
    // Saves that were cut short while they wrote the file over left their complete content beside it:
    // each is named, newest first. A copy is its saver's alone, so its content is copied into the list,
    // which keeps its owner, group and mode.
    if (!failure.empty()) {
        const std::vector<platform::files::KeptCopy> copies = platform::files::keptCopies(path);
        if (!copies.empty())
            failure +=
                " " + platform::files::keptCopiesText(copies, "\u201C", "\u201D") +
                (copies.size() == 1
                     ? "; copy its content into this file and open the workspace again."
                     : ". Copy the content of the one to keep into this file and open the workspace again.");
    }
    if (!failure.empty())
        platform::printLine("Configuration error (" + workspaceListFileName(type) + "): " + failure);
    if (slot) {
        ListRecord record;
        record.path = normalPath(path);
        if (!failure.empty()) record.unread = failure;
        record.content = fingerprintOf(bytes);
        records()[*slot] = std::move(record);
    }
    return result;
}

void forgetWorkspaceLists() {
    for (auto& record : records())
        record.reset();
}

std::optional<std::string> refusalToWriteList(const std::string& path, configType type) {
    const ListRecord* record = recordFor(path, type);
    if (!record) return std::nullopt;
    if (record->unread) return unreadRefusal(*record->unread);
    std::string ignored;
    if (record->memoryBehind || record->content != fingerprintOf(readListFile(path, ignored)))
        return std::string(changedRefusal);
    return std::nullopt;
}

bool writeConfigPlist(const std::string& folder, const std::string& name, const std::string& ext,
                      configType type) {
    std::string failure;
    return writeConfigPlist(folder, name, ext, type, failure);
}

bool writeConfigPlist(const std::string& folder, const std::string& name, const std::string& ext,
                      configType type, std::string& failure) {
    const std::string path = folder + name + "." + ext;
    std::optional<std::string> reason;
    if (!slotOf(type)) return true;
    // Whether the file is still what the editor read or last wrote is asked again once the write holds
    // the file, where no other save can come in between.
    const ListRecord* record = recordFor(path, type);
    const Fingerprint seen = record ? record->content : Fingerprint{};
    bool changed = false;
    if ((reason = refusalToWriteList(path, type))) {
        // Refused before anything is encoded.
    } else if (type == configType::characters) {
        auto encoded = encodeRoot(rootOf(workspaceCharacters));
        reason = writeEncoded(path, type, encoded, seen, changed);
    } else if (type == configType::obstacles) {
        auto encoded = encodeRoot(rootOf(workspaceObstacles));
        reason = writeEncoded(path, type, encoded, seen, changed);
    } else {
        auto encoded = encodeRoot(rootOf(workspaceObjects));
        reason = writeEncoded(path, type, encoded, seen, changed);
    }
    if (!reason) return true;
    failure = *reason;
    platform::printLine("Configuration error (" + name + "): " + failure);
    return false;
}

std::optional<std::string> writeDefinitionPhysics(const std::string& folder, configType type,
                                                  const std::string& elementName,
                                                  const std::optional<PhysicsProperty>& physics) {
    const std::string path = folder + workspaceListFileName(type);
    std::optional<std::string> failure;
    if (type == configType::characters)
        failure = writeDefinition(path, type, workspaceCharacters, elementName, physics);
    else if (type == configType::obstacles)
        failure = writeDefinition(path, type, workspaceObstacles, elementName, physics);
    else
        failure = writeDefinition(path, type, workspaceObjects, elementName, physics);
    if (failure) {
        platform::printLine("Configuration error (" + std::string(listKind(type).name) + "): " + *failure);
    }
    return failure;
}

} // namespace stagewright
