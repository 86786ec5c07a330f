#pragma once
// The inspector pane of the main window: the toolbar, then the tab area with a segmented strip over the
// content of the chosen tab. The strip offers the tabs that suit the selected element's kind; the
// content follows the shared tab index (SceneSettings.selectedInspectorTabButton) alone, so a tab chosen
// for one element stays when another kind is selected. A content is made anew whenever the index
// changes and kept while it stays.
//
// The pane owns the two sheets its toolbar opens (the physics-shape editor and the base-element
// overview); each brings the floating navigation panel back when it has been dismissed, however that
// happened. The pane's flags start false whenever it is built (the main window builds it each time the
// inspector is shown).

#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>

class QToolButton;
class QVBoxLayout;

namespace stagewright {

class InspectorToolbar;

// The pane's colours: its content area is painted in the window background of the appearance.
struct InspectorTheme {
    ThemeColor background;
    static const InspectorTheme& standard();
};

class InspectorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int idealWidth = 450;
    static constexpr int tabCount = 5;

    InspectorView(SceneSettings& sceneSettings, const InspectorTheme& theme = InspectorTheme::standard(),
                  QWidget* parent = nullptr);
    ~InspectorView() override;

    // The strip's caption, symbol and whether the segment is offered for the kind.
    static QString tabCaption(int index);
    static QString tabSymbol(int index);
    static bool isTabOffered(int index, sceneObjectType kind);

    const projectTabPtr& selectedTab() const { return selectedTab_; }
    InspectorToolbar* toolbar() const { return toolbar_; }
    QToolButton* segment(int index) const { return segments_[static_cast<size_t>(index)]; }
    // The content shown and the index it was made for (-1 and nullptr: the empty area).
    QWidget* content() const { return content_; }
    int64_t contentIndex() const { return contentIndex_; }
    QWidget* contentArea() const { return contentArea_; }

    bool isImagePhysicsPresented() const { return isImagePhysicsPresented_; }
    void setImagePhysicsPresented(bool presented);
    bool isShowBaseElementsPresented() const { return isShowBaseElementsPresented_; }
    void setShowBaseElementsPresented(bool presented);
    bool showinggroundAnglePopover() const { return showinggroundAnglePopover_; }
    void setShowinggroundAnglePopover(bool shown) { showinggroundAnglePopover_ = shown; }
    // The sheets while they are open.
    QDialog* imagePhysicsSheet() const { return imagePhysicsSheet_; }
    QDialog* baseElementsSheet() const { return baseElementsSheet_; }

    QSize sizeHint() const override;

private:
    void followTab();
    void refreshStrip();
    void refreshContent();
    void applyTheme();
    void choose(int index);
    void sheetFinished(QDialog* sheet);

    SceneSettings& settings_;
    InspectorTheme theme_;
    projectTabPtr selectedTab_;
    QMetaObject::Connection tabConnection_;
    InspectorToolbar* toolbar_ = nullptr;
    QWidget* tabArea_ = nullptr;
    QWidget* strip_ = nullptr;
    std::array<QToolButton*, tabCount> segments_{};
    QWidget* contentArea_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    QPointer<QWidget> content_;
    int64_t contentIndex_ = -1;
    bool isImagePhysicsPresented_ = false;
    bool isShowBaseElementsPresented_ = false;
    bool showinggroundAnglePopover_ = false;
    QPointer<QDialog> imagePhysicsSheet_;
    QPointer<QDialog> baseElementsSheet_;
};

} // namespace stagewright
