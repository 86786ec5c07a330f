#pragma once
// What every configuration record shares: its field list (one PLIST_FIELD per field, in declaration
// order, the key being the field's own name), and, where a record has them, equality and hashing
// over all of its fields and identity by its `id`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Trovalinth/Structs/heapoptional.h"
#include "platform/foundation/uuid.h"
#include "platform/plist/fields.h"

namespace trovalinth {

using platform::UUID;

// Records identified by their `id` field declare `static constexpr bool isIdentifiable = true;`.
template <class T>
concept Identifiable = requires {
    requires T::isIdentifiable;
    T{}.id;
};

template <Identifiable T> const std::optional<UUID>& identity(const T& record) {
    return record.id;
}

// Gives every id a value holds (a record's own `id` and those of the records, lists and optional
// values inside it) a new value, so that a record made from another shares no id with it. An absent
// id stays absent.
template <class T> void renewIds(T& value) {
    if constexpr (platform::plist::isOptional<T>) {
        if (value) renewIds(*value);
    } else if constexpr (platform::plist::isVector<T>) {
        for (auto& item : value)
            renewIds(item);
    } else if constexpr (platform::plist::Record<T>) {
        platform::plist::forEachField(value, [](const char* key, auto& field) {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, std::optional<UUID>>) {
                if (field && std::string_view(key) == "id") field = UUID();
            } else {
                renewIds(field);
            }
        });
    }
}

} // namespace trovalinth

// After a record, in its namespace: == over all fields in declaration order.
#define TROVALINTH_EQUALITY(Type)                                                                            \
    inline bool operator==(const Type& a, const Type& b) {                                                   \
        return ::platform::plist::fieldsEqual(a, b);                                                         \
    }
