#pragma once
// What every configuration record shares: its field list (one PLIST_FIELD per field, in declaration
// order, the key being the field's own name), and, where a record has them, equality and hashing
// over all of its fields and identity by its `id`.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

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

} // namespace trovalinth

// After a record, in its namespace: == over all fields in declaration order.
#define TROVALINTH_EQUALITY(Type)                                                                            \
    inline bool operator==(const Type& a, const Type& b) {                                                   \
        return ::platform::plist::fieldsEqual(a, b);                                                         \
    }
