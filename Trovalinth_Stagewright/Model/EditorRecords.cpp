/*
 * Supplies the text order behind the records' name-only operator< and sorts asset rows. Pairs of
 * pure-ASCII texts compare bytewise. Any other pair is first composed to NFC through Qt, so
 * canonically equivalent spellings compare equal.
 */
#include "Trovalinth_Stagewright/Model/EditorRecords.h"

#include <QString>

#include <algorithm>

namespace stagewright {

namespace {

bool isASCII(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

std::string composed(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))
        .normalized(QString::NormalizationForm_C)
        .toStdString();
}

} // namespace

bool textLess(std::string_view a, std::string_view b) {
    // UTF-8 bytes compare in the order of the scalars they encode.
    if (isASCII(a) && isASCII(b)) return a < b;
    return composed(a) < composed(b);
}

void sortFileItems(std::vector<fileItem>& items) {
    // A stable sort, so rows whose names compare equal (such as "a.png" and "a.jpg") keep the
    // order they arrived in.
    std::stable_sort(items.begin(), items.end());
}

} // namespace stagewright
