#pragma once
// Records as lists of fields, and the visitors over those lists.
//
// A record lists its fields once, in declaration order, each with its key (the field's own name):
//
//     struct Sound {
//         using Self = Sound;
//         std::optional<platform::UUID> id;
//         std::string type;
//         static constexpr auto fieldList() {
//             return platform::plist::FieldList{PLIST_FIELD(id), PLIST_FIELD(type)};
//         }
//     };
//
// A field whose type is std::optional<...> is optional (absent values are left out when writing
// and stay absent when reading); any other field is required. Everything that treats records as a
// whole (writing, reading, equality, hashing, listings) visits that one list:
//
//     forEachField(record, [](const char* key, auto& value) { ... });      // one record
//     forEachField(a, b, [](const char* key, auto& va, auto& vb) { ... }); // two side by side

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/foundation/uuid.h"
#include "platform/geometry/geometry.h"

namespace platform::plist {

template <class R, class T> struct Field {
    const char* name;
    T R::*member;
};

template <class R, class T> constexpr Field<R, T> field(const char* name, T R::*member) {
    return {name, member};
}

// The key is the field's own name, letter for letter.
#define PLIST_FIELD(name) ::platform::plist::field(#name, &Self::name)

// A record's fields in declaration order, one slot per field. Every file that includes a record
// builds its list, and a std::tuple of a few dozen fields, through the overloads of its
// constructors, costs the compiler seconds in each of them.
template <size_t I, class F> struct FieldSlot { F field; };
template <class Indices, class... F> struct FieldSlots;
template <size_t... I, class... F> struct FieldSlots<std::index_sequence<I...>, F...> : FieldSlot<I, F>... {
    constexpr explicit FieldSlots(F... fields) : FieldSlot<I, F>{fields}... {}
    static constexpr size_t size = sizeof...(F);
    // visit(field...): every field at once, in declaration order.
    template <class V> constexpr decltype(auto) apply(V&& visit) const {
        return visit(static_cast<const FieldSlot<I, F>&>(*this).field...);
    }
};
template <class... F> struct FieldList : FieldSlots<std::index_sequence_for<F...>, F...> {
    using FieldList::FieldSlots::FieldSlots;
};
template <class... F> FieldList(F...) -> FieldList<F...>;

template <class T>
concept Record = requires {
    T::fieldList();
};

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T> inline constexpr bool isOptional = IsOptional<std::remove_cvref_t<T>>::value;
template <class T> inline constexpr bool isVector = IsVector<std::remove_cvref_t<T>>::value;

// Calls visitor(key, field) for every field of the record in declaration order; the fields are
// const when the record is.
template <class R, class V> void forEachField(R& record, V&& visitor) {
    std::remove_const_t<R>::fieldList().apply(
        [&](const auto&... f) { (visitor(f.name, record.*(f.member)), ...); });
}

// Calls visitor(key, fieldOfA, fieldOfB) for every field of two records of the same type.
template <class R, class V> void forEachField(const R& a, const R& b, V&& visitor) {
    R::fieldList().apply([&](const auto&... f) { (visitor(f.name, a.*(f.member), b.*(f.member)), ...); });
}

template <Record R> constexpr size_t fieldCount() {
    return decltype(R::fieldList())::size;
}

// The record's keys in declaration order (each key is its field's name).
template <Record R> constexpr auto fieldNames() {
    return R::fieldList().apply(
        [](const auto&... f) { return std::array<const char*, sizeof...(f)>{f.name...}; });
}

// The position of the field whose key is exactly this text, or nothing.
template <Record R> constexpr std::optional<size_t> fieldIndex(std::string_view key) {
    constexpr auto names = fieldNames<R>();
    for (size_t i = 0; i < names.size(); ++i)
        if (key == names[i]) return i;
    return std::nullopt;
}

// ---- equality and hashing -----------------------------------------------------------------------------

// Texts compare by their characters under Unicode canonical equivalence ("é" precomposed equals "e"
// with a combining accent); their hash agrees with that.
bool textEqual(std::string_view a, std::string_view b);
size_t textHash(std::string_view text);

template <class T> bool valueEqual(const T& a, const T& b);

// Field by field in declaration order; numbers compare numerically (0 equals -0, NaN equals
// nothing), an absent value equals only an absent one, lists by length and then pairwise.
template <Record R> bool fieldsEqual(const R& a, const R& b) {
    return R::fieldList().apply(
        [&](const auto&... f) { return (valueEqual(a.*(f.member), b.*(f.member)) && ...); });
}

template <class T> bool valueEqual(const T& a, const T& b) {
    if constexpr (isOptional<T>) {
        if (a.has_value() != b.has_value()) return false;
        return !a.has_value() || valueEqual(*a, *b);
    } else if constexpr (isVector<T>) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!valueEqual(a[i], b[i])) return false;
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return textEqual(a, b);
    } else if constexpr (Record<T>) {
        return fieldsEqual(a, b);
    } else {
        return a == b;
    }
}

class Hasher {
public:
    void add(uint64_t v) {
        h_ = (h_ ^ (v + 0x9e3779b97f4a7c15ull + (h_ << 6) + (h_ >> 2))) * 0x100000001b3ull;
    }
    size_t value() const { return static_cast<size_t>(h_); }

private:
    uint64_t h_ = 0xcbf29ce484222325ull;
};

template <class T> void hashValue(Hasher& h, const T& v);

// All fields in declaration order, a presence marker ahead of each optional value and the element
// count ahead of each list, so that equal records hash equally.
template <Record R> void hashFields(Hasher& h, const R& r) {
    R::fieldList().apply([&](const auto&... f) { (hashValue(h, r.*(f.member)), ...); });
}

template <class T> void hashValue(Hasher& h, const T& v) {
    if constexpr (isOptional<T>) {
        h.add(v.has_value() ? 1 : 0);
        if (v) hashValue(h, *v);
    } else if constexpr (isVector<T>) {
        h.add(v.size());
        for (const auto& item : v)
            hashValue(h, item);
    } else if constexpr (std::is_same_v<T, std::string>) {
        h.add(textHash(v));
    } else if constexpr (std::is_floating_point_v<T>) {
        const double d = v == 0 ? 0.0 : static_cast<double>(v); // -0 hashes as 0
        h.add(std::hash<double>{}(d));
    } else if constexpr (Record<T>) {
        hashFields(h, v);
    } else if constexpr (std::is_same_v<T, CGPoint>) {
        hashValue(h, v.x);
        hashValue(h, v.y);
    } else if constexpr (std::is_same_v<T, CGSize>) {
        hashValue(h, v.width);
        hashValue(h, v.height);
    } else {
        h.add(std::hash<T>{}(v));
    }
}

template <Record R> size_t recordHash(const R& r) {
    Hasher h;
    hashFields(h, r);
    return h.value();
}

} // namespace platform::plist

// std::hash for a record with equality, so it can be kept in unordered sets and maps.
#define PLIST_HASHABLE(Type)                                                                                 \
    template <> struct std::hash<Type> {                                                                     \
        size_t operator()(const Type& value) const noexcept { return ::platform::plist::recordHash(value); } \
    }
