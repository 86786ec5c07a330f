/*
 * Turns a record's property listing into rows of name and value text, and builds the widgets that
 * show those rows. listedValueText maps each value kind either to display text or to nothing.
 * listingRows walks the listing in its key order and keeps only the values that gave text.
 * PropertyRow lays out one row as a fixed-width bold key label, a stretch and a right-aligned
 * value label. propertyRow and addPropertyRows are thin builders over that class.
 */
#include "Trovalinth_Stagewright/Views/Panels/RecordListing.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "platform/foundation/numbertext.h"

#include <QBoxLayout>
#include <QHBoxLayout>

namespace stagewright {

using trovalinth::PropertyValue;

std::optional<std::string> listedValueText(const PropertyValue& value, RecordIds ids) {
    switch (value.kind()) {
    case PropertyValue::Kind::text:
        // The not-defined check applies only to the text kind; other kinds always give text,
        // except identifiers when omitted.
        if (value.isNotDefined()) return std::nullopt;
        return *value.text();
    case PropertyValue::Kind::flag:
        return std::string(*value.flag() ? "true" : "false");
    case PropertyValue::Kind::number:
        return platform::numberText(*value.number());
    case PropertyValue::Kind::integer:
        return std::to_string(*value.integer());
    case PropertyValue::Kind::int32:
        return std::to_string(*value.int32());
    case PropertyValue::Kind::uuid:
        // With RecordIds::omitted, a UUID field returns nothing, so listingRows leaves no row for
        // it.
        if (ids == RecordIds::omitted) return std::nullopt;
        return value.uuid()->uuidString();
    case PropertyValue::Kind::listing:
    case PropertyValue::Kind::held:
        return std::nullopt;
    }
    // Reached only when the kind holds a value outside the listed enumerators; it gives no row,
    // like the nested kinds.
    return std::nullopt;
}

std::vector<RecordRow> listingRows(const trovalinth::PropertyListing& listing, RecordIds ids) {
    std::vector<RecordRow> rows;
    rows.reserve(listing.size());
    // The listing is a std::map over std::string: its order is byte order.
    for (const auto& [key, value] : listing)
        if (std::optional<std::string> text = listedValueText(value, ids))
            rows.push_back({key, std::move(*text)});
    return rows;
}

PropertyRow::PropertyRow(const QString& key, const QString& value, int indent, QWidget* parent)
    : QWidget(parent), key_(key), value_(value) {
    setObjectName(QStringLiteral("propertyRow"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(indent, 2, 0, 2);
    line->setSpacing(kRowSpacing);
    auto* keyLabel =
        new TextLabel(key, Theme::font(TextStyle::body, QFont::Bold), ThemeColor::of(ThemeRole::label), this);
    keyLabel->setObjectName(QStringLiteral("propertyKey"));
    // The fixed width lines keys up in one column across rows; setKeyColumnWidth later changes it
    // through keyLabel_.
    keyLabel->setFixedWidth(keyColumnWidth);
    keyLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    keyLabel->setWordWrap(true);
    auto* valueLabel =
        new TextLabel(value, Theme::font(TextStyle::body), ThemeColor::of(ThemeRole::label), this);
    valueLabel->setObjectName(QStringLiteral("propertyValue"));
    valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    valueLabel->setWordWrap(true);
    line->addWidget(keyLabel, 0, Qt::AlignVCenter);
    // The stretch pushes the value label to the trailing edge, whatever the key's length.
    line->addStretch(1);
    line->addWidget(valueLabel, 0, Qt::AlignVCenter);
    // Only the key label is kept, because setKeyColumnWidth is the only member that reaches a
    // label after construction.
    keyLabel_ = keyLabel;
}

void PropertyRow::setKeyColumnWidth(int width) {
    keyLabel_->setFixedWidth(width);
}

QWidget* propertyRow(const QString& key, const QString& value, QWidget* parent, int indent) {
    return new PropertyRow(key, value, indent, parent);
}

void addPropertyRows(QBoxLayout* layout, const std::vector<RecordRow>& rows, QWidget* parent, int indent) {
    // Rows are appended in the vector's order, after any widgets already in the layout; an empty
    // vector adds nothing.
    for (const RecordRow& row : rows)
        layout->addWidget(new PropertyRow(QString::fromStdString(row.key), QString::fromStdString(row.value),
                                          indent, parent));
}

} // namespace stagewright
