/*
 * Builds the records of the bundled sample workspace and of the workspace template: the element
 * lists (objects, obstacle and character definitions), one sample level, and the sample sounds as
 * 16-bit samples. The small builders fill one record each and start every per-device entry from
 * `device()`; definitions name their images by the names the art files are saved under, and level
 * items point back at a definition through `elementName`. Each public function finishes by running
 * its result through `finishLists` or `assignIds`, which overwrite every present identifier with
 * one derived from a seed string, so only the record's position or name decides its identifier.
 */
#include "content.h"

#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth/Globals/libraryversion.h"
#include "platform/plist/fields.h"

#include <cmath>
#include <numbers>
#include <string_view>
#include <type_traits>

namespace samplegen {
namespace {

using namespace trovalinth;

// ---- stable identifiers -----------------------------------------------------------------------------

// A name-based identifier (the version-5 layout over two mixed FNV-1a hashes), so the files come out the same
// on every run and every record keeps its identity across regenerations.
UUID stableId(std::string_view name) {
    // FNV-1a over the name's bytes, from the given starting basis: each byte is xored in and the
    // state is multiplied by the 64-bit FNV prime.
    auto fnv = [&](uint64_t h) {
        for (unsigned char c : name)
            h = (h ^ c) * 0x100000001B3ull;
        return h;
    };
    auto mix = [](uint64_t z) { // splitmix64's finaliser: similar names give unrelated identifiers
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    // The two halves hash the same name from different bases (the second is the first with its
    // 32-bit halves swapped), and `hi` is folded into `lo` before mixing, so the halves never come
    // out as copies of each other.
    const uint64_t hi = mix(fnv(0xCBF29CE484222325ull));
    const uint64_t lo = mix(fnv(0x84222325CBF29CE4ull) ^ hi);
    std::array<uint8_t, 16> bytes{};
    // Big-endian layout: byte 0 takes the top byte of `hi`, byte 8 the top byte of `lo`.
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<uint8_t>(hi >> (56 - 8 * i));
        bytes[8 + i] = static_cast<uint8_t>(lo >> (56 - 8 * i));
    }
    // Sets the version nibble to 5 and keeps the low nibble; a byte of 0xA7 becomes (0xA7 & 0x0F)
    // | 0x50 = 0x57.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x50);
    // Sets the two variant bits to 10; a byte of 0x1C becomes (0x1C & 0x3F) | 0x80 = 0x9C.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    return UUID(bytes);
}

// Every record that carries an identifier (new records are made with a random one) gets a stable one,
// derived from a seed and the identifier's place in the record; absent identifiers stay absent.
class IdAssigner {
public:
    explicit IdAssigner(std::string seed) : seed_(std::move(seed)) {}

    // Recurses through optionals (only when set), vectors and plist records. Scalars, strings and
    // other types match no branch and are left alone. The counter advances in visit order, so an
    // identifier depends on where its field falls in the walk: adding a record or field earlier in
    // the walk renumbers every identifier after it.
    template <class T> void visit(T& value) {
        if constexpr (platform::plist::isOptional<T>) {
            if (value) visit(*value);
        } else if constexpr (platform::plist::isVector<T>) {
            for (auto& item : value)
                visit(item);
        } else if constexpr (platform::plist::Record<T>) {
            platform::plist::forEachField(value, [&](const char* key, auto& field) {
                using F = std::remove_cvref_t<decltype(field)>;
                // Only an `optional<UUID>` field keyed "id" is replaced. Any other
                // `optional<UUID>` field takes this branch too and is neither replaced nor
                // descended into.
                if constexpr (std::is_same_v<F, std::optional<UUID>>) {
                    if (field && std::string_view(key) == "id")
                        field = stableId(seed_ + "#" + std::to_string(counter_++));
                } else {
                    visit(field);
                }
            });
        }
    }

private:
    // Prefix of every name handed to `stableId`; combined with `counter_` it keeps identifiers of
    // different walks apart.
    std::string seed_;
    // Counts replaced identifiers only, not visited fields.
    int counter_ = 0;
};

// A fresh assigner per call, so numbering restarts at 0 for each seed.
template <class T> void assignIds(T& value, std::string seed) {
    IdAssigner(std::move(seed)).visit(value);
}

// ---- small builders ---------------------------------------------------------------------------------

std::string point(double x, double y) {
    return pointText(x, y);
}

// One per-device entry for every device.
DeviceProperties device() {
    DeviceProperties d;
    d.deviceName = "defaultDevice";
    return d;
}

// Size only: the position and offset stay unset, as definitions need them.
DeviceProperties sized(double width, double height) {
    DeviceProperties d = device();
    d.size = point(width, height);
    return d;
}

// Offset is set to zero explicitly, unlike `sized`, because placed items carry a position.
DeviceProperties at(double x, double y) {
    DeviceProperties d = device();
    d.position = point(x, y);
    d.offset = point(0, 0);
    return d;
}

// Position and size together, e.g. `at(x, y, 32, 32)` for a coin or a gem.
DeviceProperties at(double x, double y, double width, double height) {
    DeviceProperties d = at(x, y);
    d.size = point(width, height);
    return d;
}

CollisionDetection masks(std::string category, std::string contact, std::string collision) {
    CollisionDetection c;
    c.category = std::move(category);
    c.contact = std::move(contact);
    c.collision = std::move(collision);
    return c;
}

GameSound sound(std::string type, std::string file, double volume) {
    GameSound s;
    s.id = UUID();
    s.type = std::move(type);
    s.filename = std::move(file);
    s.fileExtension = "wav";
    s.volume = volume;
    s.waitForCompletion = false;
    return s;
}

// Generic elements start without gravity and static; callers set the device size and, for ground,
// the ground type.
GenericObject object(std::string name, std::string kind, std::string image, std::string objectClass) {
    GenericObject o;
    o.elementName = std::move(name);
    o.sceneObjectType = std::move(kind);
    o.image = std::move(image);
    o.imageType = "png";
    o.objectClassType = std::move(objectClass);
    o.useGravity = false;
    o.isDynamic = false;
    return o;
}

// Schema and API versions are both the running library's version.
Schema schema() {
    Schema s;
    s.schemaVersion = LibraryVersion::currentVersion();
    s.apiVersion = LibraryVersion::currentVersion();
    return s;
}

// The center is relative to the element's own center; the default (0, 0) centers the rectangle on
// it.
RectanglePhysics rectangle(double width, double height, double cx = 0, double cy = 0) {
    RectanglePhysics r;
    r.size = point(width, height);
    r.center = point(cx, cy);
    return r;
}

// Every polygon applies in both directions. Each (x, y) pair goes through the point text form
// before becoming a `Point`.
PolyPhysics polygon(std::string actions, std::vector<std::pair<double, double>> points) {
    PolyPhysics poly;
    poly.action = std::move(actions);
    poly.direction = "both";
    for (auto [x, y] : points)
        poly.points.push_back(Point::make(point(x, y)));
    return poly;
}

// Nested identifiers are assigned first, under a plural path with a counter. Then the record's own
// `id` is overwritten with a name-only identifier under a singular path, so it stays the same
// however the record's fields change. Records without a name fall back to the empty name, so two
// such records would share the same identifier.
void finishLists(WorkspaceLists& lists, const std::string& seed) {
    for (GenericObject& o : lists.objects) {
        assignIds(o, seed + "/objects/" + o.elementName.value_or(""));
        o.id = stableId(seed + "/object/" + o.elementName.value_or(""));
    }
    // The obstacle and character vectors are dereferenced unchecked, so both must be set before
    // this call; both callers set them first.
    for (Obstacle& o : *lists.obstacles.obstacles) {
        assignIds(o, seed + "/obstacles/" + o.elementName.value_or(""));
        o.id = stableId(seed + "/obstacle/" + o.elementName.value_or(""));
    }
    for (Character& c : *lists.characters.characters) {
        assignIds(c, seed + "/characters/" + c.elementName.value_or(""));
        c.id = stableId(seed + "/character/" + c.elementName.value_or(""));
    }
}

// ---- sample definitions -----------------------------------------------------------------------------

Obstacle obstacleDefinition(std::string name, std::string image, std::string objectClass, double width,
                            double height) {
    // Definitions are centered, use physics without precision and take one hit. Their single
    // device entry gives the size in points, which matches the art size in art.h (64 x 64 for the
    // crate).
    Obstacle o;
    o.elementName = std::move(name);
    o.sceneObjectType = "obstacles";
    o.image = std::move(image);
    o.imageType = "png";
    o.objectClassType = std::move(objectClass);
    o.anchorPoint = point(0.5, 0.5);
    o.usePhysics = true;
    o.usePrecision = false;
    o.isVisible = true;
    o.allowedTimesToHit = 1;
    o.devices = std::vector{sized(width, height)};
    return o;
}

// Characters face left, matching the painted art, and are enemies of the one-slash class.
// Collision, gravity and animation are left to the caller.
Character characterDefinition(std::string name, std::string image, double width, double height) {
    Character c;
    c.elementName = std::move(name);
    c.sceneObjectType = "character";
    c.image = std::move(image);
    c.imageType = "png";
    c.imageDirection = "left";
    c.anchorPoint = point(0.5, 0.5);
    c.isVisible = true;
    c.characterType = "animal";
    c.objectClassType = "enemyOneSlash";
    c.usePrecision = false;
    c.devices = std::vector{sized(width, height)};
    return c;
}

// `elementName` names the definition this item instantiates ("Crate", "Saw"), while `name` is the
// item's own label. The nested properties carry only the placement's device entry.
ObstacleLevelItem placeObstacle(std::string definition, std::string name, double z, DeviceProperties where) {
    ObstacleLevelItem item;
    item.elementName = std::move(definition);
    item.name = std::move(name);
    item.zPosition = z;
    item.isVisible = true;
    Obstacle properties;
    properties.devices = std::vector{std::move(where)};
    item.properties = std::move(properties);
    return item;
}

// Same split as `placeObstacle`: definition name in `elementName`, label in `name`, position in
// the single device of `properties`.
CharacterLevelItem placeCharacter(std::string definition, std::string name, double z,
                                  DeviceProperties where) {
    CharacterLevelItem item;
    item.elementName = std::move(definition);
    item.name = std::move(name);
    item.sceneObjectType = "character";
    item.charClassType = "enemy";
    item.zPosition = z;
    item.isVisible = true;
    Character properties;
    properties.devices = std::vector{std::move(where)};
    item.properties = std::move(properties);
    return item;
}

// Every ground section is drawn at z 50. `offsetX` shifts the section along the scroll axis; the
// sample level uses 128, one grass tile's width, for its second section.
GroundSection ground(std::string image, int64_t repeatCount, bool stack, double offsetX) {
    GroundSection g;
    g.isVisible = true;
    g.image = std::move(image);
    g.groundType = "Ground";
    g.repeatCount = repeatCount;
    g.stack = stack;
    g.zPosition = 50;
    DeviceProperties d = device();
    d.offset = point(offsetX, 0);
    g.devices = std::vector{d};
    return g;
}

// `pinnedRanges` is always present, empty when no ranges are given. Each range string becomes one
// `PinnedRange`, in order.
BackgroundImage backgroundImage(std::string image, double z, bool pinned, double speed,
                                std::vector<std::string> ranges) {
    BackgroundImage b;
    b.isVisible = true;
    b.image = std::move(image);
    b.speed = speed;
    b.scrollOrientation = "horizontal";
    b.pinned = pinned;
    b.pinnedRanges = std::vector<PinnedRange>{};
    for (std::string& r : ranges) {
        PinnedRange range;
        range.range = std::move(r);
        b.pinnedRanges->push_back(range);
    }
    b.zPosition = z;
    return b;
}

// `count` copies of a 32 x 32 coin from one position. `useGravity` is passed through, so
// `std::nullopt` leaves it unset.
Coin coinRow(double x, double y, int64_t count, std::optional<bool> useGravity) {
    Coin c;
    c.elementName = "Coin";
    c.image = "coin";
    c.isVisible = true;
    c.repeatCount = count;
    c.stack = false;
    c.useGravity = useGravity;
    c.zPosition = 40;
    c.devices = std::vector{at(x, y, 32, 32)};
    return c;
}

// Gems are fully opaque, drawn at z 40 like coins and shields, with the 32 x 32 size of
// `paintGem`.
Artifact gem(std::string name, std::string image, std::string objectClass, double x, double y) {
    Artifact a;
    a.alpha = 1;
    a.elementName = std::move(name);
    a.image = std::move(image);
    a.isVisible = true;
    a.objectClassType = std::move(objectClass);
    a.zPosition = 40;
    a.devices = std::vector{at(x, y, 32, 32)};
    return a;
}

// Flags stand at y 0 with the 48 x 96 size of `paintCheckpointFlag`; only x varies.
CheckPointLocation flag(double x) {
    CheckPointLocation c;
    c.elementName = "Flag";
    c.image = "checkpoint_flag";
    c.isVisible = true;
    c.zPosition = 25;
    c.devices = std::vector{at(x, 0, 48, 96)};
    return c;
}

// A font is attached only when the item has text; image-only items carry none.
WindowItem windowItem(std::string type, std::optional<std::string> image, std::optional<std::string> text,
                      double z, DeviceProperties where) {
    WindowItem w;
    w.type = std::move(type);
    w.image = std::move(image);
    w.text = std::move(text);
    if (w.text) {
        FontInfo font;
        font.fontName = "DejaVu Sans Bold";
        font.fontSize = 26;
        w.fontInfo = font;
    }
    w.zPosition = z;
    w.devices = std::vector{std::move(where)};
    return w;
}

// ---- sounds -----------------------------------------------------------------------------------------

// A tone of the given frequencies in turn, each with a quick attack and an exponential decay.
std::vector<int16_t> chime(std::initializer_list<double> notes, double noteSeconds, double tailSeconds) {
    // With `soundSampleRate` samples per second, `total` covers every note's slot plus the tail.
    // For the coin chime that is 2 × 0.06 + 0.16 = 0.28 seconds.
    const int noteSamples = static_cast<int>(noteSeconds * soundSampleRate);
    const int total = static_cast<int>(noteSamples * notes.size() + tailSeconds * soundSampleRate);
    std::vector<double> mix(static_cast<size_t>(total), 0.0);
    int start = 0;
    // Each note starts at its own slot but rings to the end of the buffer, so notes overlap and
    // the mix sums them.
    for (double frequency : notes) {
        for (int i = start; i < total; ++i) {
            const double t = double(i - start) / soundSampleRate;
            // The attack ramps linearly over 4 ms; the decay e^(-9t) leaves about 8% of the level
            // after 0.28 s.
            const double attack = std::min(1.0, t / 0.004);
            const double envelope = attack * std::exp(-t * 9.0);
            const double phase = 2 * std::numbers::pi * frequency * t;
            // The second harmonic at a quarter of the fundamental's level; their sum peaks at
            // about 1.1.
            mix[static_cast<size_t>(i)] += envelope * (std::sin(phase) + 0.25 * std::sin(2 * phase));
        }
        start += noteSamples;
    }
    std::vector<int16_t> samples;
    samples.reserve(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        // Ramps the last 10 ms linearly down toward zero so the sound does not stop abruptly.
        const double fadeOut = std::min(1.0, double(mix.size() - i) / (0.01 * soundSampleRate));
        // The 0.42 gain puts one note's peak near 0.46. Overlapping notes can add past full scale,
        // so the value is clamped to [-1, 1] before conversion to 16 bits.
        const double value = std::clamp(mix[i] * 0.42 * fadeOut, -1.0, 1.0);
        samples.push_back(static_cast<int16_t>(std::lround(value * 32767)));
    }
    return samples;
}

} // namespace

// The template's elements all use the "placeholder" image: one generic object per kind, a 64 x 64
// block obstacle and a 64 x 64 walking character. Their identifiers are seeded under "template".
WorkspaceLists templateLists() {
    WorkspaceLists lists;
    GenericObject background = object("Background", "background", "placeholder", "none");
    GenericObject groundTile = object("Ground", "ground", "placeholder", "none");
    groundTile.groundType = "Ground";
    groundTile.devices = std::vector{sized(128, 64)};
    GenericObject coin = object("Coin", "coin", "placeholder", "coin");
    coin.devices = std::vector{sized(32, 32)};
    GenericObject shield = object("Shield", "shield", "placeholder", "shield");
    shield.devices = std::vector{sized(32, 32)};
    GenericObject artifact = object("Artifact", "artifact", "placeholder", "artifact1");
    artifact.devices = std::vector{sized(32, 32)};
    GenericObject checkpoint = object("Checkpoint", "checkpoint", "placeholder", "checkpoint");
    checkpoint.devices = std::vector{sized(64, 64)};
    // The list order here is also the order in which `finishLists` walks them.
    lists.objects = {background, groundTile, coin, shield, artifact, checkpoint};

    Obstacle block = obstacleDefinition("Block", "placeholder", "none", 64, 64);
    block.useGravity = true;
    block.isDynamic = false;
    block.collisionMasks = masks("staticObjectBody", "humanPlayer", "humanPlayer");
    lists.obstacles.obstacles = std::vector{block};

    Character walker = characterDefinition("Walker", "placeholder", 64, 64);
    walker.allowedTimesToHit = 1;
    walker.useGravity = true;
    walker.isDynamic = true;
    // Walkers collide with both the floor and static obstacle bodies, but only the player triggers
    // contact.
    walker.collisionMasks = masks("enemyTouch", "humanPlayer", "floor,staticObjectBody");
    lists.characters.characters = std::vector{walker};

    lists.obstacles.schema = schema();
    lists.characters.schema = schema();
    finishLists(lists, "template");
    return lists;
}

WorkspaceLists sampleLists() {
    WorkspaceLists lists;

    // Backgrounds, ground tiles, collectibles and the checkpoint flag.
    lists.objects.push_back(object("Sky", "background", "sky", "none"));
    // The background layers name the images painted by `paintSky`, `paintHills` and `paintClouds`.
    lists.objects.push_back(object("Hills", "background", "hills", "none"));
    lists.objects.push_back(object("Clouds", "background", "clouds", "none"));
    GenericObject grass = object("Grass", "ground", "ground_grass", "none");
    grass.groundType = "Ground";
    grass.devices = std::vector{sized(128, 96)};
    lists.objects.push_back(grass);
    GenericObject dirt = object("Dirt", "ground", "ground_dirt", "none");
    dirt.groundType = "Ground";
    dirt.devices = std::vector{sized(128, 64)};
    lists.objects.push_back(dirt);
    GenericObject coin = object("Coin", "coin", "coin", "coin");
    coin.devices = std::vector{sized(32, 32)};
    lists.objects.push_back(coin);
    GenericObject shield = object("Shield", "shield", "shield", "shieldTimed");
    shield.devices = std::vector{sized(40, 48)};
    lists.objects.push_back(shield);
    // Each row is the name, the image and the artifact class; the sample level places the same
    // three pairs.
    const std::array<std::array<const char*, 3>, 3> gems = {{{"Ruby", "gem_ruby", "artifact1"},
                                                             {"Sapphire", "gem_sapphire", "artifact2"},
                                                             {"Emerald", "gem_emerald", "artifact3"}}};
    for (const auto& g : gems) {
        GenericObject artifact = object(g[0], "artifact", g[1], g[2]);
        artifact.devices = std::vector{sized(32, 32)};
        lists.objects.push_back(artifact);
    }
    GenericObject flagObject = object("Flag", "checkpoint", "checkpoint_flag", "checkpoint");
    flagObject.devices = std::vector{sized(48, 96)};
    lists.objects.push_back(flagObject);

    // Obstacles: a crate, a bouncing mushroom (animation frames), a spinning saw, a moving platform.
    Obstacle crate = obstacleDefinition("Crate", "crate", "barrier", 64, 64);
    crate.useGravity = true;
    crate.isDynamic = false;
    crate.collisionMasks = masks("staticObjectBody", "humanPlayer", "humanPlayer");
    PhysicsProperty crateBody;
    crateBody.rectangles = std::vector{rectangle(64, 64)};
    crate.physics = crateBody;

    Obstacle mushroom = obstacleDefinition("Mushroom", "mushroom", "bouncingMushroom", 80, 64);
    mushroom.useGravity = true;
    mushroom.isDynamic = false;
    mushroom.collisionMasks = masks("staticObjectBouncible", "humanPlayer", "humanPlayer");
    AnimationProperty bounce;
    // The bounce runs continuously: 0.12 s per frame, then a 1.2 s pause at the end of each cycle.
    bounce.frequency = "foreverAutomatically";
    bounce.moveDirection = "none";
    WaitPerAnimationFrame bounceWait;
    bounceWait.idle = 0.12;
    bounceWait.move = 0.12;
    bounce.waitPerAnimationFrame = bounceWait;
    Delays bounceDelays;
    bounceDelays.cycleEnd = 1.2;
    bounce.delays = bounceDelays;
    mushroom.animation = bounce;
    PhysicsProperty mushroomBody;
    // Two rectangles: a wide 72 x 30 one centered at y 12 and a narrow 24 x 30 one at y -16, both
    // within the 80 x 64 image.
    mushroomBody.rectangles = std::vector{rectangle(72, 30, 0, 12), rectangle(24, 30, 0, -16)};
    mushroom.physics = mushroomBody;
    // The touch sound refers to "bounce", the file `sampleSounds` writes as bounce.wav.
    mushroom.soundEffects = std::vector{sound("touch", "bounce", 0.7)};

    Obstacle saw = obstacleDefinition("Saw", "saw", "rotatingBlade", 72, 72);
    saw.useGravity = false;
    saw.isDynamic = false;
    saw.damageDirection = "all";
    // The saw kills on contact from every direction (`damageDirection` "all") and collides with
    // nothing.
    saw.collisionMasks = masks("objectCausesDeath", "humanPlayer", "none");
    PhysicsProperty sawBody;
    RadiusPhysics sawCircle;
    // A radius of 33 keeps the circle just inside the 72-point-wide image, whose half-width is 36.
    sawCircle.radius = 33;
    sawCircle.center = point(0, 0);
    sawBody.radiuses = std::vector{sawCircle};
    saw.physics = sawBody;
    RotationProperties spin;
    spin.rotation = 0;
    spin.rotateForever = true;
    spin.rotateDuration = 1.2;
    spin.rotationPin = false;
    spin.rotateType = "clockwise";
    spin.rotateDelay = 0;
    // With `rotateForever` set, the saw spins clockwise with a count of 0 and no delay, one turn
    // every 1.2 s.
    spin.rotateCount = 0;
    saw.rotationProperties = spin;

    Obstacle platform = obstacleDefinition("Platform", "platform", "movingPlatform", 128, 32);
    platform.useGravity = false;
    platform.isDynamic = false;
    platform.collisionMasks = masks("floatingFloor", "humanPlayer", "humanPlayer");
    platform.devices = std::vector{sized(128, 32)};
    // The distance (0, 60) is paired with the "upDown" move direction below.
    platform.devices->front().distance = point(0, 60);
    AnimationProperty glide;
    glide.frequency = "foreverAutomatically";
    glide.moveDirection = "upDown";
    WaitPerAnimationFrame glideWait;
    glideWait.idle = 0.5;
    glide.waitPerAnimationFrame = glideWait;
    Delays glideDelays;
    glideDelays.movement = 2;
    glideDelays.cycleEnd = 0.5;
    glide.delays = glideDelays;
    platform.animation = glide;
    PhysicsProperty platformBody;
    // The body is a thin 124 x 16 strip offset 6 points from center, narrower than the 128 x 32
    // image.
    platformBody.rectangles = std::vector{rectangle(124, 16, 0, 6)};
    platform.physics = platformBody;
    lists.obstacles.obstacles = std::vector{crate, mushroom, saw, platform};

    // Characters: a slime that walks and a bee that flies, each with its animation atlases.
    Character slime = characterDefinition("Slime", "slime", 64, 48);
    // The slime takes two hits, the bee one.
    slime.allowedTimesToHit = 2;
    slime.useGravity = true;
    slime.isDynamic = true;
    slime.collisionMasks = masks("enemyTouch", "humanPlayer", "floor,staticObjectBody");
    TargetDistances slimeTarget;
    // Range fields shrink from maximum (600) through near (320) and move (220) to attack (40), all
    // along x only; the bee uses the same order with smaller values.
    slimeTarget.maximumRange = point(600, 0);
    slimeTarget.near = point(320, 0);
    slimeTarget.move = point(220, 0);
    slimeTarget.attack = point(40, 0);
    slimeTarget.moveSpeed = 1.5;
    slime.targetDistances = slimeTarget;
    // The slime names separate "Idle" and "Move" animations; the bee passes "Fly" in both of those
    // places.
    slime.actions = Actions::make(std::nullopt, "Idle", "Move", std::nullopt, std::nullopt, "Die");
    AnimationProperty slimeAnimation;
    WaitPerAnimationFrame slimeWait;
    slimeWait.idle = 0.16;
    slimeWait.move = 0.1;
    slimeAnimation.waitPerAnimationFrame = slimeWait;
    slime.animation = slimeAnimation;
    PhysicsProperty slimeBody;
    slimeBody.polygons =
        std::vector{polygon("idle,move", {{-28, -23}, {28, -23}, {26, 2}, {0, 18}, {-26, 2}})};
    slime.physics = slimeBody;
    // Refers to the file `sampleSounds` writes as squish.wav.
    slime.soundEffects = std::vector{sound("die", "squish", 0.7)};

    Character bee = characterDefinition("Bee", "bee", 56, 48);
    bee.allowedTimesToHit = 1;
    bee.useGravity = false;
    bee.isDynamic = true;
    bee.collisionMasks = masks("enemyTouch", "humanPlayer", "staticObjectBody");
    TargetDistances beeTarget;
    beeTarget.maximumRange = point(500, 0);
    beeTarget.near = point(260, 0);
    beeTarget.move = point(160, 0);
    beeTarget.attack = point(30, 0);
    beeTarget.moveSpeed = 2;
    bee.targetDistances = beeTarget;
    bee.actions = Actions::make(std::nullopt, "Fly", "Fly", std::nullopt, std::nullopt, "Die");
    AnimationProperty beeAnimation;
    WaitPerAnimationFrame beeWait;
    beeWait.idle = 0.06;
    beeWait.move = 0.06;
    beeAnimation.waitPerAnimationFrame = beeWait;
    bee.animation = beeAnimation;
    PhysicsProperty beeBody;
    beeBody.polygons =
        std::vector{polygon("idle,move", {{-22, -14}, {20, -14}, {26, -2}, {14, 10}, {-18, 10}, {-26, -2}})};
    bee.physics = beeBody;
    lists.characters.characters = std::vector{slime, bee};

    lists.obstacles.schema = schema();
    lists.characters.schema = schema();
    // The "sample" seed keeps these identifiers apart from the template's, even for records with
    // the same name.
    finishLists(lists, "sample");
    return lists;
}

SceneConfig sampleLevel() {
    Level level;

    LevelSettings settings;
    settings.scrollOrientation = "horizontal";
    settings.sceneOrientation = "landscape";
    settings.scaleMode = "aspectFill";
    // The same 874 x 402 size as the background images painted in art.h.
    settings.size = point(874, 402);
    settings.anchorPoint = point(0.5, 0.5);
    level.settings = settings;

    // The sky and the hills repeat along the level; the clouds and the sun stand over its start.
    Background background;
    // Layers stack by z: sky 1, hills 2, clouds 3. Speeds 0, 0.3 and 0.1; only the hills carry a
    // pinned range.
    background.backgrounds = std::vector{
        backgroundImage("sky", 1, true, 0, {}),
        backgroundImage("hills", 2, true, 0.3, {"0...3000"}),
        backgroundImage("clouds", 3, false, 0.1, {}),
    };
    background.soundEffects = std::vector<GameSound>{};
    level.background = background;

    // A meadow, a pit, a raised step of earth under grass, and a long meadow to the end.
    level.ground = std::vector{
        ground("ground_grass", 8, false, 0),
        ground("ground_dirt,ground_grass", 2, true, 128),
        ground("ground_grass", 10, false, 0),
    };

    ObstacleLevelItem tower = placeObstacle("Crate", "Crate tower", 20, at(1800, 0));
    // The tower is a single placement stacked three high; the random range string is passed
    // through as written.
    tower.properties->stack = true;
    tower.properties->repeatCount = 3;
    tower.properties->devices->front().randomPositionRange = "{<0...0>,<32...32>}";
    // The saw sits at z 15, below the other obstacles at z 20.
    level.obstacles = std::vector{
        placeObstacle("Crate", "Crate", 20, at(-200, 0)),
        placeObstacle("Mushroom", "Bounce pad", 20, at(480, 0)),
        placeObstacle("Saw", "Pit saw", 15, at(651, -130)),
        placeObstacle("Platform", "Lift", 20, at(1300, 40)),
        tower,
    };

    level.characters = std::vector{
        placeCharacter("Slime", "Slime", 30, at(220, 0)),
        placeCharacter("Bee", "Bee", 35, at(1680, 60)),
        placeCharacter("Slime", "Slime guard", 30, at(2000, 0)),
    };

    // Flags at x 770 and x 2300. Their touch sound refers to checkpoint.wav.
    level.checkpoints =
        CheckPointData::make("checkpoint_flag", 0, std::vector{sound("touch", "checkpoint", 0.8)},
                             std::vector{flag(770), flag(2300)});

    Coins coins;
    coins.image = "coin";
    coins.startCoinNumber = 0;
    coins.repeatDistance = point(24, 0);
    coins.soundEffects = std::vector{sound("touch", "coin", 0.6)};
    // Three rows of 5, 3 and 3 coins. Only the last row sets `useGravity` to true.
    coins.coins =
        std::vector{coinRow(-60, -20, 5, false), coinRow(611, -10, 3, false), coinRow(1520, 0, 3, true)};
    level.coins = coins;

    Shield shield;
    shield.image = "shield";
    shield.elementName = "Shield";
    shield.isVisible = true;
    shield.timed = 15;
    shield.zPosition = 40;
    // 40 x 48 like `paintShield`. `timed` is 15, matching the "shieldTimed" class in the element
    // list.
    shield.devices = std::vector{at(1020, -10, 40, 48)};
    level.shields = Shields::make("shield", std::vector{shield}, std::vector<GameSound>{});

    // Gem names, images and classes match the three artifact elements of `sampleLists`.
    level.artifacts = Artifacts::make(std::vector{gem("Ruby", "gem_ruby", "artifact1", 1300, 84),
                                                  gem("Sapphire", "gem_sapphire", "artifact2", 1800, 120),
                                                  gem("Emerald", "gem_emerald", "artifact3", 2150, 0)},
                                      0, std::vector<GameSound>{});

    LevelEndData end;
    end.windowOffset = point(0, 0);
    end.zPosition = 500;
    // The window frame sits at z 0 and every other item at z 1, so they draw over it. "coinCount"
    // starts with the text "0".
    end.windowItems = std::vector{
        windowItem("window", "levelEnd_window", std::nullopt, 0, at(0, 0, 320, 200)),
        windowItem("title", std::nullopt, "Meadow cleared!", 1, at(0, 76)),
        windowItem("coin", "levelEnd_coin", std::nullopt, 1, at(-36, -4, 32, 32)),
        windowItem("coinCount", std::nullopt, "0", 1, at(12, -4)),
        windowItem("replay", "levelEnd_replay", std::nullopt, 1, at(0, -58, 64, 64)),
    };
    end.soundEffects = std::vector<GameSound>{};
    level.levelEnd = end;

    SceneConfig config;
    config.schema = schema();
    config.levels = std::vector{level};
    // One walk numbers every present identifier in the whole level under one seed, so their order
    // in the walk decides each identifier.
    assignIds(config, "sample/level/Meadow");
    return config;
}

std::vector<Sound> sampleSounds() {
    return {
        {"coin.wav", chime({988, 1319}, 0.06, 0.16)},
        {"checkpoint.wav", chime({523, 659, 784, 1047}, 0.08, 0.3)},
        {"bounce.wav", chime({330, 440, 587}, 0.03, 0.12)},
        {"squish.wav", chime({220, 165}, 0.05, 0.1)},
    };
}

} // namespace samplegen
