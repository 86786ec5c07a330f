#pragma once
// The read-only listing of a record that the element panels show: every top-level field of the record
// that holds a value a person can read (a text, a number, a flag or an identifier) as one row of name
// and value, the names in ascending byte order (upper case before lower case). Absent fields, fields
// holding the text "Not defined", nested records and lists give no row.
//
//     for (const RecordRow& row : recordRows(obstacle)) ...          // "alpha" / "0.5", "id" / "6F2C..."
//     recordRows(edge, RecordIds::omitted);                            // the same without identifiers
//
// propertyRow() is the row widget: the name in bold in a column 200 wide, a flexible space, the value.

#include "Trovalinth/Extensions/reflectable.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QBoxLayout;

namespace stagewright {

// One row of a listing.
struct RecordRow {
    std::string key;
    std::string value;
    friend bool operator==(const RecordRow&, const RecordRow&) = default;
};

// Whether fields that hold an identifier (a UUID) give a row.
enum class RecordIds { shown, omitted };

// The text a listed value shows: a text as it is, a flag as true or false, an integer in decimal
// digits, a decimal in its shortest form with at least one fractional digit (10.0, 0.25), an identifier
// in its upper-case form. Nothing for "Not defined", nested listings and held records or lists (and for
// identifiers when they are omitted).
std::optional<std::string> listedValueText(const trovalinth::PropertyValue& value,
                                           RecordIds ids = RecordIds::shown);

// The rows of a listing, in the listing's (ascending) key order.
std::vector<RecordRow> listingRows(const trovalinth::PropertyListing& listing,
                                   RecordIds ids = RecordIds::shown);

// The rows of a record, listed at full depth.
template <class R> std::vector<RecordRow> recordRows(const R& record, RecordIds ids = RecordIds::shown) {
    return listingRows(trovalinth::properties(record, trovalinth::deepestLimit), ids);
}

// The rows of every record of the list, one record's rows directly after the previous one's.
template <class R>
std::vector<RecordRow> recordRows(const std::vector<R>& records, RecordIds ids = RecordIds::shown) {
    std::vector<RecordRow> rows;
    for (const R& record : records) {
        std::vector<RecordRow> more = recordRows(record, ids);
        rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return rows;
}

// The row widget: a horizontal line, centred vertically, of the key in bold in a column 200 wide at its
// leading edge, a flexible space and the value, `indent` added on the leading side; a key or value too
// long for its room wraps onto further lines. The key label is named "propertyKey", the value label
// "propertyValue".
class PropertyRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int keyColumnWidth = 200;

    PropertyRow(const QString& key, const QString& value, int indent = 0, QWidget* parent = nullptr);
    QString key() const { return key_; }
    QString value() const { return value_; }
    // The key column's width (keyColumnWidth unless set).
    void setKeyColumnWidth(int width);

private:
    QString key_;
    QString value_;
    QWidget* keyLabel_ = nullptr;
};

QWidget* propertyRow(const QString& key, const QString& value, QWidget* parent = nullptr, int indent = 0);

// Appends one PropertyRow per row to the layout.
void addPropertyRows(QBoxLayout* layout, const std::vector<RecordRow>& rows, QWidget* parent, int indent = 0);

} // namespace stagewright
