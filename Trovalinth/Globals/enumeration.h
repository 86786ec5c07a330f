#pragma once
// Common machinery of the engine's enumerations: each enumeration is an `enum class` whose
// enumerators are declared in case order (0, 1, 2, ...) and an `EnumTraits` specialisation holding
// one table of its cases with their names and raw values, in declaration order.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace trovalinth {

template <class E, class Raw> struct EnumCase {
    E value;
    std::string_view name;
    Raw raw;
};

// Specialised per enumeration with `using RawType = ...;` and
// `static constexpr std::array<EnumCase<E, RawType>, N> cases = {...};` in declaration order.
template <class E> struct EnumTraits;

template <class E>
concept Enumeration = requires {
    EnumTraits<E>::cases;
};

template <Enumeration E> using RawValueType = typename EnumTraits<E>::RawType;

template <Enumeration E> constexpr size_t caseCount() {
    return EnumTraits<E>::cases.size();
}

// Every case once, in declaration order.
template <Enumeration E> constexpr std::array<E, caseCount<E>()> allCases() {
    std::array<E, caseCount<E>()> out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = EnumTraits<E>::cases[i].value;
    return out;
}

template <Enumeration E> constexpr const EnumCase<E, RawValueType<E>>& enumCase(E value) {
    return EnumTraits<E>::cases[static_cast<size_t>(value)];
}

// The case name, which files and settings store.
template <Enumeration E> constexpr std::string_view toString(E value) {
    return enumCase(value).name;
}

template <Enumeration E> constexpr RawValueType<E> rawValue(E value) {
    return enumCase(value).raw;
}

// The case with this raw value, or nothing.
template <Enumeration E> constexpr std::optional<E> fromRawValue(const RawValueType<E>& raw) {
    for (const auto& c : EnumTraits<E>::cases)
        if (c.raw == raw) return c.value;
    return std::nullopt;
}

// The first case whose name equals the text exactly (case-sensitive), or nothing.
template <Enumeration E> constexpr std::optional<E> from(std::string_view name) {
    for (const auto& c : EnumTraits<E>::cases)
        if (c.name == name) return c.value;
    return std::nullopt;
}

} // namespace trovalinth
