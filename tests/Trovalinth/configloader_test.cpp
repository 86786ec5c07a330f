/*
 * Tests the configuration loader, which reads a property-list file as one of five record kinds and
 * returns it as an alternative of Configuration. Each kind is loaded through a file path, a file
 * URL, a folder plus name and extension, and a name under the global resource root. Failures must
 * give EmptyConfiguration and print exactly one "Configuration error (location): …" line, except
 * for unknown resources, which print nothing. Other tests check that missing identifiers are
 * filled with fresh values on every load, that app defaults are converted, and how file URLs are
 * built and parsed. ResourceRoot sets and restores the shared root, TemporaryFolder gives scratch
 * files, and CapturedOutput collects the printed lines.
 */
#include "Trovalinth/Loaders/configloader.h"

#include "Trovalinth/Structs/recordcoding.h"
#include "platform/foundation/files.h"
#include "platform/foundation/output.h"
#include "platform/plist/plist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

using namespace trovalinth;
using platform::CapturedOutput;
using platform::UUID;

namespace {

// Ends in "/" because the folder variant joins folder and name with no separator of its own.
const std::string fixtures = std::string(TROVALINTH_FIXTURES) + "/loaders/";

std::string fixture(const std::string& name) {
    return fixtures + name + ".plist";
}

// A fresh folder for the test, removed afterwards.
class TemporaryFolder {
public:
    // The UUID keeps concurrent runs apart. The space in the name makes file URLs need
    // percent-encoding. The trailing "/" lets names be appended directly.
    TemporaryFolder() {
        path_ = (std::filesystem::temp_directory_path() / ("loaders " + UUID().uuidString())).string() + "/";
        std::filesystem::create_directories(path_);
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~TemporaryFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    // A failed write is only an EXPECT, so the test goes on and fails again later at the load.
    // Returns the full path.
    std::string write(const std::string& name, std::string_view bytes) const {
        EXPECT_TRUE(platform::files::atomicWrite(path_ + name, bytes));
        return path_ + name;
    }

private:
    std::string path_;
};

// Restores the resource root after a test.
class ResourceRoot {
public:
    // The resource root is global state shared by every test, so the old value is saved before the
    // new one is set and put back on destruction.
    explicit ResourceRoot(std::string folder) : previous_(configurationResourceRoot()) {
        setConfigurationResourceRoot(std::move(folder));
    }
    ~ResourceRoot() { setConfigurationResourceRoot(previous_); }

private:
    std::string previous_;
};

// On a wrong alternative it records a failure and returns a static default T, so the caller can
// keep reading fields instead of dereferencing null.
template <class T> const T& as(const Configuration& c) {
    static const T none{};
    const T* p = std::get_if<T>(&c);
    EXPECT_NE(p, nullptr) << "result holds alternative " << c.index();
    return p ? *p : none;
}

// The loader's result for every failure.
bool isEmpty(const Configuration& c) {
    return std::holds_alternative<EmptyConfiguration>(c);
}

// The one printed line must be the configuration error for that location.
void expectOneError(const CapturedOutput& out, const std::string& location, const std::string& errorPart) {
    // An ASSERT here returns from this helper only; the test goes on.
    ASSERT_EQ(out.lines().size(), 1u);
    const std::string prefix = "Configuration error (" + location + "): ";
    EXPECT_EQ(out.lines()[0].substr(0, prefix.size()), prefix) << out.lines()[0];
    // The search starts after the prefix. An empty errorPart matches at once, so only the prefix
    // is checked, and the next line still demands some text after it.
    EXPECT_NE(out.lines()[0].find(errorPart, prefix.size()), std::string::npos) << out.lines()[0];
    EXPECT_GT(out.lines()[0].size(), prefix.size());
}

} // namespace

TEST(ConfigurationLoader, EveryKindLoadsThroughEveryVariant) {
    ResourceRoot root(fixtures);
    // Alternatives 1 to 5 of Configuration, in the order app, characters, level, objects,
    // obstacles.
    const struct {
        configType type;
        const char* file;
        size_t index; // the alternative of Configuration
    } kinds[] = {
        {configType::app, "AppDefaults", 1},
        {configType::characters, "CharacterList", 2},
        {configType::level, "Level", 3},
        {configType::objects, "ObjectList", 4},
        {configType::obstacles, "ObstacleList", 5},
    };
    for (const auto& k : kinds) {
        CapturedOutput out;
        EXPECT_EQ(loadConfiguration(fixture(k.file), k.type).index(), k.index) << k.file;
        EXPECT_EQ(loadConfiguration("file://" + fixture(k.file), k.type).index(), k.index) << k.file;
        // In the folder variant a missing extension means "plist", so "AppDefaults" finds
        // AppDefaults.plist.
        EXPECT_EQ(loadConfiguration(k.file, std::nullopt, fixtures, k.type).index(), k.index) << k.file;
        EXPECT_EQ(loadConfiguration(k.file, "plist", fixtures, k.type).index(), k.index) << k.file;
        // The resource variant reads the resource root set above. With no extension the name must
        // already include ".plist".
        EXPECT_EQ(loadConfigurationResource(k.file, "plist", k.type).index(), k.index) << k.file;
        EXPECT_EQ(loadConfigurationResource(std::string(k.file) + ".plist", std::nullopt, k.type).index(),
                  k.index);
        EXPECT_TRUE(out.lines().empty()) << k.file;
    }
}

TEST(ConfigurationLoader, LevelFileDecodesWithItsSchemaAndLevels) {
    CapturedOutput out;
    const auto result = loadConfiguration(fixture("Level"), configType::level);
    const SceneConfig& config = as<SceneConfig>(result);
    ASSERT_TRUE(config.schema);
    EXPECT_EQ(config.schema->schemaVersion, "1.09.00");
    EXPECT_EQ(config.schema->apiVersion, "1.10.00");
    ASSERT_TRUE(config.levels);
    ASSERT_EQ(config.levels->size(), 2u);
    const Level& first = (*config.levels)[0];
    EXPECT_EQ(first.id, UUID::fromString("5B1E0C2A-3F4D-4A6B-9C8D-7E6F5A4B3C2D"));
    EXPECT_EQ(first.settings.scaleMode, "aspectFit");
    EXPECT_EQ(first.settings.size, "{1024,768}");
    EXPECT_FALSE(first.settings.id); // nested records are not given ids
    ASSERT_TRUE(first.obstacles);
    EXPECT_EQ((*first.obstacles)[0].zPosition, 2.25);
    EXPECT_FALSE(first.background);
    // The second fixture level has no id, so this one was filled by the loader.
    EXPECT_TRUE((*config.levels)[1].id);
    EXPECT_EQ((*config.levels)[1].settings.sceneOrientation, "portrait");
    EXPECT_TRUE(out.lines().empty());

    // No "levels" key: no failure, the list stays absent.
    const auto bare = loadConfiguration(fixture("LevelWithoutLevels"), configType::level);
    EXPECT_FALSE(as<SceneConfig>(bare).levels);
    EXPECT_EQ(as<SceneConfig>(bare).schema->apiVersion, "1.10.00");
    EXPECT_TRUE(out.lines().empty());
}

// Runs the loads twice. Every filled id goes into one set, so a repeat within a load or across the
// two loads fails its insert. Ids present in the file come back unchanged.
TEST(ConfigurationLoader, MissingIdentifiersAreFilledAndDifferAcrossLoads) {
    const UUID shared = *UUID::fromString("0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9");
    std::set<UUID> given;
    for (int load = 0; load < 2; ++load) {
        const auto objects =
            configurationList<GenericObject>(loadConfiguration(fixture("ObjectList"), configType::objects));
        ASSERT_EQ(objects.size(), 4u);
        // Present identifiers are kept, also when two entries share one.
        EXPECT_EQ(objects[0].id, shared);
        EXPECT_EQ(objects[2].id, shared);
        ASSERT_TRUE(objects[1].id && objects[3].id);
        EXPECT_NE(objects[1].id, objects[3].id);
        EXPECT_TRUE(given.insert(*objects[1].id).second);
        EXPECT_TRUE(given.insert(*objects[3].id).second);
        // Nested records stay as read.
        ASSERT_TRUE(objects[1].devices);
        EXPECT_EQ((*objects[1].devices)[0].size, "{32,32}");

        const auto obstacles = loadConfiguration(fixture("ObstacleList"), configType::obstacles);
        const auto& list = *as<ObstacleConfig>(obstacles).obstacles;
        ASSERT_EQ(list.size(), 2u);
        ASSERT_TRUE(list[0].id);
        EXPECT_TRUE(given.insert(*list[0].id).second);
        EXPECT_EQ(list[1].id, UUID::fromString("11111111-2222-4333-8444-555555555555"));
        ASSERT_TRUE(list[0].soundEffects);
        EXPECT_FALSE((*list[0].soundEffects)[0].id);
        EXPECT_FALSE((*list[0].soundEffects)[0].volume); // defaults are not applied

        const auto characters = loadConfiguration(fixture("CharacterList"), configType::characters);
        const auto& people = *as<CharacterConfig>(characters).characters;
        ASSERT_EQ(people.size(), 2u);
        for (const Character& c : people) {
            ASSERT_TRUE(c.id);
            EXPECT_TRUE(given.insert(*c.id).second);
        }
        EXPECT_EQ(people[0].allowedTimesToHit, 3);

        const auto level = loadConfiguration(fixture("Level"), configType::level);
        // The level whose id was filled, as checked in the test above.
        EXPECT_TRUE(given.insert(*(*as<SceneConfig>(level).levels)[1].id).second);
    }
}

TEST(ConfigurationLoader, FailuresPrintOneLineAndGiveTheEmptyResult) {
    ResourceRoot root(fixtures);
    // Each case is tried in four variants with different locations. The path variant names
    // fileURLText of the path, the URL variant the URL as given, and the folder and resource
    // variants the bare name. "Malformed" has no errorPart, so only the prefix and non-empty text
    // are checked.
    const struct {
        const char* file;
        configType type;
        const char* errorPart;
    } cases[] = {
        {"LevelMissingScaleMode", configType::level,
         "levels[1].settings: missing required key \"scaleMode\""},
        {"Malformed", configType::level, ""},
        {"Malformed", configType::objects, ""},
        {"ObjectListDictionaryRoot", configType::objects, "array"},
        {"Level", configType::objects, "array"}, // a level file read as an object list
        {"ObstacleListMissingRequired", configType::obstacles, "fileExtension"},
        {"CharacterListWrongForm", configType::characters, "allowedTimesToHit"},
        {"AppDefaultsWrongForm", configType::app, "darkMode"},
        {"ObstacleList", configType::app, "array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        {
            CapturedOutput out;
            EXPECT_TRUE(isEmpty(loadConfiguration(fixture(c.file), c.type)));
            expectOneError(out, fileURLText(fixture(c.file)), c.errorPart);
        }
        {
            CapturedOutput out;
            const std::string url = "file://" + fixture(c.file);
            EXPECT_TRUE(isEmpty(loadConfiguration(url, c.type)));
            expectOneError(out, url, c.errorPart);
        }
        {
            CapturedOutput out;
            EXPECT_TRUE(isEmpty(loadConfiguration(c.file, "plist", fixtures, c.type)));
            expectOneError(out, c.file, c.errorPart);
        }
        {
            CapturedOutput out;
            EXPECT_TRUE(isEmpty(loadConfigurationResource(c.file, "plist", c.type)));
            expectOneError(out, c.file, c.errorPart);
        }
    }
}

TEST(ConfigurationLoader, MissingFiles) {
    ResourceRoot root(fixtures);
    // Every configType, so each decoder also fails alike on a missing file.
    for (const configType type : allCases<configType>()) {
        {
            CapturedOutput out;
            EXPECT_TRUE(isEmpty(loadConfiguration(fixture("Nowhere"), type)));
            expectOneError(out, fileURLText(fixture("Nowhere")), "Nowhere.plist");
        }
        {
            CapturedOutput out;
            EXPECT_TRUE(isEmpty(loadConfiguration("Nowhere", std::nullopt, fixtures, type)));
            expectOneError(out, "Nowhere", "Nowhere.plist");
        }
        {
            // No such resource: the empty result and nothing printed.
            CapturedOutput out;
            // Unlike the path variants, an unknown resource prints nothing.
            EXPECT_TRUE(isEmpty(loadConfigurationResource("Nowhere", "plist", type)));
            EXPECT_TRUE(isEmpty(loadConfigurationResource("Level", std::nullopt, type))); // the name alone
            EXPECT_TRUE(isEmpty(loadConfigurationResource("Level", "xml", type)));
            EXPECT_TRUE(out.lines().empty());
        }
    }
    // A folder is no file.
    CapturedOutput out;
    // A folder path gives one printed line; its wording is not checked.
    EXPECT_TRUE(isEmpty(loadConfiguration(fixtures, configType::level)));
    EXPECT_EQ(out.lines().size(), 1u);
}

// Four files with the same bytes test how folder, name and extension are joined.
TEST(ConfigurationLoader, PathVariantJoinsFolderNameAndExtensionAsGiven) {
    TemporaryFolder folder;
    const std::string bytes = *platform::files::readFile(fixture("EmptyObjectList"));
    folder.write("Objects.plist", bytes);
    folder.write("Objects.xml", bytes);
    folder.write("Objects", bytes);
    folder.write("prefixObjects.plist", bytes);
    CapturedOutput out;
    // With no extension, "Objects.plist" is the file meant.
    EXPECT_EQ(loadConfiguration("Objects", std::nullopt, folder.path(), configType::objects).index(), 4u);
    EXPECT_EQ(loadConfiguration("Objects", "xml", folder.path(), configType::objects).index(), 4u);
    // An empty extension also loads.
    EXPECT_EQ(loadConfiguration("Objects", "", folder.path(), configType::objects).index(), 4u);
    // No separator is inserted between folder and name.
    EXPECT_EQ(loadConfiguration("Objects", "plist", folder.path() + "prefix", configType::objects).index(),
              4u);
    EXPECT_TRUE(out.lines().empty());
    // Drops the trailing "/", so the joined path becomes ".../loaders <uuid>Objects.plist". No
    // such file exists, and the error names the bare name.
    const std::string withoutSeparator = folder.path().substr(0, folder.path().size() - 1);
    EXPECT_TRUE(isEmpty(loadConfiguration("Objects", "plist", withoutSeparator, configType::objects)));
    expectOneError(out, "Objects", "Objects.plist");
}

// An empty array root is a valid result of the list alternative, with nothing printed.
TEST(ConfigurationLoader, EmptyListsAreResultsNotFailures) {
    CapturedOutput out;
    const auto objects = loadConfiguration(fixture("EmptyObjectList"), configType::objects);
    EXPECT_TRUE(as<std::vector<GenericObject>>(objects).empty());
    const auto app = loadConfiguration(fixture("AppDefaultsEmpty"), configType::app);
    EXPECT_TRUE(as<std::vector<BaseConfig>>(app).empty());
    EXPECT_TRUE(out.lines().empty());
}

// The same fixture through three variants must convert to the same single BaseConfig.
TEST(ConfigurationLoader, AppDefaultsConvertTheFirstEntryInEveryVariant) {
    ResourceRoot root(fixtures);
    const Configuration results[] = {
        loadConfiguration(fixture("AppDefaults"), configType::app),
        loadConfiguration("AppDefaults", std::nullopt, fixtures, configType::app),
        loadConfigurationResource("AppDefaults", "plist", configType::app),
    };
    for (const Configuration& result : results) {
        const auto& list = as<std::vector<BaseConfig>>(result);
        ASSERT_EQ(list.size(), 1u);
        const BaseConfig& c = list[0];
        EXPECT_FALSE(c.darkMode);                         // absent
        EXPECT_EQ(c.defaultImageType, imageType::jpg);    // from the first entry
        EXPECT_EQ(c.defaultSoundType, soundType::mp4);    // "wave" names no case
        EXPECT_EQ(c.defaultImageScale, imageScaling::x2); // absent
        EXPECT_EQ(c.defaultSceneOrientation, sceneOrientationType::landscape);
        EXPECT_EQ(c.defaultScaleMode, "aspectFit");
        EXPECT_EQ(c.defaultAnchorPoint, (platform::CGPoint{0.5, 0.5}));
        EXPECT_EQ(c.defaultSceneSize, (platform::CGSize{1024, 768}));
    }
}

// A default LoadedConfig gives png, mp4 and x2. Names that match no case, such as "PNG" and the
// empty string, fall back to those defaults instead of failing.
TEST(ConfigurationLoader, ConversionOfOneEntry) {
    LoadedConfig loaded;
    BaseConfig c = baseConfig(loaded);
    EXPECT_FALSE(c.darkMode);
    EXPECT_EQ(c.defaultImageType, imageType::png);
    EXPECT_EQ(c.defaultSoundType, soundType::mp4); // not BaseConfig's own wav
    EXPECT_EQ(c.defaultImageScale, imageScaling::x2);

    loaded.darkMode = true;
    loaded.defaultImageType = "svg";
    loaded.defaultSoundType = "m4a";
    loaded.defaultImageScale = "x3";
    c = baseConfig(loaded);
    EXPECT_TRUE(c.darkMode);
    EXPECT_EQ(c.defaultImageType, imageType::svg);
    EXPECT_EQ(c.defaultSoundType, soundType::m4a);
    EXPECT_EQ(c.defaultImageScale, imageScaling::x3);

    loaded.defaultImageType = "PNG"; // names match exactly
    loaded.defaultImageScale = "";
    c = baseConfig(loaded);
    EXPECT_EQ(c.defaultImageType, imageType::png);
    EXPECT_EQ(c.defaultImageScale, imageScaling::x2);
}

// The file is written as a binary property list, so the loader must accept that format as well as
// XML. The space in the folder name becomes %20 in the URL and must be decoded back.
TEST(ConfigurationLoader, BinaryPropertyListsAndEncodedFoldersLoad) {
    TemporaryFolder folder; // its name holds a space
    SceneConfig config;
    // Level() comes with an id; the second one is cleared to check id filling on binary input.
    config.levels = std::vector<Level>{Level(), Level()};
    (*config.levels)[1].id.reset();
    const std::string path =
        folder.write("Binary Level.plist", platform::plist::toBinary(encodeValue(config)));
    CapturedOutput out;
    const auto result = loadConfiguration(fileURLText(path), configType::level);
    const auto& levels = *as<SceneConfig>(result).levels;
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].id, (*config.levels)[0].id);
    EXPECT_TRUE(levels[1].id);
    EXPECT_TRUE(out.lines().empty());
}

// configurationList gives the list only when the result holds that kind, and an empty list
// otherwise, including for a default Configuration.
TEST(ConfigurationLoader, ResultListsForTheCallersKind) {
    const auto objects = loadConfiguration(fixture("ObjectList"), configType::objects);
    EXPECT_EQ(configurationList<GenericObject>(objects).size(), 4u);
    EXPECT_TRUE(configurationList<BaseConfig>(objects).empty());
    EXPECT_TRUE(configurationList<GenericObject>(Configuration{}).empty());
}

TEST(ConfigurationLoader, FileURLTexts) {
    // Spaces, '#', '?', '%' and each UTF-8 byte of non-ASCII letters are percent-encoded, so ü
    // becomes %C3%BC.
    EXPECT_EQ(fileURLText("/tmp/Level 1.plist"), "file:///tmp/Level%201.plist");
    EXPECT_EQ(fileURLText("/a/ü#?%.plist"), "file:///a/%C3%BC%23%3F%25.plist");
    const std::string relative = fileURLText("x.plist");
    EXPECT_EQ(relative.substr(0, 8), "file:///");
    EXPECT_EQ(relative.substr(relative.size() - 8), "/x.plist");

    const struct {
        const char* url;
        std::optional<std::string> path;
    } cases[] = {
        {"/tmp/x.plist", "/tmp/x.plist"},
        {"relative/x.plist", "relative/x.plist"},
        {"a:b/x.plist", "a:b/x.plist"}, // no "//" after the colon: a path
        {"file:///tmp/Level%201.plist", "/tmp/Level 1.plist"},
        {"FILE:///tmp/x.plist", "/tmp/x.plist"},
        {"file://localhost/tmp/x.plist", "/tmp/x.plist"},
        {"file:/tmp/x.plist", "/tmp/x.plist"},
        {"file:///tmp/x.plist?query#part", "/tmp/x.plist"},
        {"file://server/tmp/x.plist", std::nullopt},
        {"file://", std::nullopt},
        {"http://example.com/x.plist", std::nullopt},
        {"file:///tmp/bad%2", std::nullopt},
        {"file:///tmp/bad%zz", std::nullopt},
        {"file:///tmp/nul%00", std::nullopt},
    };
    // Text without a scheme followed by "//" passes through as a path. The scheme is matched in
    // any case, and "localhost" and the one-slash form are accepted. Query and fragment are
    // dropped. Other hosts, other schemes, an empty URL, a truncated or non-hex escape and %00
    // give no path.
    for (const auto& c : cases)
        EXPECT_EQ(filePathOfURL(c.url), c.path) << c.url;

    // Building a URL and parsing it back gives the original path.
    for (const std::string& path : {std::string("/tmp/Level 1.plist"), std::string("/a/ü#?%.plist")})
        EXPECT_EQ(filePathOfURL(fileURLText(path)), path);

    CapturedOutput out;
    // A non-file URL fails like a missing file, with the URL as the location.
    EXPECT_TRUE(isEmpty(loadConfiguration("http://example.com/Level.plist", configType::level)));
    expectOneError(out, "http://example.com/Level.plist", "");
}

// ../Objects.plist really exists next to the root. Names or extensions that climb out of the root,
// and an empty name, must still give the empty result without printing anything.
TEST(ConfigurationLoader, ResourceNamesStayInsideTheResourceRoot) {
    TemporaryFolder folder;
    const std::string bytes = *platform::files::readFile(fixture("EmptyObjectList"));
    folder.write("Objects.plist", bytes);
    std::filesystem::create_directories(folder.path() + "inner");
    folder.write("inner/Objects.plist", bytes);
    ResourceRoot root(folder.path() + "inner");
    CapturedOutput out;
    EXPECT_EQ(loadConfigurationResource("Objects", "plist", configType::objects).index(), 4u);
    EXPECT_TRUE(isEmpty(loadConfigurationResource("../Objects", "plist", configType::objects)));
    EXPECT_TRUE(
        isEmpty(loadConfigurationResource("Objects", "plist/../../Objects.plist", configType::objects)));
    EXPECT_TRUE(isEmpty(loadConfigurationResource("", std::nullopt, configType::objects)));
    EXPECT_TRUE(out.lines().empty());
}
