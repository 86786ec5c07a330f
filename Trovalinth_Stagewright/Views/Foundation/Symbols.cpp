/*
 * Maps symbol names to stacks of glyphs from an icon font and paints them. Each stack is built
 * once into filled paths in a 480-unit box: glyphs are scaled and placed, and knockouts and badge
 * clearances are cut out of the layers beneath. The pieces are then filled in monochrome, palette
 * or multicolour mode. Names of the form "<n>.circle" and the layer-less octagon entry are drawn
 * directly with the painter. Unknown names, or names whose glyphs the font cannot shape, get a
 * dashed box with a "?". The font is loaded lazily, once, and the icon engine resolves its theme
 * colours at every paint.
 */
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "platform/foundation/output.h"
#include "platform/foundation/qtfiles.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTextLayout>

#include <cmath>
#include <optional>
#include <vector>

namespace stagewright {

namespace {

const char* const kFontPath =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
// Loading counts only if the loaded font reports exactly this family name.
const char* const kFontFamily = "Material Icons";
// Shapes are built in a box of this many units (boolean operations flatten curves, so not in a unit box).
constexpr double kBox = 480.0;

// Secondary ink takes the second colour in palette mode only. In the other modes it paints like
// primary.
enum class Ink { primary, secondary };

// One glyph of a symbol, scaled about its centre and placed in the symbol's box (0...1 both ways).
struct Layer {
    // A ligature name that glyphPath shapes into a single glyph of the font.
    const char* glyph;
    // Scale and centre are fractions of the box. For example, scale 0.5 at (0.74, 0.72) covers 240
    // units centred at (355.2, 345.6).
    double scale = 1.0;
    double cx = 0.5;
    double cy = 0.5;
    Ink ink = Ink::primary;
    // Radius of the disc cleared around the layer in the layers below it (a badge's gap).
    double clearance = 0.0;
    // Cut out of the layers below instead of painted over them (filled with the second colour in the
    // palette mode).
    bool knockout = false;
    // Flipped left to right about the layer's centre, through a negative x scale in placed().
    bool mirrored = false;
    // The layer's own colour in multicolour mode (0: the foreground colour).
    QRgb multicolor = 0;
};

// Layers are painted in order, each over the ones before it. An entry with no layers is drawn by
// paintOctagon instead.
struct Entry {
    const char* name;
    std::vector<Layer> layers;
};

// ARGB values that serve as a layer's multicolour. When painted, their alpha is replaced by the
// primary colour's alpha.
constexpr QRgb kRed = 0xFFFF3B30;
constexpr QRgb kGreen = 0xFF34C759;
constexpr QRgb kBlue = 0xFF1E8CF0;
constexpr QRgb kOrange = 0xFFFF9500;
constexpr QRgb kYellow = 0xFFFFCC00;

// A smaller glyph in secondary ink, drawn over the base without cutting it.
Layer inner(const char* glyph, double scale, double cx = 0.5, double cy = 0.5) {
    Layer l{glyph};
    l.scale = scale;
    l.cx = cx;
    l.cy = cy;
    l.ink = Ink::secondary;
    return l;
}

// A half-size glyph at the lower right. It clears a disc of radius 0.26 × 480 = 124.8 units around
// its centre in the layers below, which leaves a gap.
Layer badge(const char* glyph) {
    Layer l{glyph};
    l.scale = 0.5;
    l.cx = 0.74;
    l.cy = 0.72;
    l.ink = Ink::secondary;
    l.clearance = 0.26;
    return l;
}

Layer colored(const char* glyph, QRgb color) {
    Layer l{glyph};
    l.multicolor = color;
    return l;
}

// An inner glyph whose outline is also cut out of the layers below. Its own fill shows only in
// palette and multicolour modes.
Layer cutout(const char* glyph, double scale, double cx = 0.5, double cy = 0.5) {
    Layer l = inner(glyph, scale, cx, cy);
    l.knockout = true;
    return l;
}

Layer mirrored(const char* glyph) {
    Layer l{glyph};
    l.mirrored = true;
    return l;
}

// Our symbol names and the font's glyphs that draw them.
const std::vector<Entry>& table() {
    // Built once and never changed afterwards, because findEntry keeps pointers into this vector.
    static const std::vector<Entry> entries = {
        {"info.circle", {{"info_outline"}}},
        {"chevron.down.circle", {{"radio_button_unchecked"}, inner("expand_more", 0.72, 0.5, 0.53)}},
        {"gear", {{"settings"}}},
        {"gearshape", {{"settings"}}},
        {"folder.badge.gearshape", {colored("folder", kBlue), badge("settings")}},
        {"lock.rectangle.stack", {{"filter_none"}, inner("lock", 0.42, 0.583, 0.417)}},
        {"clear", {{"backspace"}}},
        {"scissors", {{"content_cut"}}},
        {"document.on.document", {{"file_copy"}}},
        {"document.on.clipboard", {{"content_paste"}}},
        {"trash", {colored("delete_outline", kRed)}},
        {"trash.fill", {colored("delete", kRed)}},
        {"trash.square", {{"check_box_outline_blank"}, inner("delete", 0.5)}},
        {"plus", {{"add"}}},
        {"minus", {{"remove"}}},
        {"plus.square", {{"check_box_outline_blank"}, inner("add", 0.66)}},
        {"minus.square", {{"check_box_outline_blank"}, inner("remove", 0.66)}},
        {"checkmark", {{"check"}}},
        {"checkmark.circle.fill", {colored("check_circle", kGreen)}},
        {"xmark", {{"close"}}},
        {"xmark.square", {{"check_box_outline_blank"}, inner("close", 0.62)}},
        {"chevron.down", {{"expand_more"}}},
        {"chevron.left", {{"chevron_left"}}},
        {"chevron.right", {{"chevron_right"}}},
        {"chevron.up.chevron.down.square.fill", {{"square"}, cutout("unfold_more", 0.78)}},
        {"sidebar.left", {mirrored("view_sidebar")}},
        {"sidebar.squares.right", {{"view_sidebar"}}},
        {"filemenu.and.pointer.arrow", {{"menu_open"}}},
        {"questionmark.folder", {colored("folder", kBlue), cutout("question_mark", 0.46, 0.5, 0.56)}},
        {"document.badge.gearshape.fill", {{"description"}, badge("settings")}},
        {"document.badge.ellipsis", {{"insert_drive_file"}, badge("more_horiz")}},
        {"plus.rectangle.fill.on.rectangle.fill", {{"library_add"}}},
        {"chart.line.text.clipboard", {{"assignment"}}},
        {"square.and.arrow.down", {{"save_alt"}}},
        {"square.and.arrow.down.fill", {{"download"}}},
        {"square.and.arrow.up.fill", {{"ios_share"}}},
        {"square.and.arrow.up.on.square.fill", {{"present_to_all"}}},
        {"square.grid.3x1.folder.badge.plus", {colored("create_new_folder", kBlue)}},
        {"shield.pattern.checkered", {{"security"}}},
        {"level", {{"straighten"}}},
        {"arrow.trianglehead.2.clockwise.rotate.90.page.on.clipboard", {{"restore_page"}}},
        {"text.line.first.and.arrowtriangle.forward", {{"playlist_play"}}},
        {"app.background.dotted", {{"wallpaper"}}},
        {"macbook.and.ipad", {{"devices"}}},
        {"video.badge.ellipsis", {{"videocam"}, badge("more_horiz")}},
        {"beats.studiobuds", {{"earbuds"}}},
        {"compass.drawing", {{"architecture"}}},
        {"dock.arrow.down.rectangle", {{"call_to_action"}}},
        {"arrow.down.to.line.compact", {{"vertical_align_bottom"}}},
        {"rectangle.and.pencil.and.ellipsis", {{"drive_file_rename_outline"}}},
        {"badge.plus.radiowaves.forward", {{"podcasts"}}},
        {"checklist.checked", {{"checklist"}}},
        {"autostartstop", {{"hdr_auto"}}},
        {"flag.pattern.checkered", {{"sports_score"}}},
        {"bitcoinsign.circle", {colored("radio_button_unchecked", kOrange), inner("currency_bitcoin", 0.6)}},
        {"shield", {{"shield"}}},
        {"scroll", {{"history_edu"}}},
        {"moonphase.waning.crescent", {colored("brightness_2", kYellow)}},
        {"moonphase.full.moon", {colored("brightness_1", kYellow)}},
        {"person.and.background.dotted", {{"portrait"}}},
        {"globe.americas", {colored("public", kBlue)}},
        {"person.circle", {{"account_circle"}}},
        {"checkmark.shield", {{"verified_user"}}},
        {"key.viewfinder", {{"crop_free"}, inner("key", 0.56)}},
        {"bitcoinsign.arrow.trianglehead.counterclockwise.rotate.90", {{"currency_exchange"}}},
        {"flag.circle", {{"flag_circle"}}},
        {"arrow.triangle.2.circlepath", {{"sync"}}},
        {"square.2.layers.3d.bottom.filled", {{"layers"}}},
        {"hand.tap", {{"touch_app"}}},
        {"rectangle", {{"crop_landscape"}}},
        {"circle", {{"radio_button_unchecked"}}},
        {"line.3.horizontal.decrease", {{"filter_list"}}},
        {"photo.badge.exclamationmark", {{"broken_image"}}},
        // The font has no plain octagon: drawn below.
        {"octagon", {}},
    };
    return entries;
}

// The index is built on first use. A repeated name would map to its last entry, since insert
// replaces. An unknown name gives nullptr.
const Entry* findEntry(const QString& name) {
    static const QHash<QString, const Entry*> index = [] {
        QHash<QString, const Entry*> h;
        for (const Entry& e : table())
            h.insert(QString::fromLatin1(e.name), &e);
        return h;
    }();
    return index.value(name, nullptr);
}

// One or two digits only: "7.circle" gives 7, "07.circle" also gives 7, and "123.circle" gives no
// number.
std::optional<int> circledNumber(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})\\.circle$"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt();
}

// attempted makes the load run once; loaded keeps its result for every later call.
struct FontState {
    bool attempted = false;
    bool loaded = false;
};

FontState& fontState() {
    static FontState state;
    return state;
}

// The outline of one glyph of the font, found through its ligature, in the box 0...kBox.
std::optional<QPainterPath> glyphPath(const char* glyph) {
    // Failures are cached as nullopt too, so a glyph the font lacks is shaped only once.
    static QHash<QByteArray, std::optional<QPainterPath>> cache;
    const QByteArray key(glyph);
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    std::optional<QPainterPath> result;
    if (loadSymbolFont()) {
        QFont font(QString::fromLatin1(kFontFamily));
        // A pixel size of kBox makes the glyph's em box span 0...kBox.
        font.setPixelSize(static_cast<int>(kBox));
        QTextLayout layout(QString::fromLatin1(glyph), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        // A name the font knows shapes into exactly one glyph of the font.
        if (runs.size() == 1 && runs[0].glyphIndexes().size() == 1 &&
            runs[0].rawFont().familyName() == QString::fromLatin1(kFontFamily)) {
            const QRawFont raw = runs[0].rawFont();
            QPainterPath path = raw.pathForGlyph(runs[0].glyphIndexes()[0]);
            // Baseline at 0 and the glyph above it: move the em box to 0...kBox.
            path.translate(0, raw.ascent());
            path.setFillRule(Qt::WindingFill);
            if (!path.isEmpty()) result = path;
        }
    }
    cache.insert(key, result);
    return result;
}

// One filled path of a built symbol, with what paintSymbol needs to choose its colour.
struct Piece {
    QPainterPath path;
    Ink ink;
    QRgb multicolor;
    bool cutoutFill; // a knocked-out glyph, painted only in the palette and multicolour modes
};

// ok is false if any layer's glyph could not be shaped. Such a shape is never painted.
struct Shape {
    bool ok = false;
    std::vector<Piece> pieces;
};

// The transform moves the glyph's centre (240, 240) to the origin, scales it (mirroring if
// needed), then moves it to (cx, cy) × kBox. For example, scale 0.72 at (0.5, 0.53) sends the
// centre to (240, 254.4).
QPainterPath placed(const QPainterPath& glyph, const Layer& layer) {
    QTransform t;
    t.translate(layer.cx * kBox, layer.cy * kBox);
    t.scale(layer.scale * (layer.mirrored ? -1 : 1), layer.scale);
    t.translate(-kBox / 2, -kBox / 2);
    return t.map(glyph);
}

// Cached by entry address, failures included. The loop stops at the first missing glyph, leaving
// the shape partial but marked not ok.
const Shape& shapeFor(const Entry& entry) {
    static QHash<const Entry*, Shape> cache;
    auto it = cache.find(&entry);
    if (it != cache.end()) return *it;
    Shape shape;
    shape.ok = true;
    for (const Layer& layer : entry.layers) {
        std::optional<QPainterPath> glyph = glyphPath(layer.glyph);
        if (!glyph) {
            shape.ok = false;
            break;
        }
        const QPainterPath path = placed(*glyph, layer);
        // The cut combines the knockout outline, the clearance disc, or both.
        QPainterPath cut;
        if (layer.knockout) cut = path;
        if (layer.clearance > 0) {
            const double r = layer.clearance * kBox;
            cut.addEllipse(QPointF(layer.cx * kBox, layer.cy * kBox), r, r);
        }
        if (!cut.isEmpty())
            for (Piece& below : shape.pieces)
                if (!below.cutoutFill) below.path = below.path.subtracted(cut);
        // Added after cutting, so a layer never cuts itself.
        shape.pieces.push_back({path, layer.ink, layer.multicolor, layer.knockout});
    }
    return *cache.insert(&entry, shape);
}

// Sized on a 24-unit grid: at side 24 the radius is 9 and the stroke 2. The first vertex at π/8
// puts flat edges at the top, bottom, left and right.
void paintOctagon(QPainter& p, const QRectF& box, const QColor& color) {
    const double s = box.width();
    const double stroke = s * 2.0 / 24.0;
    const double r = s * 9.0 / 24.0;
    QPolygonF octagon;
    for (int i = 0; i < 8; ++i) {
        const double a = M_PI / 8 + i * M_PI / 4;
        octagon << box.center() + QPointF(r * std::cos(a), r * std::sin(a));
    }
    p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(octagon);
}

// Same circle geometry as the octagon. The digits are 0.46 of the side for one digit and 0.36 for
// two: at 24 px that is 11 px (lround 11.04) or 9 px (lround 8.64). The value is kept at least 1.
void paintCircledNumber(QPainter& p, const QRectF& box, int number, const QColor& color,
                        const QColor& numberColor) {
    const double s = box.width();
    const double stroke = s * 2.0 / 24.0;
    const double r = s * 9.0 / 24.0;
    p.setPen(QPen(color, stroke));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box.center(), r, r);
    QFont font(Theme::fontFamily());
    font.setBold(true);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(s * (number >= 10 ? 0.36 : 0.46)))));
    p.setFont(font);
    p.setPen(numberColor);
    p.drawText(box, Qt::AlignCenter, QString::number(number));
}

// A dashed rounded square inset by 14% of the side, with corners of 12%, and a bold "?" centred.
// The pen is never thinner than 1.
void paintFallback(QPainter& p, const QRectF& box, const QColor& color) {
    const double s = box.width();
    QPen pen(color, std::max(1.0, s / 16.0), Qt::DashLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(s * 0.14, s * 0.14, -s * 0.14, -s * 0.14), s * 0.12, s * 0.12);
    QFont font(Theme::fontFamily());
    font.setBold(true);
    font.setPixelSize(std::max(1, static_cast<int>(s * 0.45)));
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
}

// Each unknown name is printed once per run.
void reportUnknown(const QString& name) {
    static QSet<QString> reported;
    if (reported.contains(name)) return;
    reported.insert(name);
    platform::printLine("Symbols: no symbol named \"" + name.toStdString() + "\"");
}

// Holds theme colours unresolved and resolves them at each paint, so an icon follows theme changes
// without being rebuilt.
class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(QString name, SymbolMode mode, ThemeColor primary, ThemeColor secondary)
        : name_(std::move(name)), mode_(mode), primary_(primary), secondary_(secondary) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        // Disabled icons are drawn at 40% of the current opacity.
        if (mode == QIcon::Disabled) painter->setOpacity(painter->opacity() * 0.4);
        paintSymbol(*painter, rect, name_, primary_.resolve(), mode_, secondary_.resolve());
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // The pixmap has size × scale device pixels, but it is painted in the logical rect, so it is
    // sharp on high-density screens.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    QIconEngine* clone() const override { return new SymbolIconEngine(name_, mode_, primary_, secondary_); }
    QString key() const override { return QStringLiteral("stagewright.symbol"); }
    QString iconName() override { return name_; }
    bool isNull() override { return false; }

private:
    QString name_;
    SymbolMode mode_;
    ThemeColor primary_;
    ThemeColor secondary_;
};

} // namespace

QString symbolFontPath() {
    return QString::fromLatin1(kFontPath);
}

// Runs once. A failure is printed once and returned on every later call.
bool loadSymbolFont() {
    FontState& state = fontState();
    if (state.attempted) return state.loaded;
    state.attempted = true;
    const QString path = symbolFontPath();
    // Read as every file is (a pipe in the font's place is not waited on), then handed over.
    std::error_code error;
    const auto font = platform::files::fileBytes(path, error);
    // If the bytes cannot be read, the id is -1 and the font counts as not loaded.
    const int id = font ? QFontDatabase::addApplicationFontFromData(*font) : -1;
    state.loaded =
        id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(QString::fromLatin1(kFontFamily));
    if (!state.loaded)
        platform::printLine("Symbols: cannot load the Material Icons font " + path.toStdString() +
                            " (install the package fonts-material-design-icons-iconfont); symbols draw as "
                            "stand-ins");
    return state.loaded;
}

// In table order, octagon included. Circled numbers are not listed.
QStringList symbolNames() {
    QStringList names;
    for (const Entry& e : table())
        names << QString::fromLatin1(e.name);
    return names;
}

// Empty for an unknown name, for the octagon and for circled numbers.
QStringList symbolGlyphs(const QString& name) {
    QStringList glyphs;
    if (const Entry* e = findEntry(name))
        for (const Layer& l : e->layers)
            glyphs << QString::fromLatin1(l.glyph);
    return glyphs;
}

// Circled numbers always count, whatever the font. The octagon counts too, because a shape with no
// layers is ok.
bool hasSymbol(const QString& name) {
    if (circledNumber(name)) return true;
    const Entry* e = findEntry(name);
    return e && shapeFor(*e).ok;
}

// Draws in the largest square centred in rect; a zero or negative side draws nothing. An invalid
// secondary colour falls back to primary.
void paintSymbol(QPainter& painter, const QRectF& rect, const QString& name, const QColor& primary,
                 SymbolMode mode, const QColor& secondary) {
    const double side = std::min(rect.width(), rect.height());
    if (side <= 0) return;
    const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const QColor second = secondary.isValid() ? secondary : primary;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (std::optional<int> n = circledNumber(name)) {
        // In monochrome mode the digits take the primary colour as well.
        paintCircledNumber(painter, box, *n, primary, mode == SymbolMode::monochrome ? primary : second);
        painter.restore();
        return;
    }
    const Entry* entry = findEntry(name);
    if (entry && entry->layers.empty()) {
        paintOctagon(painter, box, primary);
        painter.restore();
        return;
    }
    const Shape* shape = entry ? &shapeFor(*entry) : nullptr;
    if (!shape || !shape->ok) {
        // Only unknown names are reported. A known name whose glyph failed was already covered by
        // the font-load message.
        if (!entry) reportUnknown(name);
        paintFallback(painter, box, primary);
        painter.restore();
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.translate(box.topLeft());
    // Maps the 0...kBox box onto the square: at side 24, one unit is 0.05 px.
    painter.scale(side / kBox, side / kBox);
    for (const Piece& piece : shape->pieces) {
        QColor color = primary;
        // Monochrome skips knockout fills, leaving holes. Palette mode paints secondary ink and
        // knockout fills in the second colour. Multicolour mode uses a layer's own colour, keeping
        // the primary's alpha, and otherwise skips knockout fills.
        switch (mode) {
        case SymbolMode::monochrome:
            if (piece.cutoutFill) continue;
            break;
        case SymbolMode::palette:
            if (piece.ink == Ink::secondary) color = second;
            break;
        case SymbolMode::multicolor:
            if (piece.multicolor) {
                color = QColor::fromRgba(piece.multicolor);
                color.setAlphaF(primary.alphaF());
            } else if (piece.cutoutFill) {
                continue; // a hole, as in monochrome
            }
            break;
        }
        painter.fillPath(piece.path, color);
    }
    painter.restore();
}

QIcon symbolIcon(const QString& name, SymbolMode mode, ThemeColor primary, ThemeColor secondary) {
    return QIcon(new SymbolIconEngine(name, mode, primary, secondary));
}

} // namespace stagewright
