/*
 * Holds one colour value: four double channels, named constant colours, a copy with a new alpha,
 * and exact member-wise equality. A default-constructed colour is all zeros, the same as
 * clearColor().
 */
#pragma once
// Colours of the scene layer: red, green, blue and alpha in 0...1 (not premultiplied).

namespace platform {

struct SKColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    constexpr SKColor() = default;
    // Alpha defaults to 1, so SKColor(1, 0, 0) is opaque red.
    constexpr SKColor(double r, double g, double b, double a = 1.0) : red(r), green(g), blue(b), alpha(a) {}

    static constexpr SKColor clearColor() { return {0, 0, 0, 0}; }
    static constexpr SKColor blackColor() { return {0, 0, 0, 1}; }
    static constexpr SKColor whiteColor() { return {1, 1, 1, 1}; }
    static constexpr SKColor grayColor() { return {0.5, 0.5, 0.5, 1}; }
    static constexpr SKColor redColor() { return {1, 0, 0, 1}; }
    static constexpr SKColor greenColor() { return {0, 1, 0, 1}; }
    static constexpr SKColor blueColor() { return {0, 0, 1, 1}; }
    static constexpr SKColor yellowColor() { return {1, 1, 0, 1}; }

    constexpr SKColor withAlphaComponent(double a) const { return {red, green, blue, a}; }
    // Compares each channel exactly, with no tolerance.
    friend constexpr bool operator==(const SKColor&, const SKColor&) = default;
};

} // namespace platform
