#pragma once
// One card of the object library: the definition's picture (when it has one), its name, its object
// class and its two physics flags, in a column 150 points wide. The card only draws; the library's
// button around it owns the click. It has no padding, background or hover of its own.

#include "Trovalinth/Globals/enumerations.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

class QPainter;

namespace stagewright {

class CustomElementCellView {
public:
    static constexpr int width = 150;
    static constexpr int pictureHeight = 100;
    static constexpr int spacing = 6;

    CustomElementCellView() = default;
    CustomElementCellView(std::string buttonTitle, std::string buttonImage,
                          std::optional<std::string> buttonImageType, std::string buttonClass,
                          bool buttonUseGravity, bool buttonIsDynamic, trovalinth::sceneObjectType valType);

    // Asks the library's picture store for the picture; `check` looks at the file again.
    void loadPicture(bool check);

    const std::string& buttonTitle() const { return buttonTitle_; }
    const std::string& buttonImage() const { return buttonImage_; }
    const std::optional<std::string>& buttonImageType() const { return buttonImageType_; }
    const std::string& buttonClass() const { return buttonClass_; }
    bool buttonUseGravity() const { return buttonUseGravity_; }
    bool buttonIsDynamic() const { return buttonIsDynamic_; }
    trovalinth::sceneObjectType valType() const { return valType_; }

    bool hasPicture() const { return picture_.has_value(); }
    const std::optional<QImage>& picture() const { return picture_; }
    // The texts of the rows below the picture, top to bottom: title, class, gravity, dynamic.
    QStringList lines() const;

    QSize size() const;
    // The picture's 150 x 100 frame, and where the picture stands in it (aspect fit).
    QRect pictureFrame() const;
    QRect pictureRect() const;

    // Draws the card with its top left corner at the painter's origin.
    void paint(QPainter& painter, bool dark) const;

private:
    void layOut();

    std::string buttonTitle_;
    std::string buttonImage_;
    std::optional<std::string> buttonImageType_;
    std::string buttonClass_;
    bool buttonUseGravity_ = false;
    bool buttonIsDynamic_ = false;
    trovalinth::sceneObjectType valType_ = trovalinth::sceneObjectType::none;

    std::optional<QImage> picture_;
    int titleHeight_ = 0;
    int lineHeight_ = 0;
};

} // namespace stagewright
