#pragma once
// The entries of the editor's value pickers: for one list kind (pickerType), the rows a menu picker
// offers, each a text with the tag the picker's selection takes when it is chosen. The owner of the
// picker keeps the selection and decides what a choice does. Every build reads the document afresh.

#include "Trovalinth_Stagewright/Model/SceneSettings.h"

#include <QString>

#include <vector>

class QComboBox;

namespace stagewright {

// One row of a picker: a choosable entry, or a section header (never choosable).
struct PickerRow {
    QString text;
    QString tag;
    bool isHeader = false;

    friend bool operator==(const PickerRow&, const PickerRow&) = default;
};

class getPickerContent {
public:
    getPickerContent(const SceneSettings& sceneSettings, projectTabPtr selectedTab, pickerType kind);

    pickerType kind() const { return kind_; }
    // The rows of the kind, built now from the current state. Kinds without rows of their own give none.
    std::vector<PickerRow> rows() const;

    // Fills a menu picker with the rows (headers as disabled, bold items) and selects the row whose tag
    // equals the selection (none when no row does). Signals of the picker are blocked meanwhile.
    static void fill(QComboBox* picker, const std::vector<PickerRow>& rows, const QString& selection);
    // The tag of the picker's current row (empty when none).
    static QString selectedTag(const QComboBox* picker);

private:
    std::vector<PickerRow> nodeList() const;
    static std::vector<PickerRow> scaled();

    const SceneSettings& sceneSettings_;
    projectTabPtr selectedTab_;
    pickerType kind_;
};

} // namespace stagewright
