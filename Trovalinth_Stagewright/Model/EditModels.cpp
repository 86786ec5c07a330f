/*
 * Compares element definitions by kind and fields, reads one stored text from the selected
 * element's definition for a base-value row, and codes a closed range of doubles as a two-number
 * array. pickerValue reads the move direction and velocity from the definition's animation record
 * and passes every other selector to storedText. decode checks the node's form, its length, each
 * number and then the order of the bounds, and writes its output only after all of these pass.
 */
#include "Trovalinth_Stagewright/Model/EditModels.h"

namespace stagewright {

bool operator==(const ElementDefinition& a, const ElementDefinition& b) {
    if (a.index() != b.index()) return false;
    return std::visit(
        [&](const auto& left) {
            using T = std::decay_t<decltype(left)>;
            // T is the alternative that a holds, and b holds the same one because the two indexes
            // matched.
            return platform::plist::fieldsEqual(left, *std::get_if<T>(&b));
        },
        static_cast<const std::variant<GenericObject, Character, Obstacle>&>(a));
}

namespace {

// Reads one of the five stored texts that every kind of definition has at the same places.
template <class Definition> std::string storedText(const Definition& d, defaultValueType selector) {
    // An absent text reads as the empty text.
    auto text = [](const std::optional<std::string>& t) { return t.value_or(std::string()); };
    // Reads one mask through a pointer to a CollisionDetection member. If the definition has no
    // collisionMasks record, the result is empty.
    auto mask = [&](std::optional<std::string> CollisionDetection::*member) {
        return d.collisionMasks ? text((*d.collisionMasks).*member) : std::string();
    };
    switch (selector) {
    case defaultValueType::elementName:
        return text(d.elementName);
    case defaultValueType::objectClassType:
        return text(d.objectClassType);
    case defaultValueType::contact:
        return mask(&CollisionDetection::contact);
    case defaultValueType::category:
        return mask(&CollisionDetection::category);
    case defaultValueType::collision:
        return mask(&CollisionDetection::collision);
    // These two selectors live in the animation record and pickerValue handles them before calling
    // here, so here they fall through to the empty text.
    case defaultValueType::moveDirection:
    case defaultValueType::velocity:
        break;
    }
    return {};
}

} // namespace

std::string selectedObjectModel::pickerValue(defaultValueType selector) const {
    // With no definition, every selector yields the empty text.
    if (!defaultViewProperties) return {};
    return std::visit(
        [&](const auto& definition) -> std::string {
            if (selector == defaultValueType::moveDirection || selector == defaultValueType::velocity) {
                const auto& animation = definition.animation;
                if (!animation) return {};
                const auto& text =
                    selector == defaultValueType::velocity ? animation->velocity : animation->moveDirection;
                return text.value_or(std::string());
            }
            return storedText(definition, selector);
        },
        static_cast<const std::variant<GenericObject, Character, Obstacle>&>(*defaultViewProperties));
}

} // namespace stagewright

namespace platform::plist {

// Coded as [lower, upper]. For example, 0.5...2 becomes [0.5, 2.0].
Value Coding<trovalinth::ClosedRange<double>>::encode(const trovalinth::ClosedRange<double>& range) {
    Value array = Value::array();
    array.append(Value::real(range.lowerBound));
    array.append(Value::real(range.upperBound));
    return array;
}

bool Coding<trovalinth::ClosedRange<double>>::decode(Node n, trovalinth::ClosedRange<double>& out,
                                                     Decoder& d) {
    // Any node that is not an array is refused before its elements are read.
    if (n.type() != Type::Array) return d.wrongForm("an array of two numbers", n);
    // The element buffer is leased from the decoder, and n.elements then fills it with the array's
    // nodes.
    auto lease = d.elements();
    std::vector<Node>& items = lease.items();
    n.elements(items);
    // The array must hold exactly two elements. For example, [1, 2, 3] fails with "found 3".
    if (items.size() != 2)
        return d.fail("expected an array of two numbers, found " + std::to_string(items.size()));
    double bounds[2] = {0, 0};
    for (size_t i = 0; i < 2; ++i) {
        auto v = items[i].number();
        if (!v) {
            // The index is pushed so that the error names the failing element, and it is popped
            // again before returning false, whatever wrongForm returned.
            d.pushIndex(i);
            d.wrongForm("a number", items[i]);
            d.pop();
            return false;
        }
        bounds[i] = *v;
    }
    // The negated <= also refuses a NaN in either bound, because every comparison with NaN is
    // false. For example, [3, 1] fails and [2, 2] passes.
    if (!(bounds[0] <= bounds[1])) return d.fail("a range's lower bound must not exceed its upper bound");
    // out is assigned only here, so on any failure it keeps the value it had before.
    out = {bounds[0], bounds[1]};
    return true;
}

} // namespace platform::plist
