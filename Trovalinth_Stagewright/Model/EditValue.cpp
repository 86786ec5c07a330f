/*
 * Compiles EditValue's copying, moving, destruction and equality once, and renders any held
 * alternative as log text. description visits the value and picks one branch per alternative type
 * at compile time. Lists are rendered item by item through itemText, which quotes and escapes
 * texts.
 */
#include "Trovalinth_Stagewright/Model/EditValue.h"

#include "platform/foundation/numbertext.h"

#include <type_traits>

namespace stagewright {

namespace {

// Tells std::vector alternatives apart from the rest, so every list shares one branch in
// description.
template <class T> struct IsList : std::false_type {};
template <class T> struct IsList<std::vector<T>> : std::true_type {};

// Quotes a text and puts a backslash before each quote or backslash. For example, a"b becomes
// "a\"b". Any other item, such as an enumeration case, goes through toString.
template <class T> std::string itemText(const T& item) {
    if constexpr (std::is_same_v<T, std::string>) {
        std::string out = "\"";
        for (char c : item) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out + "\"";
    } else {
        return std::string(toString(item));
    }
}

} // namespace

// Defaulted here rather than in the header, so the variant's large special members are compiled
// only in this file.
EditValue::EditValue() = default;
EditValue::EditValue(const EditValue& other) = default;
EditValue::EditValue(EditValue&& other) noexcept = default;
EditValue& EditValue::operator=(const EditValue& other) = default;
EditValue& EditValue::operator=(EditValue&& other) noexcept = default;
EditValue::~EditValue() = default;

bool operator==(const EditValue& a, const EditValue& b) {
    // Compared as plain variants: values of different alternatives are unequal, and values of the
    // same alternative compare by that type's ==.
    return static_cast<const EditValue::variant&>(a) == static_cast<const EditValue::variant&>(b);
}

std::string description(const EditValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, double>) {
                return platform::numberText(v);
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_integral_v<T>) {
                // Covers both int64_t and int32_t.
                return std::to_string(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, CGPoint> || std::is_same_v<T, CGSize> ||
                                 std::is_same_v<T, CGVector>) {
                return platform::description(v);
            } else if constexpr (std::is_same_v<T, UUID>) {
                return v.uuidString();
            } else if constexpr (std::is_same_v<T, PhysicsProperty>) {
                // Prints nil when the record has no identifier.
                return "PhysicsProperty(id: " + (v.id ? v.id->uuidString() : std::string("nil")) + ")";
            } else if constexpr (IsList<T>::value) {
                std::string out = "[";
                for (size_t i = 0; i < v.size(); ++i) {
                    // Inserts a separator before every item after the first, so [] stays empty and
                    // one item gets no comma.
                    if (i) out += ", ";
                    out += itemText(v[i]);
                }
                return out + "]";
            } else {
                // The remaining alternatives are single enumeration cases, printed by their case
                // name.
                return std::string(toString(v));
            }
        },
        value);
}

} // namespace stagewright
