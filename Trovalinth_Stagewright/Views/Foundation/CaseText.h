#pragma once
// Names as Qt texts: a UTF-8 name, and an enumeration case by its name (how menus, tags and lists of
// cases show them).

#include "Trovalinth/Globals/enumeration.h"

#include <QString>
#include <QStringList>

#include <string_view>

namespace stagewright {

inline QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

template <trovalinth::Enumeration E> QString caseText(E value) {
    return qText(trovalinth::toString(value));
}

// Every case's name, in declaration order.
template <trovalinth::Enumeration E> QStringList caseTexts() {
    QStringList names;
    for (E value : trovalinth::allCases<E>())
        names << caseText(value);
    return names;
}

} // namespace stagewright
