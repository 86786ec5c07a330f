// The property listing on the configuration records themselves.
#include "Trovalinth/Extensions/reflectable.h"
#include "Trovalinth/Structs/records.h"

#include <gtest/gtest.h>

using namespace trovalinth;

namespace {

// Returns the listing a value holds, or records a non-fatal failure and hands back an empty
// listing. This lets a chain of nested(...).at(...) calls report the first wrong step instead of
// dereferencing null.
const PropertyListing& nested(const PropertyValue& value) {
    // Static, so the returned reference outlives the call.
    static const PropertyListing none;
    EXPECT_NE(value.listing(), nullptr) << "not a nested listing";
    return value.listing() ? *value.listing() : none;
}

// Collects names in the listing's iteration order. The expected vectors below are in byte order,
// for example fileExtension before filename because uppercase E sorts before n, so a listing in
// any other order fails them.
std::vector<std::string> names(const PropertyListing& listing) {
    std::vector<std::string> out;
    for (const auto& entry : listing)
        out.push_back(entry.first);
    return out;
}

} // namespace

// Satisfied only when properties(record, deepestLimit) is a valid call for R. The check is made at
// compile time and never runs the listing.
template <class R>
concept Listable = requires(const R& record) {
    properties(record, deepestLimit);
};

// The nineteen records that offer the listing, and no other.
static_assert(Listable<Level> && Listable<LevelSettings> && Listable<Background> &&
              Listable<BackgroundImage> && Listable<PinnedRange> && Listable<GroundSection> &&
              Listable<GameSound> && Listable<ObstacleLevelItem> && Listable<DeviceProperties> &&
              Listable<Obstacle> && Listable<Character> && Listable<CollisionDetection> &&
              Listable<AnimationProperty> && Listable<EdgePhysics> && Listable<PolyPhysics> &&
              Listable<RadiusPhysics> && Listable<RectanglePhysics> && Listable<RotationProperties> &&
              Listable<GenericObject>);
// Making any of these types listable fails the build here. Together with the assert above, this
// keeps the set of listable records exactly as written.
static_assert(!Listable<CharacterLevelItem> && !Listable<PhysicsProperty> && !Listable<Point> &&
              !Listable<SceneConfig> && !Listable<Coin> && !Listable<ExtraProperties> &&
              !Listable<ProjectileProperties> && !Listable<TargetDistances>);

// A default sound is expected to give the same six entries at limits 0, 1, -1 and deepestLimit, so
// nothing in it becomes a nested listing.
TEST(ReflectableRecords, DefaultSoundAtAnyLimit) {
    for (const int64_t limit : {int64_t{0}, int64_t{1}, int64_t{-1}, deepestLimit}) {
        const PropertyListing sound = properties(GameSound(), limit);
        EXPECT_EQ(names(sound), (std::vector<std::string>{"fileExtension", "filename", "id", "type", "volume",
                                                          "waitForCompletion"}));
        // Only the absent id reads as "Not defined". The three text fields default to empty
        // strings, and an empty string is a present value, so they must stay empty text.
        EXPECT_TRUE(sound.at("id").isNotDefined());
        for (const char* text : {"type", "filename", "fileExtension"}) {
            ASSERT_NE(sound.at(text).text(), nullptr) << text;
            EXPECT_EQ(*sound.at(text).text(), "") << text; // empty, not "Not defined"
        }
        EXPECT_EQ(sound.at("volume").number(), 0.5);
        EXPECT_EQ(sound.at("waitForCompletion").flag(), true);
    }
}

// At the deepest limit the required settings record becomes its own listing with its defaults.
// Every optional field of a default level reads "Not defined", and so do the optional fields
// inside settings.
TEST(ReflectableRecords, DefaultLevelAtTheDeepestLimit) {
    const Level level;
    const PropertyListing listing = properties(level, deepestLimit);
    EXPECT_EQ(names(listing), (std::vector<std::string>{"artifacts", "background", "characters",
                                                        "checkpoints", "coins", "ground", "id", "levelEnd",
                                                        "obstacles", "phaseEnd", "settings", "shields"}));
    // The listing carries the record's own id, so it is compared against level.id.
    EXPECT_EQ(listing.at("id").uuid(), level.id);
    const PropertyListing& settings = nested(listing.at("settings"));
    EXPECT_EQ(settings.at("id").uuid(), level.settings.id);
    EXPECT_EQ(*settings.at("scrollOrientation").text(), "horizontal");
    EXPECT_EQ(*settings.at("sceneOrientation").text(), "landscape");
    EXPECT_EQ(*settings.at("scaleMode").text(), "aspectFill");
    for (const char* absent : {"fontColor", "size", "anchorPoint"})
        EXPECT_TRUE(settings.at(absent).isNotDefined()) << absent;
    for (const char* absent : {"background", "ground", "obstacles", "checkpoints", "levelEnd", "phaseEnd",
                               "characters", "coins", "shields", "artifacts"})
        EXPECT_TRUE(listing.at(absent).isNotDefined()) << absent;
}

// At limit 0 nothing is expanded. Settings is held as a LevelSettings value equal to the record's
// and offers no nested listing.
TEST(ReflectableRecords, DefaultLevelFlat) {
    const Level level;
    const PropertyListing listing = properties(level, 0);
    const LevelSettings* settings = listing.at("settings").held<LevelSettings>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(*settings, level.settings);
    EXPECT_EQ(listing.at("settings").listing(), nullptr);
}

// A present optional record becomes a listing with a single "some" entry that holds the record's
// listing. A default Background is expected to have both of its lists present but empty, and each
// is again wrapped in "some" holding the vector itself.
TEST(ReflectableRecords, PresentOptionalBackgroundIsWrappedInSome) {
    Level level;
    level.background = Background();
    const PropertyListing listing = properties(level, deepestLimit);
    const PropertyListing& background = nested(listing.at("background"));
    EXPECT_EQ(names(background), (std::vector<std::string>{"some"}));
    const PropertyListing& some = nested(background.at("some"));
    EXPECT_EQ(names(some), (std::vector<std::string>{"backgrounds", "soundEffects"}));
    const PropertyListing& backgrounds = nested(some.at("backgrounds"));
    EXPECT_EQ(names(backgrounds), (std::vector<std::string>{"some"}));
    ASSERT_NE(backgrounds.at("some").held<std::vector<BackgroundImage>>(), nullptr);
    EXPECT_TRUE(backgrounds.at("some").held<std::vector<BackgroundImage>>()->empty());
    const PropertyListing& sounds = nested(some.at("soundEffects"));
    ASSERT_NE(sounds.at("some").held<std::vector<GameSound>>(), nullptr);
    EXPECT_TRUE(sounds.at("some").held<std::vector<GameSound>>()->empty());

    // At limit 1 the background stops as the record value under "some".
    const PropertyListing one = properties(level, 1);
    // With one level allowed, the "some" wrapper uses it up, so the Background under it stays a
    // record value.
    EXPECT_NE(nested(one.at("background")).at("some").held<Background>(), nullptr);
}

// The optional device list is wrapped in "some" holding the vector, and its entries are never
// turned into listings. The position set on the second entry survives in the held copy.
TEST(ReflectableRecords, ListsOfRecordsAreNeverExpanded) {
    GenericObject object;
    object.devices = std::vector<DeviceProperties>(3);
    (*object.devices)[1].position = "{1,2}";
    object.useGravity = false;
    const PropertyListing listing = properties(object, deepestLimit);
    const PropertyListing& devices = nested(listing.at("devices"));
    EXPECT_EQ(names(devices), (std::vector<std::string>{"some"}));
    const auto* list = devices.at("some").held<std::vector<DeviceProperties>>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[1].position, "{1,2}");
    // Fields of the listed devices never appear in the object's own listing.
    EXPECT_EQ(listing.count("position"), 0u);
    // An absent flag is "Not defined", a present false is the flag.
    EXPECT_TRUE(listing.at("isDynamic").isNotDefined());
    EXPECT_EQ(listing.at("useGravity").flag(), false);
}

TEST(ReflectableRecords, DeviceEntryListsEveryFieldAndAbsenceAsNotDefined) {
    DeviceProperties entry;
    entry.deviceName = "iPhone15";
    PropertyListing listing = properties(entry, deepestLimit);
    // Twelve entries, one per field, all listed even though only deviceName is set.
    EXPECT_EQ(listing.size(), 12u);
    // The editor's test for an entry that sets nothing besides its devices.
    const auto setsNothing = [](const PropertyListing& l) {
        for (const auto& [name, value] : l)
            if (name != "deviceName" && !value.isNotDefined()) return false;
        return true;
    };
    // With only deviceName set, every other entry reads "Not defined", so the check passes.
    EXPECT_TRUE(setsNothing(listing));
    // A present zero is listed as the number 0.0 rather than "Not defined", and that flips the
    // check to false.
    entry.fontSize = 0;
    listing = properties(entry, deepestLimit);
    EXPECT_EQ(listing.at("fontSize").number(), 0.0);
    EXPECT_FALSE(setsNothing(listing));
}
