#pragma once
// The product's images, drawn from the SVGs among the application's resources: "appicon" (the
// application icon) and "product_logo" (icon and name, about four times as wide as high).

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace stagewright {

// The image scaled to fit the size with its aspect ratio kept, centred, at the device pixel ratio.
// An unknown name gives a null pixmap.
QPixmap brandingImage(const QString& name, QSize size, qreal devicePixelRatio = 1.0);
QIcon applicationIcon();

} // namespace stagewright
