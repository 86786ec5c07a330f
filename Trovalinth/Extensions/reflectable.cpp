/*
 * Out-of-line members of PropertyValue: a deep copy that gives each copy its own nested listing,
 * and accessors that return null when the value holds another kind.
 */
#include "Trovalinth/Extensions/reflectable.h"

namespace trovalinth {

// The listing sits behind a unique_ptr so that the variant can hold a map whose values are
// PropertyValue.
PropertyValue::PropertyValue(PropertyListing listing)
    : v_(Nested{std::make_unique<PropertyListing>(std::move(listing))}) {}

PropertyValue::PropertyValue(const PropertyValue& other) {
    *this = other;
}

PropertyValue& PropertyValue::operator=(const PropertyValue& other) {
    if (this == &other) return *this;
    // A unique_ptr cannot be copied, so a nested listing is copied into a fresh allocation. Every
    // other kind is copied as it is, and the if constexpr keeps Nested out of the lambda.
    if (const Nested* n = std::get_if<Nested>(&other.v_))
        v_ = Nested{std::make_unique<PropertyListing>(*n->listing)};
    else
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (!std::is_same_v<T, Nested>) v_ = value;
            },
            other.v_);
    return *this;
}

PropertyValue::~PropertyValue() = default;

const PropertyListing* PropertyValue::listing() const {
    const Nested* n = std::get_if<Nested>(&v_);
    return n ? n->listing.get() : nullptr;
}

const std::any* PropertyValue::held() const {
    const Held* h = std::get_if<Held>(&v_);
    return h ? &h->value : nullptr;
}

bool PropertyValue::isNotDefined() const {
    const std::string* t = text();
    return t && *t == notDefinedText;
}

} // namespace trovalinth
