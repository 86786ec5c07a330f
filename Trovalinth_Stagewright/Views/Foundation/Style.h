#pragma once
// The look shared by every labelled stepper: sizes in points and colours as theme roles.

#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"

namespace stagewright {

struct Style {
    double height = 32;
    double labelWidth = 64;
    double buttonWidth = 16;
    double buttonHeight = 20;
    double buttonPadding = 4;
    ThemeColor backgroundColor = ThemeColor::of(ThemeRole::quaternaryLabel);
    // Carried for callers; the steppers never draw with it.
    ThemeColor activeButtonColor = ThemeColor::of(ThemeRole::label);
    ThemeColor inactiveButtonColor = ThemeColor::of(ThemeRole::tertiaryLabel);
    ThemeColor buttonColor = ThemeColor::of(ThemeRole::label, 0.5);
    ThemeColor titleColor = ThemeColor::of(ThemeRole::label);
    ThemeColor descriptionColor = ThemeColor::of(ThemeRole::secondaryLabel);
    ThemeColor valueColor = ThemeColor::of(ThemeRole::label);

    static Style defaultStyle() { return Style{}; }

    friend bool operator==(const Style&, const Style&) = default;
};

} // namespace stagewright
