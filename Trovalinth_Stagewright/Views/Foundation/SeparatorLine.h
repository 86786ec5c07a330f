#pragma once
// A line in the theme's separator colour filling its own size: a width or height of 0 leaves that side
// to the layout (0 x 1 is a horizontal rule across its row, 1 x 400 a fixed vertical divider).

#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"

#include <QPainter>
#include <QSize>
#include <QWidget>

namespace stagewright {

class SeparatorLine : public QWidget {
public:
    SeparatorLine(QSize size, QWidget* parent) : QWidget(parent) {
        if (size.width() > 0) setFixedWidth(size.width());
        if (size.height() > 0) setFixedHeight(size.height());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Theme::color(ThemeRole::separator));
    }
};

} // namespace stagewright
