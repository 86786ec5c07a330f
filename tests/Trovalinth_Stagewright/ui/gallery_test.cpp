// Every control in one panel, in the light and the dark appearance (build/screenshots/controls-*.png).
#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledRangeStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/UnifiedButton.h"

#include "ui_support.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace stagewright;
using namespace stagewright::test;

namespace {

// Builds the same panel once per appearance, with every stepper kind, two section headers and
// three button states, and saves a screenshot of each.
TEST(Gallery, EveryControlInBothAppearances) {
    installTheme();
    // Fixes the locale, so numbers such as 1234.5 are formatted the same on every machine and the
    // screenshots stay comparable.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A fresh panel is built inside the loop, so every control is created under the appearance it
    // is shown in.
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        QWidget panel;
        // Without this the panel would not paint its own background, and the grab would show
        // nothing behind the controls.
        panel.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&panel);
        column->setContentsMargins(16, 12, 16, 16);
        column->setSpacing(10);

        column->addWidget(new SectionHeader("Numbers", Binding<bool>::state(true)));
        column->addWidget(new LabelledCGFloatStepper(Binding<CGFloat>::state(1234.5), "Speed ",
                                                     "points per second", {0, 5000}, 0.5, 2));
        column->addWidget(
            new LabelledCGFloatStepper(Binding<CGFloat>::state(1), "Alpha", "", {0, 1}, 0.05, 2));
        column->addWidget(new LabelledIntStepper(Binding<int64_t>::state(3), "Repeat count", "", {0, 10}, 1));
        // The two range steppers differ only in their values and precision: Int for one, CGFloat
        // for the other.
        column->addWidget(new LabelledRangeStepper(Binding<CGFloat>::state(2), Binding<CGFloat>::state(12000),
                                                   "Range", "", {0, 20000},
                                                   LabelledRangeStepper::stepperPrecision::Int));
        column->addWidget(new LabelledRangeStepper(Binding<CGFloat>::state(0.5), Binding<CGFloat>::state(2.5),
                                                   "Delay", "seconds", {0, 10},
                                                   LabelledRangeStepper::stepperPrecision::CGFloat));

        // This header's binding starts false, unlike the first one, whose binding is true.
        auto* hidden = new SectionHeader("Geometry", Binding<bool>::state(false));
        column->addWidget(hidden);
        column->addWidget(new LabelledVectorStepper(Binding<CGVector>::state({0, -9.8}), "Impulse", ""));
        column->addWidget(
            new LabelledSizeStepper(Binding<CGSize>::state({120, 60}), "Size", "", false, true, 2));
        column->addWidget(new LabelledSizeStepper(Binding<CGSize>::state({874, 402}), "Set scene size", "",
                                                  true, false, 1));
        column->addWidget(new LabelledPointStepper(Binding<CGPoint>::state({0.5, 0.5}), "Set AnchorPoint", "",
                                                   1, {0, 1}, false));
        column->addWidget(
            new LabelledPointStepper(Binding<CGPoint>::state({3, 4}), "Locked point", "", 1, {0, 10}, true));
        // The random position is bound as a text holding two ranges, not as numbers.
        column->addWidget(
            new LabelledPointRangeStepper(Binding<std::string>::state("{<0.0...10.0>,<5.0...7.0>}"),
                                          "Random position", "", 1, {0, 100}, false));

        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        auto* save = new UnifiedButton("Save", {});
        save->setSymbol("square.and.arrow.down");
        // Overrides only the fill and the foreground, both taken from theme roles, so the loading
        // button follows the appearance.
        UnifiedButtonStyle quiet;
        quiet.fill = ThemeColor::of(ThemeRole::quaternaryLabel);
        quiet.foreground = ThemeColor::of(ThemeRole::label);
        auto* loading = new UnifiedButton("Download", quiet);
        loading->setLoading(true);
        // A fixed colour rather than a theme role, so this button's colour stays the same in both
        // screenshots.
        auto* disabled =
            new UnifiedButton("Delete", UnifiedButtonStyle{ThemeColor::fixed(QColor(255, 59, 48))});
        disabled->setSymbol("trash");
        disabled->setEnabled(false);
        buttons->addWidget(save);
        buttons->addWidget(loading);
        buttons->addWidget(disabled);
        column->addLayout(buttons);

        // Width 640 and the height the layout asks for, so every row is shown uncut.
        panel.resize(640, panel.sizeHint().height());
        panel.show();
        // The second header after the pointer left it: its label hidden, its space kept.
        QEvent leave(QEvent::Leave);
        // Sent straight to the second header, as if the pointer had left it. Posted events and
        // flush() then settle its state before the grab.
        QApplication::sendEvent(hidden, &leave);
        QCoreApplication::sendPostedEvents();
        flush();
        EXPECT_TRUE(saveScreenshot(&panel, dark ? "controls-dark" : "controls-light"));
    }
    // Restores the light appearance so that later tests do not start in dark.
    Theme::setDark(false);
}

} // namespace
