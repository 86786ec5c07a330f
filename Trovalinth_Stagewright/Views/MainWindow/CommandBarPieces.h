#pragma once
// The pieces the two pop-out command bars over the main window's bottom corners are built of. At rest a
// bar is one round "plus" button; a click pops a column of commands (menu rows) above it and dims the
// window behind a backdrop that closes the column on a click, as Escape does. While a column is up the
// floating panel is hidden, unless the user hid it by hand. Rows that open a popover open it beside them. The
// bars themselves are in FileCommandBar.h and SceneCommandBar.h.

#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainMenu_Navigation.h"

#include <QAbstractButton>
#include <QColor>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;
class QShortcut;
class QVariantAnimation;
class QVBoxLayout;

namespace stagewright {

// The round floating button: a disc of the background colour with a white symbol and a soft shadow. It
// is at full opacity while active and fades to idleOpacity once idleDelay seconds passed without the
// pointer entering or leaving it (shown, it starts its first period). Entering wakes it at once. At most
// one fade is pending; the timer runs on DelayScheduler::shared(). A click runs the action only.
class CrossPlatformRoundButton : public QAbstractButton {
    Q_OBJECT
public:
    // Room around the disc for its shadow.
    static constexpr int shadowMargin = 10;
    static constexpr double fadeSeconds = 1.0;

    CrossPlatformRoundButton(const QString& systemName, double size, ThemeColor background,
                             double idleOpacity, double idleDelay, std::function<void()> action,
                             QWidget* parent = nullptr);
    ~CrossPlatformRoundButton() override;

    bool isActive() const { return isActive_; }
    // The opacity the next paint uses (it eases to idleOpacity over a second when animations are on).
    qreal drawnOpacity() const { return opacity_; }
    double idleOpacity() const { return idleOpacity_; }
    double diameter() const { return size_; }
    QString systemName() const { return systemName_; }
    bool hasPendingIdle() const { return idleTask_ != 0; }

    void scheduleIdle();
    void wake();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    // What a paint of the button depends on.
    struct PaintedLook {
        QRgb fill = 0;
        qreal opacity = 1;
        bool down = false;
        qreal ratio = 1;
        bool operator==(const PaintedLook&) const = default;
    };

    void becomeIdle();
    void setOpacity(qreal opacity);
    void paintButton(QPainter& p, const QColor& fill) const;

    QString systemName_;
    double size_;
    ThemeColor background_;
    double idleOpacity_;
    double idleDelay_;
    std::function<void()> action_;
    bool isActive_ = true;
    qreal opacity_ = 1.0;
    uint64_t idleTask_ = 0;
    QVariantAnimation* fade_ = nullptr;
    QPixmap painted_;
    PaintedLook paintedLook_;
};

// One row of a command column: a text plate and a round icon, 230 wide. `reverse` false puts the text
// then the icon at the right end; true puts the icon then the text at the left end. Only the plate and
// the icon take clicks. Colours follow isDark: light symbols on dark plates, or dark on light.
class MenuItem : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int rowWidth = 230;
    static constexpr int iconSize = 50;

    MenuItem(const QString& iconName, const QString& text, bool reverse, bool isDark,
             std::function<void()> action, QWidget* parent = nullptr);

    QString iconName() const { return iconName_; }
    bool reverse() const { return reverse_; }
    bool isDark() const { return isDark_; }
    void setIsDark(bool dark);
    // Slides in from below and fades in (when animations are on), or appears at once.
    void appear(bool animated);
    // Where the plate and the icon are painted, in the row's coordinates.
    QRect plateRect() const;
    QRect iconRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString iconName_;
    bool reverse_;
    bool isDark_;
    qreal appear_ = 1.0; // 0: below and transparent ... 1: in place
    QVariantAnimation* appearAnimation_ = nullptr;
};

// The dimming layer behind an open column: gray at 0.3 over the whole window; a click runs onClick.
class PopoutBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit PopoutBackdrop(QWidget* parent = nullptr);
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A popover that opens beside a command column's row (the foundation's Popover opens below or above
// its button): a rounded panel next to the control that presents it. It hides on Escape and on a click
// outside it; onHidden then writes the presenting flag back. A popover that survives alerts is a tool
// window with its own outside-click filter, so that an alert opened from it leaves it open behind.
class SidePopover : public QWidget {
    Q_OBJECT
public:
    SidePopover(bool survivesAlerts, QWidget* parent);
    ~SidePopover() override;

    // Replaces the content (the old one is deleted).
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    // Shows the popover beside the anchor (to its right, else to its left), centred on it vertically.
    void showBeside(QWidget* anchor);
    bool survivesAlerts() const { return survivesAlerts_; }

    std::function<void()> onHidden;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool owns(QWidget* widget) const;

    bool survivesAlerts_;
    QPointer<QWidget> content_;
};

// What the two bars share: the column above the round button, the backdrop, and the panel's steps.
class PopoutBar : public QWidget {
    Q_OBJECT
public:
    // Distance of the bar's box from the window's leading, bottom and trailing edges (the round button's
    // shadow margin already taken off).
    virtual QMargins cornerPadding() const = 0;
    // True: the bar hugs the bottom-leading corner; false: the bottom-trailing one.
    virtual bool leading() const = 0;

    bool showMenuItems() const { return showMenuItems_; }
    CrossPlatformRoundButton* roundButton() const { return roundButton_; }
    PopoutBackdrop* backdrop() const { return backdrop_; }
    // The row with that text (nullptr: none).
    MenuItem* row(const QString& text) const;
    std::vector<MenuItem*> rows() const { return rows_; }

signals:
    // The bar's size or corner changed: the window places it again.
    void placementChanged();

protected:
    PopoutBar(SceneSettings& settings, QWidget* host, QWidget* parent);
    ~PopoutBar() override;

    // Opens or closes the column; `animated` when the round button does it. Keeps the floating panel in
    // step unless the user hid it by hand.
    void toggleColumn(bool animated);
    void setShowMenuItems(bool show, bool animated);
    MenuItem* addRow(const QString& icon, const QString& text, std::function<void()> action);
    void addGap(int height);
    void finishLayout();
    FloatingWindowController* controller() const;
    // Shows the floating panel when it is hidden, hides it when it is shown.
    void flipFloatingPanel();

    SceneSettings& settings_;
    QPointer<QWidget> host_;

private:
    void applyDark();

    bool showMenuItems_ = false;
    QWidget* column_ = nullptr;
    QVBoxLayout* columnLayout_ = nullptr;
    CrossPlatformRoundButton* roundButton_ = nullptr;
    QPointer<PopoutBackdrop> backdrop_;
    QShortcut* escape_ = nullptr;
    std::vector<MenuItem*> rows_;
};

} // namespace stagewright
