#pragma once
// Shared helpers of the widget tests: the theme installed once with animations off, passes run at once,
// typing into a field, and screenshots into build/screenshots.

#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <string>

namespace stagewright::test {

inline void installTheme() {
    Theme::install();
    Theme::setAnimationsEnabled(false);
    Theme::setDark(false);
}

inline void flush() {
    UpdatePass::shared().flush();
}

// Replaces the field's text by typing and presses Return, then runs the passes.
inline void typeInto(QLineEdit* field, const QString& text, Qt::Key finish = Qt::Key_Return) {
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, finish);
    flush();
}

// A click in the middle of the widget, then the passes.
inline void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    flush();
}

inline QString screenshotPath(const QString& name) {
    const QString dir = QStringLiteral(STAGEWRIGHT_SCREENSHOTS);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

inline bool saveScreenshot(QWidget* widget, const QString& name) {
    return widget->grab().save(screenshotPath(name));
}

} // namespace stagewright::test
