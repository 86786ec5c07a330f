/*
 * Exercises the generic listing built by properties(record, limit) with small local records. Leaf
 * has two optional plain fields, Middle has a required Leaf and an optional list of Leafs, Empty
 * has no fields, and Sample has every plain kind plus required, optional and list-valued records.
 * Sample is opted in through isReflectable and reaches the other types only as fields; each type
 * names its fields in a constexpr fieldList. The tests walk the results with nested and names to
 * pin down which values the limit turns into nested listings and which stay held values. They also
 * check that copies of listings and values are independent.
 */
#include "Trovalinth/Extensions/reflectable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace trovalinth;
using platform::UUID;

namespace {

// Both fields are optional, so a default Leaf lists each of them as "Not defined".
struct Leaf {
    using Self = Leaf;
    std::optional<std::string> name;
    std::optional<bool> enabled;
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(name), PLIST_FIELD(enabled)};
    }
};

// A required Leaf, expanded whenever the limit allows, beside an optional list that is at most
// wrapped in "some" and never expanded.
struct Middle {
    using Self = Middle;
    Leaf leaf;
    std::optional<std::vector<Leaf>> leaves;
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(leaf), PLIST_FIELD(leaves)};
    }
};

// It has no fields, so its listing would be empty. The deep test expects it to be held as the
// record value instead of an empty nested listing.
struct Empty {
    using Self = Empty;
    static constexpr auto fieldList() { return platform::plist::FieldList{}; }
};

// Sixteen fields, which is the size checked below. The non-optional plain defaults are the exact
// values the first test reads back, and every optional starts absent.
struct Sample {
    using Self = Sample;
    std::optional<UUID> id;
    std::string text = "hello";
    bool flag = false;
    double number = 2.5;
    int64_t integer = -7;
    int32_t small = 12;
    std::optional<std::string> maybeText;
    std::optional<bool> maybeFlag;
    std::optional<double> maybeNumber;
    std::optional<int64_t> maybeInteger;
    std::optional<int32_t> maybeSmall;
    Middle middle;
    std::optional<Middle> maybeMiddle;
    std::vector<Leaf> list;
    std::optional<std::vector<Leaf>> maybeList;
    Empty empty;
    static constexpr auto fieldList() {
        return platform::plist::FieldList{
            PLIST_FIELD(id),           PLIST_FIELD(text),       PLIST_FIELD(flag),
            PLIST_FIELD(number),       PLIST_FIELD(integer),    PLIST_FIELD(small),
            PLIST_FIELD(maybeText),    PLIST_FIELD(maybeFlag),  PLIST_FIELD(maybeNumber),
            PLIST_FIELD(maybeInteger), PLIST_FIELD(maybeSmall), PLIST_FIELD(middle),
            PLIST_FIELD(maybeMiddle),  PLIST_FIELD(list),       PLIST_FIELD(maybeList),
            PLIST_FIELD(empty)};
    }
};

} // namespace

// The sample records take part in the listing like the configuration records that offer it.
namespace trovalinth {
// Opts Sample in. Leaf, Middle and Empty get no specialization and are listed only as fields of
// Sample.
template <> inline constexpr bool isReflectable<Sample> = true;
} // namespace trovalinth

namespace {

// Fails non-fatally and returns a static empty listing when the value is not a nested listing, so
// chained lookups can continue.
const PropertyListing& nested(const PropertyValue& value) {
    static const PropertyListing none;
    const PropertyListing* listing = value.listing();
    EXPECT_NE(listing, nullptr) << "not a nested listing";
    return listing ? *listing : none;
}

// Names in iteration order, compared below against lists in byte order.
std::vector<std::string> names(const PropertyListing& listing) {
    std::vector<std::string> out;
    for (const auto& [name, value] : listing)
        out.push_back(name);
    return out;
}

} // namespace

TEST(Reflectable, PlainValuesKeepTheirKindAndAbsenceIsNotDefined) {
    // Plain fields are expected to read the same at every limit tried, flat or deep.
    for (const int64_t limit : {int64_t{0}, int64_t{1}, int64_t{-1}, deepestLimit}) {
        Sample s;
        const PropertyListing all = properties(s, limit);
        // There is one entry per field, present or not, because absent optionals are listed as
        // "Not defined" rather than left out.
        EXPECT_EQ(all.size(), 16u);
        for (const char* absent : {"id", "maybeText", "maybeFlag", "maybeNumber", "maybeInteger",
                                   "maybeSmall", "maybeMiddle", "maybeList"})
            EXPECT_TRUE(all.at(absent).isNotDefined()) << absent << " at limit " << limit;
        EXPECT_EQ(*all.at("text").text(), "hello");
        // A false flag stays a flag; only absence maps to "Not defined".
        EXPECT_EQ(all.at("flag").flag(), false); // a flag, not "Not defined"
        EXPECT_EQ(all.at("number").number(), 2.5);
        EXPECT_EQ(all.at("integer").integer(), -7);
        EXPECT_EQ(all.at("small").int32(), 12);
        // The int32 field keeps its own kind: integer() does not widen it and returns nullopt.
        EXPECT_EQ(all.at("small").integer(), std::nullopt);

        const UUID id;
        s.id = id;
        // These values look like absence (empty text, false, a negative fraction), yet each must
        // still read back as a present value of its kind.
        s.maybeText = "";
        s.maybeFlag = false;
        s.maybeNumber = -0.5;
        // 2^40 = 1099511627776 is outside the int32 range. Reading it back unchanged shows that
        // the 64-bit kind is kept without narrowing.
        s.maybeInteger = int64_t{1} << 40;
        s.maybeSmall = -3;
        const PropertyListing present = properties(s, limit);
        // Present optionals of plain kinds are unwrapped, never wrapped in "some".
        EXPECT_EQ(present.at("id").uuid(), id);
        EXPECT_EQ(*present.at("maybeText").text(), "");
        EXPECT_EQ(present.at("maybeFlag").flag(), false);
        EXPECT_EQ(present.at("maybeNumber").number(), -0.5);
        EXPECT_EQ(present.at("maybeInteger").integer(), int64_t{1} << 40);
        EXPECT_EQ(present.at("maybeSmall").int32(), -3);
    }
}

// Builds every shape the deep walk checks: a named inner leaf, a present optional Middle with two
// leaves, a three-entry list and a present but empty optional list.
TEST(Reflectable, DeepestListingExpandsRecordsAndWrapsPresentOptionals) {
    Sample s;
    s.middle.leaf.name = "inner";
    s.maybeMiddle = Middle{};
    s.maybeMiddle->leaves = std::vector<Leaf>{Leaf{}, Leaf{}};
    s.list = {Leaf{"a", true}, Leaf{"b", false}, Leaf{}};
    s.maybeList = std::vector<Leaf>{};

    // All of these limits expand Sample fully. 3 is the smallest positive limit that reaches
    // someMiddle's leaf: maybeMiddle's "some" wrapper is level one, its Middle is level two and
    // that Middle's leaf is level three.
    for (const int64_t limit : {int64_t{-1}, int64_t{-100}, int64_t{3}, int64_t{50}, deepestLimit}) {
        const PropertyListing all = properties(s, limit);
        // A required nested record is its own listing.
        const PropertyListing& middle = nested(all.at("middle"));
        EXPECT_EQ(names(middle), (std::vector<std::string>{"leaf", "leaves"}));
        const PropertyListing& leaf = nested(middle.at("leaf"));
        EXPECT_EQ(*leaf.at("name").text(), "inner");
        EXPECT_TRUE(leaf.at("enabled").isNotDefined());
        EXPECT_TRUE(middle.at("leaves").isNotDefined());

        // A present optional record: "some" holding the record's listing.
        const PropertyListing& maybeMiddle = nested(all.at("maybeMiddle"));
        EXPECT_EQ(names(maybeMiddle), (std::vector<std::string>{"some"}));
        const PropertyListing& someMiddle = nested(maybeMiddle.at("some"));
        // The optional Middle is a fresh default, so the name set on s.middle does not show up
        // here.
        EXPECT_TRUE(nested(someMiddle.at("leaf")).at("name").isNotDefined());
        // A present optional list: "some" holding the list itself.
        const PropertyListing& leaves = nested(someMiddle.at("leaves"));
        EXPECT_EQ(names(leaves), (std::vector<std::string>{"some"}));
        ASSERT_NE(leaves.at("some").held<std::vector<Leaf>>(), nullptr);
        EXPECT_EQ(leaves.at("some").held<std::vector<Leaf>>()->size(), 2u);

        // Lists are never expanded: stored as the list value, none of their records' fields appear.
        const auto* list = all.at("list").held<std::vector<Leaf>>();
        ASSERT_NE(list, nullptr) << limit;
        EXPECT_EQ(list->size(), 3u);
        EXPECT_EQ((*list)[1].name, "b");
        // A list has no nested listing even at the deepest limit.
        EXPECT_EQ(all.at("list").listing(), nullptr);
        const PropertyListing& maybeList = nested(all.at("maybeList"));
        ASSERT_NE(maybeList.at("some").held<std::vector<Leaf>>(), nullptr);
        EXPECT_TRUE(maybeList.at("some").held<std::vector<Leaf>>()->empty());

        // A record without fields has an empty listing, so it is stored as the record.
        EXPECT_NE(all.at("empty").held<Empty>(), nullptr);
    }
}

TEST(Reflectable, LimitStopsExpansion) {
    Sample s;
    s.middle.leaf.name = "inner";
    s.maybeMiddle = Middle{};
    s.maybeList = std::vector<Leaf>{Leaf{}};

    // Limit 0: flat; nested records, lists and present optional records are values.
    const PropertyListing flat = properties(s, 0);
    ASSERT_NE(flat.at("middle").held<Middle>(), nullptr);
    EXPECT_EQ(*flat.at("middle").held<Middle>()->leaf.name, "inner");
    // At limit 0 the optional record keeps its optional wrapper: the held type is
    // std::optional<Middle>, not Middle.
    ASSERT_NE(flat.at("maybeMiddle").held<std::optional<Middle>>(), nullptr);
    EXPECT_TRUE(flat.at("maybeMiddle").held<std::optional<Middle>>()->has_value());
    ASSERT_NE(flat.at("maybeList").held<std::optional<std::vector<Leaf>>>(), nullptr);
    EXPECT_EQ(flat.at("middle").listing(), nullptr);

    // Limit 1: required records expanded one level, a present optional record is "some" holding
    // the record value unexpanded.
    const PropertyListing one = properties(s, 1);
    const PropertyListing& middle = nested(one.at("middle"));
    // One level reaches only middle's own fields, so its leaf is still a Leaf value that carries
    // the name.
    ASSERT_NE(middle.at("leaf").held<Leaf>(), nullptr);
    EXPECT_EQ(*middle.at("leaf").held<Leaf>()->name, "inner");
    const PropertyListing& maybeMiddle = nested(one.at("maybeMiddle"));
    EXPECT_NE(maybeMiddle.at("some").held<Middle>(), nullptr);
    // The present optional list also gets its "some" wrapper at limit 1, holding the vector.
    EXPECT_NE(nested(one.at("maybeList")).at("some").held<std::vector<Leaf>>(), nullptr);

    // Limit 2: the optional record's own fields appear, its records stop there.
    const PropertyListing two = properties(s, 2);
    // Trace at limit 2. On the optional side, maybeMiddle's "some" uses level one and the Middle
    // under it uses level two, so that Middle's leaf stays a Leaf value. On the required side,
    // middle uses only level one, so middle.leaf becomes a listing with a name entry.
    const PropertyListing& some = nested(nested(two.at("maybeMiddle")).at("some"));
    EXPECT_NE(some.at("leaf").held<Leaf>(), nullptr);
    EXPECT_TRUE(some.at("leaves").isNotDefined());
    EXPECT_EQ(nested(nested(two.at("middle")).at("leaf")).count("name"), 1u);
}

// Checks that a copied listing owns its nested listings, and that assignment replaces a value's
// kind.
TEST(Reflectable, ValuesCopyDeeply) {
    Sample s;
    PropertyListing original = properties(s, deepestLimit);
    PropertyListing copy = original;
    // Clearing the source must leave the copy's nested listings intact.
    original.clear();
    // The name was never set on the default Sample, so the deepest value reads the "Not defined"
    // text.
    EXPECT_EQ(*nested(nested(copy.at("middle")).at("leaf")).at("name").text(), notDefinedText);
    PropertyValue v(std::string("x"));
    // Assigning a nested listing over a text value turns it into a listing.
    v = copy.at("middle");
    EXPECT_NE(v.listing(), nullptr);
    // isNotDefined compares the exact text, so a lowercase spelling counts as ordinary text.
    EXPECT_EQ(PropertyValue("Not defined").isNotDefined(), true);
    EXPECT_EQ(PropertyValue("not defined").isNotDefined(), false);
    // A bool builds a flag value.
    EXPECT_EQ(PropertyValue(true).kind(), PropertyValue::Kind::flag);
}
