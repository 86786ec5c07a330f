#pragma once
// Comma lists of case names read into cases, and collision category lists turned into 32-bit masks.
// (from<E>(text) and toString(case) live with the enumeration machinery in Globals/enumeration.h.)

#include "Trovalinth/Globals/enumerations.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace trovalinth {

// The kinds of case-name list; the raw value of each is its case name.
#define TROVALINTH_CASES_typeList(X)                                                                         \
    X(deviceNameType) X(groundPhysicsAngleType) X(objectClassType) X(collisionType) X(actionType)
TROVALINTH_ENUMERATION(typeList, NameRaw, TROVALINTH_CASES_typeList);

// The element enumeration of each list kind.
template <typeList K> struct TypeListElementOf;
template <> struct TypeListElementOf<typeList::deviceNameType> { using type = deviceName; };
template <> struct TypeListElementOf<typeList::groundPhysicsAngleType> {
    using type = groundPhysicsAngleType;
};
template <> struct TypeListElementOf<typeList::objectClassType> { using type = objectClassType; };
template <> struct TypeListElementOf<typeList::collisionType> { using type = collisionTypes; };
template <> struct TypeListElementOf<typeList::actionType> { using type = actionType; };
template <typeList K> using TypeListElement = typename TypeListElementOf<K>::type;

// A list of cases of whichever element enumeration the kind names.
using TypeListValue =
    std::variant<std::vector<deviceName>, std::vector<groundPhysicsAngleType>, std::vector<objectClassType>,
                 std::vector<collisionTypes>, std::vector<actionType>>;

// The text without the Unicode space separators and tabs at both ends (line breaks stay).
std::string_view trimmingSpaces(std::string_view text);

// Calls `found` with the case of each item of a comma list, in order: empty items skipped, the others
// trimmed and looked up by case name; an item that names no case is skipped.
template <Enumeration E, class Found> void forEachListedCase(std::string_view text, Found&& found) {
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const auto item =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (!item.empty())
            if (auto named = from<E>(trimmingSpaces(item))) found(*named);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

// Those cases as a list.
template <Enumeration E> std::vector<E> caseList(std::string_view text) {
    std::vector<E> out;
    forEachListedCase<E>(text, [&out](E named) { out.push_back(named); });
    return out;
}

// The comma list read as cases of the kind's element enumeration; for the kinds
// groundPhysicsAngleType and objectClassType a list that yields no case is the list holding none.
template <typeList K> std::vector<TypeListElement<K>> typeToList(std::string_view text) {
    auto out = caseList<TypeListElement<K>>(text);
    if constexpr (K == typeList::groundPhysicsAngleType || K == typeList::objectClassType)
        if (out.empty()) out.push_back(TypeListElement<K>::none);
    return out;
}
// The same with the kind chosen at run time.
TypeListValue typeToList(std::string_view text, typeList type);

// The OR of the flags of the collision categories named in a comma list; names that are no case add
// nothing; 0 for none found.
uint32_t collisionBitwiseOr(std::string_view text);
// The AND of the flags named (starting from all ones); 0 when no name is a case.
uint32_t collisionBitwiseAnd(std::string_view text);
// The OR of the flags of the listed categories; 0 for the empty list.
uint32_t collisionBitwiseOr(const std::vector<collisionTypes>& list);
// For a list of any kind: the OR when it holds collision categories, otherwise 0.
uint32_t collisionBitwiseOr(const TypeListValue& list);

// True when some element, lower-cased, contains the lower-cased keyword (full Unicode lower-casing).
bool keywordContains(const std::vector<std::string>& list, std::string_view keyword);

} // namespace trovalinth
