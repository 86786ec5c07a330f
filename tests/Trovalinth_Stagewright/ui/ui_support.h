#pragma once
// Shared helpers of the widget tests: the theme installed once with animations off, passes run at once,
// typing into a field, and screenshots into build/screenshots, which also find text that does not fit.

#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QStringList>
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

// The shown text field under `root` with that placeholder (the last such; nullptr: none).
inline QLineEdit* shownField(QWidget* root, const QString& placeholder) {
    QLineEdit* found = nullptr;
    for (QLineEdit* field : root->findChildren<QLineEdit*>())
        if (field->isVisible() && field->placeholderText() == placeholder) found = field;
    return found;
}

// A wheel turn of `notches` notches (positive: away from the user) with the pointer at the middle of
// the widget, delivered as the application delivers one from the window system, which QTest cannot
// send: the first widget under the pointer, from the innermost out, whose focus policy takes the focus
// from the wheel gets the focus; then the turn goes to the innermost widget under the pointer and on to
// each widget around it until one takes it. Runs the passes; returns the widget under the pointer.
QWidget* turnWheel(QWidget* over, int notches);

inline QString screenshotPath(const QString& name) {
    const QString dir = QStringLiteral(STAGEWRIGHT_SCREENSHOTS);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// What of a window's texts does not fit: a label or button whose text is wider than its
// rectangle, or (wrapping) taller, or a one-line label that elides its text. Each as "class 'text'".
QStringList clippedTexts(QWidget* root);

// Saves the widget's picture as build/screenshots/<name>.png, and checks it (a window, a sheet, a
// popover's content): each of its texts that does not fit fails the test.
bool saveScreenshot(QWidget* widget, const QString& name);

// The colour most of the picture's pixels have (its background, for a window or a control).
QColor dominantColour(const QImage& image);

// The share of the picture's pixels within `tolerance` of the colour in every channel; a translucent
// colour is taken as drawn over `under`.
double shareOfColour(const QImage& image, const QColor& colour, int tolerance = 24,
                     const QColor& under = Qt::white);

} // namespace stagewright::test
