#pragma once
// The check-mark list of ground physics angle types, shown in a popover of the Primary list. One row per
// type (none left out), in the order getPickerContent gives; a row is ticked while the selected
// element's list holds its type. A tap removes every copy of the type from the list, or appends it, and
// then sends the whole list to the tab's scene (nothing is sent without a scene; the model keeps the
// change). The list keeps the order of ticking, not the order of the rows, and stays open after a tap.
//
// Hover: entering or leaving a row is handled on the next event-loop turn; the row under the pointer is
// painted blue and shows the pointing-hand cursor (pushed and popped in balanced pairs, popped as well
// when the row hides or goes). Colours follow SceneSettings::isDark.

#include "Trovalinth_Stagewright/Model/SceneSettings.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QAbstractButton;

namespace stagewright {

class GroundAngleRow;

class GroundAngleList : public QWidget {
    Q_OBJECT
public:
    GroundAngleList(const SceneSettings& sceneSettings, projectTabPtr selectedTab, QWidget* parent = nullptr);
    ~GroundAngleList() override;

    // The rows, top to bottom, and the type each stands for.
    std::vector<QAbstractButton*> rows() const;
    trovalinth::groundPhysicsAngleType rowValue(int index) const;
    bool isTicked(int index) const;
    // The name of the row under the pointer; empty after the pointer left a row, nothing before it
    // entered one.
    const std::optional<std::string>& hoverGroundItemSelected() const { return hover_; }

    // Ticks or unticks the type, as a tap on its row does.
    void toggle(trovalinth::groundPhysicsAngleType value);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class GroundAngleRow;
    void rowEntered(GroundAngleRow* row);
    void rowLeft(GroundAngleRow* row);
    void refresh();
    bool isDark() const;

    const SceneSettings& settings_;
    projectTabPtr tab_;
    std::vector<GroundAngleRow*> rows_;
    std::optional<std::string> hover_;
};

} // namespace stagewright
