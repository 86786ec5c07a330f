// The check every screenshot runs: texts that do not fit their widget are found, texts that fit are not.

#include "tests/Trovalinth_Stagewright/ui/ui_support.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <gtest/gtest.h>

using namespace stagewright;

// Each case builds one widget in a fresh 400 by 200 window. clippedTexts must report exactly one
// text when the widget is too small for its text, and none otherwise. Every case uses the same
// 25-character text, so only the widget's size decides.
TEST(ClippedTexts, FindsLabelsButtonsAndMenusTooSmallForTheirText) {
    test::installTheme();
    const QString text = QStringLiteral("Remove from parent at end");
    const struct {
        const char* name;
        std::function<QWidget*(QWidget*)> make;
        bool cut;
    } cases[] = {
        {"label", [&](QWidget* p) { return new QLabel(text, p); }, false},
        {"narrow label",
         [&](QWidget* p) {
             auto* w = new QLabel(text, p);
             w->setFixedWidth(40);
             return w;
         },
         true},
        {"wrapping label, two lines high",
         [&](QWidget* p) {
             auto* w = new QLabel(text, p);
             w->setWordWrap(true);
             w->setFixedWidth(110);
             // The fixed height comes from heightForWidth at the fixed 110-pixel width, so every
             // wrapped line fits and nothing is reported.
             w->setFixedHeight(w->heightForWidth(110));
             return w;
         },
         false},
        {"wrapping label, one line high",
         [&](QWidget* p) {
             auto* w = new QLabel(text, p);
             w->setWordWrap(true);
             // A single font line of height at 110 pixels is shorter than the wrapped text needs,
             // so the text counts as clipped even though wrapping is on.
             w->setFixedSize(110, w->fontMetrics().height());
             return w;
         },
         true},
        {"button", [&](QWidget* p) { return new QPushButton(text, p); }, false},
        {"narrow button",
         [&](QWidget* p) {
             auto* w = new QPushButton(text, p);
             w->setFixedWidth(50);
             return w;
         },
         true},
        {"menu",
         [&](QWidget* p) {
             auto* w = new QComboBox(p);
             w->addItem(text);
             return w;
         },
         false},
        {"narrow menu",
         [&](QWidget* p) {
             auto* w = new QComboBox(p);
             w->addItem(text);
             w->setFixedWidth(60);
             return w;
         },
         true},
    };
    for (const auto& c : cases) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // AlignLeft keeps the widget at its own width instead of stretching it across the window.
        // The stretch below keeps it from growing in height. Together they make the set sizes the
        // ones that get measured.
        layout->addWidget(c.make(&window), 0, Qt::AlignLeft);
        layout->addStretch(1);
        window.resize(400, 200);
        window.grab(); // lays the window out as a screenshot does
        EXPECT_EQ(test::clippedTexts(&window).size(), c.cut ? 1 : 0) << c.name;
    }
}
