#include "platform/scene/renderer.h"

#include "platform/scene/effect.h"
#include "platform/scene/label_layout.h"
#include "platform/scene/physics.h"
#include "platform/scene/scene.h"
#include "platform/scene/shape.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"

#include <QColor>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <span>
#include <tuple>

namespace platform {

namespace {

std::function<std::vector<CGPath>(const SKPhysicsBody&)>& outlineProvider() {
    static std::function<std::vector<CGPath>(const SKPhysicsBody&)> provider;
    return provider;
}

QTransform toQt(const SKTransform& t) {
    return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty);
}

QColor toQt(const SKColor& c) {
    auto clamp = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(static_cast<float>(clamp(c.red)), static_cast<float>(clamp(c.green)),
                            static_cast<float>(clamp(c.blue)), static_cast<float>(clamp(c.alpha)));
}

QPainterPath toQt(const CGPath& path) {
    QPainterPath q;
    for (const auto& e : path.elements()) {
        switch (e.type) {
        case CGPath::ElementType::moveToPoint:
            q.moveTo(e.points[0].x, e.points[0].y);
            break;
        case CGPath::ElementType::addLineToPoint:
            q.lineTo(e.points[0].x, e.points[0].y);
            break;
        case CGPath::ElementType::addQuadCurveToPoint:
            q.quadTo(e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y);
            break;
        case CGPath::ElementType::addCurveToPoint:
            q.cubicTo(e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                      e.points[2].y);
            break;
        case CGPath::ElementType::closeSubpath:
            q.closeSubpath();
            break;
        }
    }
    return q;
}

// Tinted copies of textures (colour blend), kept between frames.
const QImage& tinted(const QImage& image, const SKColor& color, double factor) {
    using Key = std::tuple<qint64, QRgb, int>;
    static std::map<Key, QImage> cache;
    const Key key{image.cacheKey(), toQt(color).rgba(), static_cast<int>(std::lround(factor * 1000))};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (cache.size() > 512) cache.clear();
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&out);
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.setOpacity(std::clamp(factor, 0.0, 1.0));
        QColor c = toQt(color);
        c.setAlphaF(1.0f);
        p.fillRect(out.rect(), c);
    }
    return cache.emplace(key, std::move(out)).first->second;
}

struct Painter {
    QPainter& p;
    SKTransform sceneToView;
    CGRect viewRect;
    const SKRenderOptions& options;
    SKRenderStats stats;
    // Whether a shape set the antialiasing hint it draws with. Anything else is drawn with it off
    // once a shape has drawn; the hint is only changed where it differs, as the raster engine draws a
    // clip path again at each change (the view's rounded corners).
    bool shapeSetAntialiasing = false;

    void antialias(bool on) {
        if (p.testRenderHint(QPainter::Antialiasing) != on) p.setRenderHint(QPainter::Antialiasing, on);
    }
    void endShapeAntialiasing() {
        if (!shapeSetAntialiasing) return;
        antialias(false);
        shapeSetAntialiasing = false;
    }

    bool culled(const CGRect& content, const SKTransform& nodeToView) const {
        if (!options.cullsNonVisibleNodes) return false;
        const CGRect b = nodeToView.applyToBounds(content);
        // A zero-width box (a line) still counts when it touches the view.
        return b.maxX() < viewRect.minX() || b.minX() > viewRect.maxX() || b.maxY() < viewRect.minY() ||
               b.minY() > viewRect.maxY();
    }

    void drawSprite(const SKSpriteNode& s, const SKTransform& nodeToView, double alpha, bool inView) {
        const double w = s.size.width, h = s.size.height;
        const double x0 = -s.anchorPoint.x * w, y0 = -s.anchorPoint.y * h;
        // Culled by the rectangle drawn below.
        if (!inView && culled({x0, y0, w, h}, nodeToView)) return;
        ++stats.nodeCount;
        if (w == 0 || h == 0) return;
        endShapeAntialiasing();
        p.setOpacity(std::clamp(alpha, 0.0, 1.0));
        const SKTexture* texture = s.texture.get().get();
        // A null image is 0 x 0 pixels.
        if (texture && texture->pixelWidth() > 0) {
            const QImage& image = texture->image();
            const QImage& src = s.colorBlendFactor > 0 ? tinted(image, s.color, s.colorBlendFactor) : image;
            // Image pixel (u, v) -> local (x0 + u * w / iw, y0 + h - v * h / ih): y up, flips for negative
            // sizes (a tinted copy keeps the size). That scale and shift, then the node's transform:
            const SKTransform& t = nodeToView;
            const double sx = w / texture->pixelWidth(), sy = -h / texture->pixelHeight(), ox = x0,
                         oy = y0 + h;
            p.setTransform(QTransform(t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.a * ox + t.c * oy + t.tx,
                                      t.b * ox + t.d * oy + t.ty));
            p.drawImage(QPointF(0, 0), src);
            ++stats.quadCount;
        } else if (!s.texture) {
            p.setTransform(toQt(nodeToView));
            p.fillRect(QRectF(x0, y0, w, h), toQt(s.color));
            ++stats.quadCount;
        }
        ++stats.drawCount;
    }

    void drawShape(const SKShapeNode& s, const SKTransform& nodeToView, double alpha) {
        p.setTransform(toQt(nodeToView));
        p.setOpacity(std::clamp(alpha, 0.0, 1.0));
        antialias(s.isAntialiased);
        shapeSetAntialiasing = true;
        const QPainterPath path = toQt(s.path);
        if (s.fillColor.alpha > 0) {
            p.fillPath(path, toQt(s.fillColor));
            ++stats.drawCount;
        }
        if (s.strokeColor.alpha > 0 && s.lineWidth > 0) {
            const Qt::PenCapStyle cap = s.lineCap == CGLineCap::round    ? Qt::RoundCap
                                        : s.lineCap == CGLineCap::square ? Qt::SquareCap
                                                                         : Qt::FlatCap;
            const Qt::PenJoinStyle join = s.lineJoin == CGLineJoin::round   ? Qt::RoundJoin
                                          : s.lineJoin == CGLineJoin::bevel ? Qt::BevelJoin
                                                                            : Qt::MiterJoin;
            if (s.glowWidth > 0) {
                QColor glow = toQt(s.strokeColor);
                glow.setAlphaF(glow.alphaF() * 0.4f);
                p.strokePath(path, QPen(glow, s.lineWidth + 2 * s.glowWidth, Qt::SolidLine, cap, join));
                ++stats.drawCount;
            }
            p.strokePath(path, QPen(toQt(s.strokeColor), s.lineWidth, Qt::SolidLine, cap, join));
            ++stats.drawCount;
        }
    }

    void drawLabel(const SKLabelNode& l, const SKTransform& nodeToView, double alpha) {
        const auto layout = detail::layoutLabel(l);
        endShapeAntialiasing();
        // Text is drawn y-down: flip the node's space back for the glyphs.
        p.setTransform(toQt(nodeToView.concat(SKTransform{1, 0, 0, -1, 0, 0})));
        p.setOpacity(std::clamp(alpha, 0.0, 1.0));
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setFont(layout.font);
        p.setPen(toQt(l.fontColor));
        for (const auto& line : layout.lines)
            p.drawText(QPointF(line.x, -line.baseline), line.text);
        ++stats.drawCount;
    }

    void drawEffect(const SKEffectNode& e, const SKTransform& nodeToView, double alpha);

    // inView: the node is known to be in view (not culled). Aligned to a cache line, as is renderScene
    // (which holds the loop over the nodes): where other code happens to put them otherwise sways a
    // frame of many sprites by several percent.
    __attribute__((aligned(64))) void drawNode(const SKNode& node, const SKTransform& nodeToView,
                                               double alpha, bool inView = false) {
        if (alpha <= 0) return;
        const SKNodeKind kind = node.kind();
        if (kind == SKNodeKind::effect && node.rendersSubtree()) {
            drawEffect(static_cast<const SKEffectNode&>(node), nodeToView, alpha);
            ++stats.nodeCount;
            return;
        }
        if (kind == SKNodeKind::sprite) {
            drawSprite(static_cast<const SKSpriteNode&>(node), nodeToView, alpha, inView);
            return;
        }
        if (!node.hasContent()) return;
        if (!inView && culled(node.contentRect(), nodeToView)) return;
        ++stats.nodeCount;
        switch (kind) {
        case SKNodeKind::shape:
            drawShape(static_cast<const SKShapeNode&>(node), nodeToView, alpha);
            break;
        case SKNodeKind::label:
            drawLabel(static_cast<const SKLabelNode&>(node), nodeToView, alpha);
            break;
        default:
            break;
        }
    }

    // Draw order jumps about the heap: what a node's drawing reads is asked for a few nodes ahead.
    static constexpr size_t kAhead = 8;
    static void prefetchAhead(const SKSceneIndex& index, const SKNode* far, const SKNode* near) {
        if (far) SKSceneIndex::prefetchKind(*far);
        if (!near) return;
        index.prefetchEntry(*near);
        if (near->kind() == SKNodeKind::sprite) {
            const auto& s = static_cast<const SKSpriteNode&>(*near);
            prefetch(&s.texture);
            prefetch(&s.anchorPoint);
        }
    }

    // Draws `count` of the scene's nodes, kept by its index with their transforms into the scene, back
    // to front: `at(i)` is the i-th, and whether it is known to be inside the view (drawn without a test).
    template <typename At> void drawIndexed(const SKSceneIndex& index, size_t count, At at) {
        for (size_t i = 0; i < count; ++i) {
            prefetchAhead(index, i + kAhead < count ? at(i + kAhead).node : nullptr,
                          i + kAhead / 2 < count ? at(i + kAhead / 2).node : nullptr);
            const SKSceneIndex::Met met = at(i);
            drawNode(*met.node, sceneToView.concat(index.transformOf(*met.node)), index.alphaOf(*met.node),
                     met.inside);
        }
    }

    // Draws a list whose transforms lead into view space.
    void drawTree(const SKDrawList& list) {
        const size_t n = list.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + kAhead < n) prefetchNode(list[i + kAhead].node);
            const SKDrawEntry& entry = list[i];
            drawNode(*entry.node, entry.toRoot, entry.alpha);
        }
    }

    static void prefetch(const void* p) { __builtin_prefetch(p); }
    static void prefetchNode(const SKNode* node) {
        // A node and the fields a sprite adds span a few cache lines.
        const char* p = reinterpret_cast<const char*>(node);
        for (size_t offset = 0; offset < sizeof(SKSpriteNode); offset += 64)
            prefetch(p + offset);
    }
};

// A hash of what an effect node's rasterised image shows: its subtree drawn through `toImage` (which
// leads the node's space into the image's pixels) into an image of that size, blurred by `sigma`. Where
// the image then stands in view is not part of it: an image moved by whole pixels is the same image.
size_t rasterKey(const SKNode& node, const SKTransform& toImage, int width, int height, double sigma) {
    size_t h = 0;
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    for (double v : {toImage.a, toImage.b, toImage.c, toImage.d, toImage.tx, toImage.ty, sigma})
        mix(std::hash<double>{}(v));
    mix(std::hash<int>{}(width));
    mix(std::hash<int>{}(height));
    std::function<void(const SKNode&)> visit = [&](const SKNode& n) {
        for (const auto& c : n.children()) {
            mix(std::hash<const void*>{}(c.get()));
            const double place[] = {c->position.x, c->position.y, c->zPosition, c->zRotation,
                                    c->xScale,     c->yScale,     c->alpha};
            for (double v : place)
                mix(std::hash<double>{}(v));
            mix(c->isHidden);
            if (c->kind() == SKNodeKind::sprite) {
                const auto* s = static_cast<const SKSpriteNode*>(c.get());
                mix(std::hash<const void*>{}(s->texture.get().get()));
                for (double v :
                     {s->size.width, s->size.height, s->anchorPoint.x, s->anchorPoint.y, s->color.red,
                      s->color.green, s->color.blue, s->color.alpha, s->colorBlendFactor})
                    mix(std::hash<double>{}(v));
            }
            visit(*c);
        }
    };
    visit(node);
    return h;
}

void Painter::drawEffect(const SKEffectNode& e, const SKTransform& nodeToView, double alpha) {
    // The children are painted into an image in view pixels, blurred, then drawn as one.
    auto& mutableNode = const_cast<SKEffectNode&>(e);
    SKDrawList& list = mutableNode.drawList;
    list.update(e, nodeToView);
    CGRect content;
    bool any = false;
    for (size_t i = 0; i < list.size(); ++i) {
        const SKDrawEntry& entry = list[i];
        if (!entry.node->hasContent()) continue;
        const CGRect b = entry.toRoot.applyToBounds(entry.node->contentRect());
        if (!any)
            content = b;
        else
            content = content.unionWith(b);
        any = true;
    }
    if (!any) return;
    const double scale = std::sqrt(std::abs(sceneToView.a * sceneToView.d));
    const double sigma = e.filter ? std::max(0.0, e.filter->inputRadius) * scale : 0;
    const double pad = std::ceil(3 * sigma);
    const double ox = std::floor(content.minX() - pad), oy = std::floor(content.minY() - pad);
    const int width = static_cast<int>(std::ceil(content.maxX() + pad - ox));
    const int height = static_cast<int>(std::ceil(content.maxY() + pad - oy));
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return;

    // The children are drawn into the image with its top left corner at (ox, oy) in view.
    const SKTransform toImage = SKTransform{1, 0, 0, 1, -ox, -oy}.concat(nodeToView);
    const size_t key = rasterKey(e, toImage, width, height, sigma);
    std::shared_ptr<QImage> image;
    if (e.shouldRasterize && e.rasterCache && e.rasterKey == key) {
        image = std::static_pointer_cast<QImage>(e.rasterCache);
    } else {
        image = std::make_shared<QImage>(width, height, QImage::Format_ARGB32_Premultiplied);
        image->fill(Qt::transparent);
        {
            QPainter inner(image.get());
            SKRenderOptions innerOptions = options;
            innerOptions.cullsNonVisibleNodes = false;
            Painter sub{inner,
                        sceneToView,
                        CGRect{0, 0, static_cast<double>(width), static_cast<double>(height)},
                        innerOptions,
                        {}};
            list.update(e, toImage);
            sub.drawTree(list);
            stats.drawCount += sub.stats.drawCount;
        }
        if (e.filter && e.filter->name == "CIGaussianBlur") blurImage(*image, sigma);
        if (e.shouldRasterize) {
            mutableNode.rasterCache = image;
            mutableNode.rasterKey = key;
        } else {
            mutableNode.rasterCache.reset();
        }
    }
    endShapeAntialiasing();
    p.setTransform(QTransform());
    p.setOpacity(std::clamp(alpha, 0.0, 1.0));
    p.drawImage(QPointF(ox, oy), *image);
    ++stats.drawCount;
}

// The outlines of a body's shapes in its node's space.
std::vector<CGPath> bodyOutlines(const SKPhysicsBody& body) {
    std::vector<CGPath> out;
    for (const auto& shape : body.shapes()) {
        switch (shape.kind) {
        case SKPhysicsShape::Kind::circle:
            out.push_back(CGPath::ellipse({shape.center.x - shape.radius, shape.center.y - shape.radius,
                                           2 * shape.radius, 2 * shape.radius}));
            break;
        case SKPhysicsShape::Kind::polygon:
            out.push_back(CGPath::lines(shape.points, true));
            break;
        case SKPhysicsShape::Kind::edge:
            out.push_back(CGPath::lines(shape.points));
            break;
        }
    }
    return out;
}

void drawOverlays(QPainter& p, const SKScene& scene, const SKTransform& sceneToView, CGSize viewSize,
                  const SKRenderOptions& options, const SKRenderStats& stats) {
    if (options.showsPhysics) {
        p.setOpacity(1);
        p.setRenderHint(QPainter::Antialiasing, true);
        std::function<void(const SKNode&)> visit = [&](const SKNode& n) {
            for (const auto& c : n.children()) {
                if (c->physicsBody) {
                    const SKTransform t = sceneToView.concat(c->transformToRoot());
                    const auto paths = outlineProvider() ? outlineProvider()(*c->physicsBody)
                                                         : bodyOutlines(*c->physicsBody);
                    for (const auto& path : paths) {
                        p.setTransform(toQt(t));
                        QPen pen(QColor(0, 200, 255));
                        pen.setCosmetic(true);
                        p.strokePath(toQt(path), pen);
                    }
                }
                visit(*c);
            }
        };
        visit(scene);
    }
    QStringList lines;
    if (options.showsQuadCount) lines << QString("quads: %1").arg(stats.quadCount);
    if (options.showsDrawCount) lines << QString("draws: %1").arg(stats.drawCount);
    if (options.showsNodeCount) lines << QString("nodes: %1").arg(stats.nodeCount);
    if (options.showsFPS) lines << QString("%1 fps").arg(options.framesPerSecond, 0, 'f', 1);
    if (lines.isEmpty()) return;
    p.setTransform(QTransform());
    p.setOpacity(1);
    QFont font;
    font.setPixelSize(12);
    p.setFont(font);
    const QString text = lines.join("  ");
    const QRectF box(viewSize.width - 8 - QFontMetricsF(font).horizontalAdvance(text) - 8,
                     viewSize.height - 22, QFontMetricsF(font).horizontalAdvance(text) + 8, 18);
    p.fillRect(box, QColor(0, 0, 0, 160));
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text);
}

// The part of the view the painter can change: the view, within the painter's clip and the paint
// engine's (a widget's paint event allows only the part being painted) grown by a margin for
// antialiased edges and the corners of wide strokes. Nodes beyond it are culled.
CGRect visibleRect(const QPainter& painter, CGSize viewSize) {
    QRectF r(0, 0, viewSize.width, viewSize.height);
    constexpr double margin = 16;
    auto within = [&r](const QRectF& clip) {
        r = r.intersected(clip.adjusted(-margin, -margin, margin, margin));
    };
    if (painter.hasClipping()) within(painter.clipBoundingRect());
    if (const QPaintEngine* engine = painter.paintEngine()) {
        const QRegion system = engine->systemClip();
        if (!system.isEmpty())
            within(painter.deviceTransform().inverted().mapRect(QRectF(system.boundingRect())));
    }
    return {r.x(), r.y(), r.width(), r.height()};
}

// A view rectangle in the scene's space, grown a little for rounding (the scene index finds the nodes
// that may meet it, the renderer culls them exactly), and shrunk as much (a box inside that is in view).
struct SceneRects {
    CGRect outer, inner;
};
SceneRects sceneRectsOf(const CGRect& viewRect, const SKTransform& sceneToView) {
    const CGRect r = sceneToView.inverted().applyToBounds(viewRect);
    const double grow =
        1 + 1e-9 * std::max({std::abs(r.minX()), std::abs(r.maxX()), std::abs(r.minY()), std::abs(r.maxY())});
    const CGRect outer{r.minX() - grow, r.minY() - grow, r.width() + 2 * grow, r.height() + 2 * grow};
    if (r.width() <= 2 * grow || r.height() <= 2 * grow) return {outer, {}};
    return {outer, {r.minX() + grow, r.minY() + grow, r.width() - 2 * grow, r.height() - 2 * grow}};
}

} // namespace

void setPhysicsOutlineProvider(std::function<std::vector<CGPath>(const SKPhysicsBody&)> provider) {
    outlineProvider() = std::move(provider);
}

__attribute__((aligned(64))) SKRenderStats renderScene(const SKScene& scene, QPainter& painter,
                                                       CGSize viewSize, const SKRenderOptions& options) {
    painter.save();
    painter.setTransform(QTransform());
    painter.setOpacity(1);
    painter.fillRect(QRectF(0, 0, viewSize.width, viewSize.height), toQt(scene.backgroundColor));
    const SKTransform sceneToView = scene.sceneToViewTransform(viewSize);
    const CGRect visible = visibleRect(painter, viewSize);
    Painter p{painter, sceneToView, visible, options, {}};
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    SKSceneIndex& index = scene.index();
    index.update(const_cast<SKScene&>(scene));
    const double det = sceneToView.a * sceneToView.d - sceneToView.b * sceneToView.c;
    // When most nodes moved, each is culled by its transform rather than found through the grid.
    if (options.cullsNonVisibleNodes && det != 0 && std::isfinite(det) && !index.mostlyMoved()) {
        const SceneRects rects = sceneRectsOf(visible, sceneToView);
        const auto met = index.meeting(rects.outer, rects.inner);
        p.drawIndexed(index, met.size(), [&](size_t i) { return met[i]; });
    } else {
        const auto nodes = index.nodes();
        p.drawIndexed(index, nodes.size(), [&](size_t i) { return SKSceneIndex::Met{nodes[i], false}; });
    }
    p.endShapeAntialiasing();
    drawOverlays(painter, scene, sceneToView, viewSize, options, p.stats);
    painter.restore();
    return p.stats;
}

QImage renderSceneToImage(const SKScene& scene, CGSize size, const SKRenderOptions& options,
                          SKRenderStats* stats) {
    if (size.width <= 0 || size.height <= 0) size = scene.viewSize();
    if (size.width <= 0 || size.height <= 0) size = scene.size;
    const int w = std::max(1, static_cast<int>(std::lround(size.width)));
    const int h = std::max(1, static_cast<int>(std::lround(size.height)));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const auto s = renderScene(scene, painter, {static_cast<double>(w), static_cast<double>(h)}, options);
    if (stats) *stats = s;
    return image;
}

void blurImage(QImage& image, double sigma) {
    if (!(sigma > 0) || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes whose sizes approximate a Gaussian of that sigma.
    const int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int wl = static_cast<int>(std::floor(ideal));
    if (wl % 2 == 0) --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4 * wl - 4);
    const int m = static_cast<int>(std::lround(mIdeal));
    const int w = image.width(), h = image.height();
    // The passes along rows go from the image into `across`, those along columns back into the image.
    const auto across = std::make_unique_for_overwrite<uint32_t[]>(static_cast<size_t>(w) * h);
    const auto imageLine = [&](int y) { return reinterpret_cast<uint32_t*>(image.scanLine(y)); };
    const auto acrossLine = [&](int y) { return across.get() + static_cast<size_t>(y) * w; };
    // Each pass averages 2r + 1 pixels around each one (those beyond the edge count as clear), along
    // rows or along columns; the column pass goes down the rows with a sum per column, so it reads the
    // image line by line as the row pass does. A channel's sum is at most 255 times the pixels in the
    // window: its rounded average is looked up rather than divided out for every pixel.
    std::vector<uint8_t> averages;
    auto channels = [](uint32_t v, int32_t* sum, int32_t sign) {
        sum[0] += sign * static_cast<int32_t>(v & 0xFF);
        sum[1] += sign * static_cast<int32_t>((v >> 8) & 0xFF);
        sum[2] += sign * static_cast<int32_t>((v >> 16) & 0xFF);
        sum[3] += sign * static_cast<int32_t>(v >> 24);
    };
    auto average = [&](const int32_t* sum) {
        const auto at = [&](int c) { return uint32_t{averages[static_cast<size_t>(sum[c])]}; };
        return at(0) | at(1) << 8 | at(2) << 16 | at(3) << 24;
    };
    // Only the part of the image that is not clear is blurred: beyond it every window holds clear
    // pixels, which average to clear. Each pass along rows widens that part by its radius to either
    // side, each pass along columns up and down. [x0, x1) x [y0, y1) is that part.
    int x0 = w, x1 = 0, y0 = h, y1 = 0;
    for (int y = 0; y < h; ++y) {
        const uint32_t* line = imageLine(y);
        int first = 0, last = w;
        while (first < w && line[first] == 0)
            ++first;
        if (first == w) continue;
        while (line[last - 1] == 0)
            --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    if (x0 >= x1) return;
    // Rows [y0, y1) of `across`, columns [x0, x1) after the widening.
    auto rows = [&](int r) {
        const int from = std::max(0, x0 - r), to = std::min(w, x1 + r);
        for (int y = y0; y < y1; ++y) {
            const uint32_t* line = imageLine(y);
            uint32_t* out = acrossLine(y);
            int32_t sum[4] = {0, 0, 0, 0};
            for (int x = std::max(0, from - r); x <= from + r && x < w; ++x)
                channels(line[x], sum, 1);
            for (int x = from; x < to; ++x) {
                out[x] = average(sum);
                if (x + r + 1 < w) channels(line[x + r + 1], sum, 1);
                if (x - r >= 0) channels(line[x - r], sum, -1);
            }
        }
        x0 = from;
        x1 = to;
    };
    // Rows [y0, y1) of the image after the widening, from those rows of `across`.
    auto columns = [&](int r) {
        const int from = std::max(0, y0 - r), to = std::min(h, y1 + r);
        std::vector<int32_t> sums(static_cast<size_t>(w) * 4, 0);
        auto take = [&](int y, int32_t sign) {
            if (y < y0 || y >= y1) return;
            const uint32_t* line = acrossLine(y);
            for (int x = x0; x < x1; ++x)
                channels(line[x], sums.data() + static_cast<size_t>(x) * 4, sign);
        };
        for (int y = from - r; y <= from + r; ++y)
            take(y, 1);
        for (int y = from; y < to; ++y) {
            uint32_t* out = imageLine(y);
            for (int x = x0; x < x1; ++x)
                out[x] = average(sums.data() + static_cast<size_t>(x) * 4);
            take(y + r + 1, 1);
            take(y - r, -1);
        }
        y0 = from;
        y1 = to;
    };
    for (int i = 0; i < n; ++i) {
        const int r = ((i < m ? wl : wu) - 1) / 2;
        if (r <= 0) continue;
        const int32_t count = 2 * r + 1;
        // No more than the longer side's pixels lie in any window.
        averages.resize(static_cast<size_t>(255) * std::min(count, std::max(w, h)) + 1);
        for (size_t sum = 0; sum < averages.size(); ++sum)
            averages[sum] = static_cast<uint8_t>(std::min<size_t>(255, (sum + count / 2) / count));
        rows(r);
        columns(r);
    }
}

} // namespace platform
