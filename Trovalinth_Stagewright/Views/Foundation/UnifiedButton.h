#pragma once
// The settings window's button: a filled, rounded, self-painted button. While loading it shows a
// spinner in place of its label; pressed, its fill fades to 0.7; disabled (itself or any window around
// it), the whole button draws at 0.5. The Tab key reaches it; it then shows the focus ring.

#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"

#include <QAbstractButton>

class QPainter;
class QVariantAnimation;

namespace stagewright {

struct UnifiedButtonStyle {
    ThemeColor fill = ThemeColor::of(ThemeRole::accent);
    ThemeColor foreground = ThemeColor::fixed(Qt::white);
    double cornerRadius = 8;
    double verticalPadding = 8;
    double horizontalPadding = 16;
    bool isLoading = false;

    friend bool operator==(const UnifiedButtonStyle&, const UnifiedButtonStyle&) = default;
};

class UnifiedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit UnifiedButton(const QString& text, UnifiedButtonStyle style = {}, QWidget* parent = nullptr);
    ~UnifiedButton() override;

    const UnifiedButtonStyle& buttonStyle() const { return style_; }
    void setButtonStyle(const UnifiedButtonStyle& style);
    void setLoading(bool loading);
    bool isLoading() const { return style_.isLoading; }
    // A symbol drawn before the text, in the foreground colour.
    void setSymbol(const QString& name);

    // What the next paint uses: the fill's opacity (0.7 while pressed) and the whole button's (0.5 while
    // disabled).
    qreal fillOpacity() const;
    qreal contentOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintFocus(QPainter& p) const;
    void animatePress(bool down);
    void updateSpinner();
    QSize contentSize() const;

    UnifiedButtonStyle style_;
    QString symbol_;
    qreal press_ = 0; // 0 released ... 1 pressed
    qreal spin_ = 0;  // spinner angle in turns
    QVariantAnimation* pressAnimation_ = nullptr;
    QVariantAnimation* spinAnimation_ = nullptr;
};

} // namespace stagewright
