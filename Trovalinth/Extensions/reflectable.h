#pragma once
// A generic listing of a configuration record's own content: every stored field by name with its
// value, the fields of nested records as nested listings. One algorithm, driven by the record's field
// list (fieldList(), see platform/plist/fields.h), serves every record; no record writes its listing
// by hand.
//
//     PropertyListing listing = properties(level, deepestLimit);
//     listing.at("settings").listing()->at("scaleMode").text();   // "aspectFill"
//
// How a child value is stored, in this order:
//   - an absent optional of any kind: the text "Not defined";
//   - a text, flag, number, 64-bit integer, 32-bit integer or UUID (or an optional holding one): that
//     value;
//   - anything else (a record, a list, an optional holding a record or a list): the value unchanged,
//     or, below the limit, its nested listing when that listing is not empty. A present optional has
//     the single child "some"; a list has no named children, so it is never expanded.

#include <any>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/foundation/uuid.h"
#include "platform/plist/fields.h"

namespace trovalinth {

class PropertyValue;
// Field names to values; std::map, so iteration runs in ascending order of the names.
using PropertyListing = std::map<std::string, PropertyValue, std::less<>>;

// The one marker of absence in a listing.
inline constexpr std::string_view notDefinedText = "Not defined";
// The limit every caller of the editor uses: expand everything.
inline constexpr int64_t deepestLimit = std::numeric_limits<int64_t>::max();

// A value of a listing that carries its own kind.
class PropertyValue {
public:
    enum class Kind { text, flag, number, integer, int32, uuid, listing, held };

    explicit PropertyValue(std::string text) : v_(std::move(text)) {}
    explicit PropertyValue(std::string_view text) : v_(std::string(text)) {}
    explicit PropertyValue(const char* text) : v_(std::string(text)) {}
    explicit PropertyValue(bool flag) : v_(flag) {}
    explicit PropertyValue(double number) : v_(number) {}
    explicit PropertyValue(int64_t integer) : v_(integer) {}
    explicit PropertyValue(int32_t integer) : v_(integer) {}
    explicit PropertyValue(const platform::UUID& uuid) : v_(uuid) {}
    explicit PropertyValue(PropertyListing listing);
    // A record, list or optional kept exactly as the record holds it.
    template <class T> static PropertyValue holding(const T& value) {
        PropertyValue p;
        p.v_ = Held{std::any(value)};
        return p;
    }

    PropertyValue(const PropertyValue& other);
    PropertyValue& operator=(const PropertyValue& other);
    PropertyValue(PropertyValue&&) noexcept = default;
    PropertyValue& operator=(PropertyValue&&) noexcept = default;
    ~PropertyValue();

    Kind kind() const { return static_cast<Kind>(v_.index()); }

    // The value when it is of that kind, otherwise nothing.
    const std::string* text() const { return std::get_if<std::string>(&v_); }
    std::optional<bool> flag() const { return get<bool>(); }
    std::optional<double> number() const { return get<double>(); }
    std::optional<int64_t> integer() const { return get<int64_t>(); }
    std::optional<int32_t> int32() const { return get<int32_t>(); }
    std::optional<platform::UUID> uuid() const { return get<platform::UUID>(); }
    const PropertyListing* listing() const;
    // The held value (records, lists and optionals at the limit, and unexpandable values).
    const std::any* held() const;
    // The held value as T when it is one, otherwise nothing.
    template <class T> const T* held() const {
        const std::any* a = held();
        return a ? std::any_cast<T>(a) : nullptr;
    }

    // True for the text "Not defined".
    bool isNotDefined() const;

private:
    PropertyValue() = default;
    template <class T> std::optional<T> get() const {
        if (const T* p = std::get_if<T>(&v_)) return *p;
        return std::nullopt;
    }
    struct Nested {
        std::unique_ptr<PropertyListing> listing;
    };
    struct Held {
        std::any value;
    };
    std::variant<std::string, bool, double, int64_t, int32_t, platform::UUID, Nested, Held> v_;
};

namespace reflect {

template <class T>
inline constexpr bool isPlainValue =
    std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_same_v<T, double> ||
    std::is_same_v<T, int64_t> || std::is_same_v<T, int32_t> || std::is_same_v<T, platform::UUID>;

template <class T> PropertyListing children(const T& value, int64_t depth, int64_t limit);

// Stores one named child of a value listed at `depth`.
template <class T>
void store(PropertyListing& out, const char* name, const T& child, int64_t depth, int64_t limit) {
    if constexpr (platform::plist::isOptional<T>) {
        if (!child) {
            out.insert_or_assign(name, PropertyValue(notDefinedText));
            return;
        }
        if constexpr (isPlainValue<typename T::value_type>) {
            out.insert_or_assign(name, PropertyValue(*child));
            return;
        }
    } else if constexpr (isPlainValue<T>) {
        out.insert_or_assign(name, PropertyValue(child));
        return;
    }
    if constexpr (!isPlainValue<T>) {
        if (depth != limit) {
            PropertyListing nested = children(child, depth + 1, limit);
            if (!nested.empty()) {
                out.insert_or_assign(name, PropertyValue(std::move(nested)));
                return;
            }
        }
        out.insert_or_assign(name, PropertyValue::holding(child));
    }
}

// The listing of a value's named children, the value listed at `depth`: a record's fields, the
// "some" of a present optional; nothing for lists and everything else.
template <class T> PropertyListing children(const T& value, int64_t depth, int64_t limit) {
    PropertyListing out;
    if constexpr (platform::plist::Record<T>) {
        platform::plist::forEachField(
            value, [&](const char* key, const auto& field) { store(out, key, field, depth, limit); });
    } else if constexpr (platform::plist::isOptional<T>) {
        if (value) store(out, "some", *value, depth, limit);
    }
    return out;
}

} // namespace reflect

struct Level;
struct LevelSettings;
struct Background;
struct BackgroundImage;
struct PinnedRange;
struct GroundSection;
struct GameSound;
struct ObstacleLevelItem;
struct DeviceProperties;
struct Obstacle;
struct Character;
struct CollisionDetection;
struct AnimationProperty;
struct EdgePhysics;
struct PolyPhysics;
struct RadiusPhysics;
struct RectanglePhysics;
struct RotationProperties;
struct GenericObject;

// The records that offer a listing; no other record lists its properties (CharacterLevelItem, for
// one, does not). A record of a test may opt in by specialising this.
template <class R> inline constexpr bool isReflectable = false;
template <> inline constexpr bool isReflectable<Level> = true;
template <> inline constexpr bool isReflectable<LevelSettings> = true;
template <> inline constexpr bool isReflectable<Background> = true;
template <> inline constexpr bool isReflectable<BackgroundImage> = true;
template <> inline constexpr bool isReflectable<PinnedRange> = true;
template <> inline constexpr bool isReflectable<GroundSection> = true;
template <> inline constexpr bool isReflectable<GameSound> = true;
template <> inline constexpr bool isReflectable<ObstacleLevelItem> = true;
template <> inline constexpr bool isReflectable<DeviceProperties> = true;
template <> inline constexpr bool isReflectable<Obstacle> = true;
template <> inline constexpr bool isReflectable<Character> = true;
template <> inline constexpr bool isReflectable<CollisionDetection> = true;
template <> inline constexpr bool isReflectable<AnimationProperty> = true;
template <> inline constexpr bool isReflectable<EdgePhysics> = true;
template <> inline constexpr bool isReflectable<PolyPhysics> = true;
template <> inline constexpr bool isReflectable<RadiusPhysics> = true;
template <> inline constexpr bool isReflectable<RectanglePhysics> = true;
template <> inline constexpr bool isReflectable<RotationProperties> = true;
template <> inline constexpr bool isReflectable<GenericObject> = true;

// The record's listing; `limit` is the nesting depth at which expansion stops (the record itself is
// at depth 0; a negative limit, or one beyond the deepest nesting, expands everything).
template <platform::plist::Record R>
requires isReflectable<R> PropertyListing properties(const R& record, int64_t limit) {
    return reflect::children(record, 0, limit);
}

} // namespace trovalinth
