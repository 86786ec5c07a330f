#pragma once
// The frame of the object library: a strip of square icon tabs, a flexible space, the "Filter" field
// bound to the library's search text, a divider and the pin button; below a padded divider, the
// selected tab's content. The strip measures the width it has: from 1100 points on, its squares are
// 80 points with their titles shown, below that 40 points with the titles hidden (keeping their place).
// The pin button toggles whether the window showing the library stays above the other windows.

#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"
#include "Trovalinth_Stagewright/Views/ObjectLibrary/HoverCursor.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <vector>

class QLineEdit;
class QStackedWidget;

namespace stagewright {

class SceneSettings;

// One tab handed to the strip.
struct objectLibraryTabEntry {
    QString title;
    QString icon;
    QWidget* view = nullptr;
};

// A square of the strip: a tab, or the pin button (which carries no title and more padding).
class objectLibraryStripButton : public QAbstractButton {
    Q_OBJECT
public:
    objectLibraryStripButton(SceneSettings& settings, QString symbol, QString title, int padding,
                             QWidget* parent = nullptr);

    void setSide(int side, bool titleShown);
    int side() const { return side_; }
    bool isTitleShown() const { return titleShown_; }
    bool isHovered() const { return hovered_; }
    // The gray fill behind it: a selected tab, or a hovered square.
    bool isFilled() const { return hovered_ || selected_; }
    void setSelected(bool selected);
    // The symbol is drawn in the accent colour while marked (the pin while the window stays on top).
    void setMarked(bool marked);
    bool isMarked() const { return marked_; }
    // The colour of its symbol and title now.
    QColor foreground() const;
    const HoverCursor& cursor() const { return cursor_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHovered(bool hovered);

    SceneSettings& settings_;
    QString symbol_;
    QString title_;
    int padding_;
    int side_ = 40;
    bool titleShown_ = false;
    bool hovered_ = false;
    bool selected_ = false;
    bool marked_ = false;
    HoverCursor cursor_;
};

class objectsTabView : public QWidget {
    Q_OBJECT
public:
    static constexpr int largeWidth = 1100;
    static constexpr int largeSide = 80;
    static constexpr int smallSide = 40;
    static constexpr int stripHorizontalPadding = 10;
    static constexpr int stripVerticalPadding = 5;

    objectsTabView(SceneSettings& settings, Binding<QString> searchText,
                   std::vector<objectLibraryTabEntry> tabs, QWidget* parent = nullptr);

    int selection() const { return selection_; }
    int count() const { return static_cast<int>(buttons_.size()); }
    // The width the strip measures (its own width less its side padding) and the squares' side.
    int availableWidth() const;
    int squareSide() const { return side_; }
    bool areTitlesShown() const { return side_ == largeSide; }

    objectLibraryStripButton* tabButton(int index) const { return buttons_.at(static_cast<size_t>(index)); }
    objectLibraryStripButton* pinButton() const { return pin_; }
    QLineEdit* filterField() const { return filter_; }
    QWidget* selectedView() const;

    static QString pinImage() { return QStringLiteral("square.2.layers.3d.bottom.filled"); }
    static QString pinToolTip() {
        return QStringLiteral("Toggle between window remaining on top of all other windows.");
    }

signals:
    void selectionChanged(int selection);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void select(int index);
    void applyWidth();
    void togglePinned();

    SceneSettings& settings_;
    Binding<QString> searchText_;
    std::vector<objectLibraryStripButton*> buttons_;
    objectLibraryStripButton* pin_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QStackedWidget* content_ = nullptr;
    int selection_ = 0;
    int side_ = 0;
};

} // namespace stagewright
