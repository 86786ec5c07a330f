#pragma once
// The object library: one tab per element kind listing the workspace's definitions of that kind as
// cards in one row that scrolls sideways, under one filter text shared by all tabs. A click on a card
// adds a new element made from that definition to the level of the selected level tab (a background
// image in the Background tab). The library only reads the workspace lists; a tab works its list out
// afresh whenever it is shown or the filter changes.
//
// It is its own tool window, opened from the main window's menu; its pin button keeps it above the
// other windows.

#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"
#include "Trovalinth_Stagewright/Views/ObjectLibrary/CustomElementCellView.h"
#include "Trovalinth_Stagewright/Views/ObjectLibrary/ObjectLibraryListing.h"

#include <QAbstractButton>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QScrollArea;

namespace stagewright {

class SceneSettings;
class objectsTabView;

// The button of one listed definition: the platform's plain button with the card as its label.
class objectLibraryEntryButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int horizontalPadding = 10;
    static constexpr int verticalPadding = 8;

    objectLibraryEntryButton(SceneSettings& settings, objectLibraryEntry entry, QWidget* parent = nullptr);

    const objectLibraryEntry& entry() const { return entry_; }
    const CustomElementCellView& card() const { return card_; }
    // Looks at the picture again (when its tab is shown).
    void refreshPicture();
    // Where the card stands in the button.
    QRect cardRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    // The second press of a double click: the first press and release already clicked.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    SceneSettings& settings_;
    objectLibraryEntry entry_;
    CustomElementCellView card_;
};

// One tab's list: its row of entry buttons, in the tab's horizontal scroll area. The row is placed
// here rather than by a layout: entries hidden by the filter take no room, and only the buttons near
// the part of the row in view are shown and moved, so a keystroke in a list of thousands stays cheap.
class objectTypeTabView : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;
    static constexpr int verticalPadding = 16;

    objectTypeTabView(SceneSettings& settings, Binding<QString> searchText,
                      trovalinth::sceneObjectType valType, QWidget* parent = nullptr);

    trovalinth::sceneObjectType valType() const { return valType_; }

    // Reads the tab's list again and applies the filter; `checkPictures` looks at every picture file
    // again (the tab was shown), otherwise the cards keep the pictures they have.
    void refresh(bool checkPictures);

    // Every entry of the list, shown or hidden by the filter, in row order.
    const std::vector<objectLibraryEntryButton*>& buttons() const { return buttons_; }
    // The entries the filter lets through, in row order.
    std::vector<objectLibraryEntryButton*> shownButtons() const;
    // Where a button stands in the row (an empty rectangle while the filter hides it).
    QRect placeOf(const objectLibraryEntryButton* button) const;

    QSize sizeHint() const override { return minimumSize(); }

signals:
    void entryClicked(const objectLibraryEntry& entry);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Works out every shown button's place from the filter.
    void placeRow();
    // Shows and moves the buttons near the part of the row in view; hides the others.
    void showInView();

    SceneSettings& settings_;
    Binding<QString> searchText_;
    trovalinth::sceneObjectType valType_;
    std::vector<objectLibraryEntry> entries_;
    std::vector<objectLibraryEntryButton*> buttons_;
    std::vector<bool> passes_;
    std::vector<QRect> places_;
};

class selectObjectsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 1180;
    static constexpr int defaultHeight = 390;

    explicit selectObjectsView(SceneSettings& settings, QWidget* parent = nullptr);

    QString searchText() const { return searchText_.get(); }
    objectsTabView& tabStrip() const { return *strip_; }
    objectTypeTabView* tab(int index) const { return tabs_.at(static_cast<size_t>(index)); }
    QScrollArea* scrollArea(int index) const { return areas_.at(static_cast<size_t>(index)); }
    objectTypeTabView* selectedTab() const;

    // What a click on the entry does: with a selected level tab that has a scene, a background image
    // (Background tab) or a new element from the definition; nothing for an entry without a name.
    void add(const objectLibraryEntry& entry) const;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyAppearance();
    void rebuild();

    SceneSettings& settings_;
    Binding<QString> searchText_ = Binding<QString>::state(QString());
    objectsTabView* strip_ = nullptr;
    std::vector<objectTypeTabView*> tabs_;
    std::vector<QScrollArea*> areas_;
    // What the shown tab was last worked out for.
    int builtSelection_ = -1;
    QString builtFilter_;
    uint64_t shownCount_ = 0;
    uint64_t builtShownCount_ = 0;
};

} // namespace stagewright
