// The scene's own pictures, drawn when the resources have none.

#include "Trovalinth_Stagewright/Scene/sceneArtwork.h"

#include "platform/scene/texture.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <map>

namespace stagewright {

namespace {

constexpr int kPixels = 100; // drawn at 2x for a 50 x 50 point arrow

// A rounded dark square with a white triangle pointing in the direction (angle in degrees, 0: right).
QImage arrow(double degrees) {
    QImage image(kPixels, kPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 200), 3));
    p.setBrush(QColor(30, 30, 30, 170));
    p.drawRoundedRect(QRectF(4, 4, kPixels - 8, kPixels - 8), 18, 18);
    p.translate(kPixels / 2.0, kPixels / 2.0);
    p.rotate(-degrees);
    QPainterPath triangle;
    triangle.moveTo(24, 0);
    triangle.lineTo(-16, -24);
    triangle.lineTo(-16, 24);
    triangle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(triangle);
    return image;
}

// A green target ring: where an element touched another.
QImage snapMarker() {
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 200, 80), 8));
    p.setBrush(QColor(40, 200, 80, 60));
    p.drawEllipse(QRectF(8, 8, 64, 64));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 200, 80));
    p.drawEllipse(QRectF(30, 30, 20, 20));
    return image;
}

QImage drawn(const std::string& name) {
    if (name == "NavLeft") return arrow(180);
    if (name == "NavRight") return arrow(0);
    if (name == "NavTop") return arrow(90);
    if (name == "NavBottom") return arrow(270);
    return snapMarker();
}

} // namespace

std::shared_ptr<platform::SKTexture> sceneArtwork(const std::string& name) {
    auto resource = platform::SKTexture::named(name);
    if (resource && !resource->isPlaceholder()) return resource;
    static std::map<std::string, std::shared_ptr<platform::SKTexture>> own;
    auto& texture = own[name];
    if (!texture) texture = std::make_shared<platform::SKTexture>(drawn(name), 2.0);
    return texture;
}

} // namespace stagewright
