/*
 * Trims Unicode spacing from list items, reads comma lists into case vectors for a kind chosen at
 * run time, folds collision category lists into bit masks, and matches keywords
 * case-insensitively. The trimming helpers compare each end of the text against the byte sequences
 * of the space table, and the parsing templates in the header call trimmingSpaces on every item
 * before looking up its case.
 */
#include "Trovalinth/Extensions/caselists.h"

#include <QString>
#include <array>

namespace trovalinth {

namespace {

// The Unicode space separators (general category Zs) and the horizontal tab, in UTF-8.
constexpr std::array<std::string_view, 18> spaceSequences = {
    "\t",           " ",
    "\xC2\xA0",     "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87",
    "\xE2\x80\x88", "\xE2\x80\x89",
    "\xE2\x80\x8A", "\xE2\x80\xAF",
    "\xE2\x81\x9F", "\xE3\x80\x80",
};

// Returns the byte length of the first table entry the text starts with, so a multi-byte separator
// is removed whole; 0 ends the trimming loop.
size_t leadingSpace(std::string_view text) {
    for (auto s : spaceSequences)
        if (text.starts_with(s)) return s.size();
    return 0;
}

size_t trailingSpace(std::string_view text) {
    for (auto s : spaceSequences)
        if (text.ends_with(s)) return s.size();
    return 0;
}

} // namespace

std::string_view trimmingSpaces(std::string_view text) {
    // Every space sequence begins with a tab, a blank or a lead byte and ends with a tab, a blank or a
    // continuation byte: a text between two other ASCII characters has nothing to trim.
    const auto plain = [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != ' ' && c != '\t'; };
    // E.g. "red" returns at once, while " red\t" falls through and loses one blank and one tab;
    // the result is a view into the caller's text, which must outlive it.
    if (!text.empty() && plain(text.front()) && plain(text.back())) return text;
    while (size_t n = leadingSpace(text))
        text.remove_prefix(n);
    while (size_t n = trailingSpace(text))
        text.remove_suffix(n);
    return text;
}

TypeListValue typeToList(std::string_view text, typeList type) {
    switch (type) {
    case typeList::deviceNameType:
        return typeToList<typeList::deviceNameType>(text);
    case typeList::groundPhysicsAngleType:
        return typeToList<typeList::groundPhysicsAngleType>(text);
    case typeList::objectClassType:
        return typeToList<typeList::objectClassType>(text);
    case typeList::collisionType:
        return typeToList<typeList::collisionType>(text);
    case typeList::actionType:
        return typeToList<typeList::actionType>(text);
    }
    // Only reached for a value outside the listed cases; it gives the variant's first alternative,
    // an empty device list.
    return {};
}

uint32_t collisionBitwiseOr(std::string_view text) {
    return collisionBitwiseOr(caseList<collisionTypes>(text));
}

uint32_t collisionBitwiseAnd(std::string_view text) {
    const auto found = caseList<collisionTypes>(text);
    // Without this check the all-ones start would be returned for a list with no known case; with
    // cases found, e.g. flags 0b0110 and 0b0011 give 0b0010.
    if (found.empty()) return 0;
    uint32_t mask = ~uint32_t{0};
    for (auto c : found)
        mask &= rawValue(c);
    return mask;
}

uint32_t collisionBitwiseOr(const std::vector<collisionTypes>& list) {
    uint32_t mask = 0;
    for (auto c : list)
        mask |= rawValue(c);
    return mask;
}

uint32_t collisionBitwiseOr(const TypeListValue& list) {
    if (const auto* categories = std::get_if<std::vector<collisionTypes>>(&list))
        return collisionBitwiseOr(*categories);
    return 0;
}

bool keywordContains(const std::vector<std::string>& list, std::string_view keyword) {
    const QString needle =
        QString::fromUtf8(keyword.data(), static_cast<qsizetype>(keyword.size())).toLower();
    for (const auto& element : list) {
        const QString haystack =
            QString::fromUtf8(element.data(), static_cast<qsizetype>(element.size())).toLower();
        if (haystack.contains(needle)) return true;
    }
    return false;
}

} // namespace trovalinth
