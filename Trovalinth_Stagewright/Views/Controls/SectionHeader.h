#pragma once
// The header line of a collapsible section: the title (frozen at creation) on the left, an optional
// image after it, and at the right edge "Hide" or "Show" in the accent colour. One click anywhere on the
// header flips the caller's isOn once. The label shows at first and afterwards only while the pointer is
// over the header (the change is posted to the next event-loop turn); hidden, it keeps its space.

#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"

namespace stagewright {

class SectionHeader : public QWidget {
    Q_OBJECT
public:
    SectionHeader(const QString& title, Binding<bool> isOn, const QString& onLabel = QStringLiteral("Hide"),
                  const QString& offLabel = QStringLiteral("Show"), QWidget* toggleImage = nullptr,
                  bool hidingLabel = false, QWidget* parent = nullptr);

    QString title() const { return title_; }
    bool hidingLabel() const { return hidingLabel_; }
    // The text the label reads now ("Hide" or "Show").
    QString labelText() const;
    TextLabel* label() const { return label_; }
    TextLabel* titleLabel() const { return titleLabel_; }
    QWidget* toggleImage() const { return toggleImage_; }

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void toggle();
    void postHover(bool inside);
    void refresh();

    const QString title_;
    Binding<bool> isOn_;
    QString onLabel_;
    QString offLabel_;
    QWidget* toggleImage_;
    bool hidingLabel_;
    bool pressed_ = false;
    TextLabel* titleLabel_;
    TextLabel* label_;
};

} // namespace stagewright
