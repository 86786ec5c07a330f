/*
 * Renders the SVG images compiled into this library's resources as pixmaps, and builds the
 * application icon from five rendered sizes.
 */
#include "Trovalinth_Stagewright/App/Branding.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

// The images are compiled into this static library; naming the resource here links it in.
static void registerBrandingResource() {
    Q_INIT_RESOURCE(Branding);
}

namespace stagewright {

QPixmap brandingImage(const QString& name, QSize size, qreal devicePixelRatio) {
    registerBrandingResource();
    const QString path = QStringLiteral(":/%1.svg").arg(name);
    // An unknown name, an empty size or an SVG the renderer cannot read each give a null pixmap.
    if (!QFile::exists(path) || size.isEmpty()) return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) return {};
    // The pixmap holds size × ratio device pixels but reports the logical size, and starts
    // transparent so the margins stay clear.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    // An SVG with a default size of 400×100 drawn into 256×256 becomes 256×64, placed at y = (256
    // − 64) / 2 = 96.
    QSizeF drawn = QSizeF(renderer.defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatio);
    const QRectF target(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2),
                        drawn);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
    return pixmap;
}

QIcon applicationIcon() {
    QIcon icon;
    for (int side : {16, 32, 64, 128, 256})
        icon.addPixmap(brandingImage(QStringLiteral("appicon"), QSize(side, side)));
    return icon;
}

} // namespace stagewright
