#pragma once
// Enumerations in coded records are written as their raw values: an integer, or a text for the
// enumerations whose raw values are texts. Reading refuses a value that is no case's raw value.

#include <string>
#include <type_traits>
#include <utility>

#include "Trovalinth/Globals/enumeration.h"
#include "platform/plist/coding.h"

namespace platform::plist {

template <trovalinth::Enumeration E> struct Coding<E> {
    using Raw = trovalinth::RawValueType<E>;

    static Value encode(E value) {
        if constexpr (std::is_integral_v<Raw>)
            return Value::integer(static_cast<int64_t>(trovalinth::rawValue(value)));
        else
            return Value::string(std::string(trovalinth::rawValue(value)));
    }

    static void write(XMLWriter& w, E value) {
        if constexpr (std::is_integral_v<Raw>)
            w.integer(static_cast<int64_t>(trovalinth::rawValue(value)));
        else
            w.string(std::string_view(trovalinth::rawValue(value)));
    }

    static bool decode(Node n, E& out, Decoder& d) {
        if constexpr (std::is_integral_v<Raw>) {
            int64_t v;
            if (!decodeInteger(n, v, d)) return false;
            std::optional<E> found;
            if (std::in_range<Raw>(v)) found = trovalinth::fromRawValue<E>(static_cast<Raw>(v));
            if (!found) return d.fail("no case has the raw value " + std::to_string(v));
            out = *found;
        } else {
            auto s = n.string();
            if (!s) return d.wrongForm("a string", n);
            auto found = trovalinth::fromRawValue<E>(Raw(*s));
            if (!found) return d.fail("no case has the raw value \"" + std::string(*s) + "\"");
            out = *found;
        }
        return true;
    }
};

} // namespace platform::plist
