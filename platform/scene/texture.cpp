/*
 * Finds image files under the resource root and turns them into textures and atlases, keeping both
 * in caches by name. A name is checked, turned into candidate file names, looked up in the root
 * and then in its subfolders, and the file read; whatever cannot be found or read becomes a
 * placeholder, which is cached like a real texture. Changing the root clears both caches, so the
 * same name then resolves afresh.
 */
#include "platform/scene/texture.h"

#include "platform/foundation/files.h"
#include "platform/foundation/qtfiles.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <set>

namespace platform {

namespace {

std::string& rootFolder() {
    static std::string root = ".";
    return root;
}

std::map<std::string, std::shared_ptr<SKTexture>>& textureCache() {
    static std::map<std::string, std::shared_ptr<SKTexture>> cache;
    return cache;
}

std::map<std::string, std::shared_ptr<SKTextureAtlas>>& atlasCache() {
    static std::map<std::string, std::shared_ptr<SKTextureAtlas>> cache;
    return cache;
}

// Backslashes are refused here as well as whatever files::isPlainName refuses.
bool safeName(const std::string& name) {
    return files::isPlainName(name) && name.find('\\') == std::string::npos;
}

const char* const kExtensions[] = {".png", ".jpg", ".jpeg"};

bool hasImageExtension(const std::string& name) {
    for (const char* e : kExtensions) {
        const std::string ext(e);
        // The name must be longer than the extension, so ".png" alone does not count.
        if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
            return true;
    }
    return false;
}

// "walk@2x.png" -> "walk.png"; "walk@3x" -> "walk".
std::string dropScaleSuffix(const std::string& fileName) {
    for (const char* suffix : {"@2x", "@3x"}) {
        const auto pos = fileName.rfind(suffix);
        if (pos == std::string::npos) continue;
        // The suffix is three characters, so rest is what follows it.
        const std::string rest = fileName.substr(pos + 3);
        if (rest.empty() || hasImageExtension("x" + rest)) return fileName.substr(0, pos) + rest;
    }
    return fileName;
}

// The image in the file, or nothing (then the placeholder stands in, as for a missing name): a device,
// a pipe or a socket in an image's place is not read (files::openForReading).
std::shared_ptr<SKTexture> loadFile(const std::string& path) {
    std::error_code error;
    const QImage image = files::readImage(QString::fromStdString(path), error);
    if (image.isNull()) return nullptr;
    return std::make_shared<SKTexture>(image, SKResources::scaleOfFileName(path));
}

} // namespace

// --- SKResources

void SKResources::setRoot(const std::string& folder) {
    rootFolder() = folder;
    // Textures cached under the old root would otherwise still be given for their names.
    clearCaches();
}

const std::string& SKResources::root() {
    return rootFolder();
}

void SKResources::clearCaches() {
    textureCache().clear();
    atlasCache().clear();
}

double SKResources::scaleOfFileName(const std::string& fileName) {
    const auto slash = fileName.find_last_of('/');
    const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    // Only the part after the last '/' counts, and "@3x" is checked first: "sheets@2x/walk.png"
    // gives 1.
    if (base.find("@3x") != std::string::npos) return 3;
    if (base.find("@2x") != std::string::npos) return 2;
    return 1;
}

std::string SKResources::findImage(const std::string& folder, const std::string& name) {
    if (!safeName(name)) return {};
    std::vector<std::string> candidates;
    const bool withExt = hasImageExtension(name);
    if (withExt) {
        candidates.push_back(name);
        const auto dot = name.rfind('.');
        const std::string stem = name.substr(0, dot), ext = name.substr(dot);
        candidates.push_back(stem + "@2x" + ext);
        candidates.push_back(stem + "@3x" + ext);
    } else {
        for (const char* e : kExtensions) {
            candidates.push_back(name + e);
            candidates.push_back(name + "@2x" + e);
            candidates.push_back(name + "@3x" + e);
        }
    }
    for (const auto& c : candidates) {
        const std::string path = files::join(folder, c);
        // The first candidate that exists and is not a folder wins.
        if (files::exists(path) && !files::isDirectory(path)) return path;
    }
    return {};
}

// --- SKTexture

SKTexture::SKTexture() : image_(std::make_unique<QImage>()) {}

SKTexture::SKTexture(const QImage& image, double scale)
    : image_(std::make_unique<QImage>(image)), pixelWidth_(image.width()), pixelHeight_(image.height()),
      scale_(scale > 0 ? scale : 1) {}

SKTexture::~SKTexture() = default;

CGSize SKTexture::size() const {
    if (image_->isNull()) return {0, 0};
    // Points are pixels over the scale: 300 pixels at scale 3 give 100 points.
    return {image_->width() / scale_, image_->height() / scale_};
}

std::shared_ptr<SKTexture> SKTexture::withImage(const QImage& image) {
    return std::make_shared<SKTexture>(image);
}

std::shared_ptr<SKTexture> SKTexture::empty() {
    return std::make_shared<SKTexture>();
}

std::shared_ptr<SKTexture> SKTexture::placeholder(const std::string& forName) {
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setPen(QPen(QColor(255, 0, 0), 8));
        p.drawLine(0, 0, 127, 127);
        p.drawLine(0, 127, 127, 0);
    }
    auto t = std::make_shared<SKTexture>(image);
    t->name_ = forName;
    t->placeholder_ = true;
    return t;
}

std::shared_ptr<SKTexture> SKTexture::named(const std::string& imageNamed) {
    auto& cache = textureCache();
    // The cache is keyed by the name exactly as asked, so "walk" and "walk.png" are separate
    // entries even when they find the same file.
    if (auto it = cache.find(imageNamed); it != cache.end()) return it->second;
    std::shared_ptr<SKTexture> t;
    std::string path = SKResources::findImage(SKResources::root(), imageNamed);
    // Subfolders are searched only for names that pass safeName and that the root itself does not
    // hold; the first folder in the listing that has a match wins.
    if (path.empty() && safeName(imageNamed)) {
        // The frames of atlases are images of their own too: look in the root's folders, in name order.
        for (const auto& entry : files::listFolder(SKResources::root())) {
            const std::string folder = files::join(SKResources::root(), entry);
            if (!files::isDirectory(folder)) continue;
            path = SKResources::findImage(folder, imageNamed);
            if (!path.empty()) break;
        }
    }
    if (!path.empty()) t = loadFile(path);
    // A name not found or not readable is cached as its placeholder, so it stays a placeholder
    // until the caches are cleared.
    if (!t) t = placeholder(imageNamed);
    t->name_ = imageNamed;
    cache[imageNamed] = t;
    return t;
}

// --- SKTextureAtlas

namespace {
size_t& atlasCalls() {
    static size_t calls = 0;
    return calls;
}
} // namespace

size_t SKTextureAtlas::namedCallCount() {
    return atlasCalls();
}

std::shared_ptr<SKTextureAtlas> SKTextureAtlas::named(const std::string& name) {
    // The count goes up on every call, cache hits included.
    ++atlasCalls();
    auto& cache = atlasCache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto atlas = std::make_shared<SKTextureAtlas>();
    atlas->name_ = name;
    if (safeName(name)) {
        // "Name.atlas" is tried before "Name"; only the first that is a folder is read.
        for (const std::string& folderName : {name + ".atlas", name}) {
            const std::string folder = files::join(SKResources::root(), folderName);
            if (!files::isDirectory(folder)) continue;
            atlas->folder_ = folder;
            std::set<std::string> names;
            for (const auto& entry : files::listFolder(folder)) {
                if (!hasImageExtension(entry)) continue;
                if (files::isDirectory(files::join(folder, entry))) continue;
                names.insert(dropScaleSuffix(entry));
            }
            atlas->names_.assign(names.begin(), names.end());
            std::sort(atlas->names_.begin(), atlas->names_.end());
            break;
        }
    }
    // A missing atlas is cached too, with no folder, so each of its frames gives a placeholder.
    cache[name] = atlas;
    return atlas;
}

std::shared_ptr<SKTexture> SKTextureAtlas::textureNamed(const std::string& name) {
    // Each atlas keeps its own frames by name, apart from the texture cache.
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    std::shared_ptr<SKTexture> t;
    if (!folder_.empty()) {
        const std::string path = SKResources::findImage(folder_, name);
        if (!path.empty()) t = loadFile(path);
    }
    if (!t) t = SKTexture::placeholder(name);
    t->name_ = name;
    cache_[name] = t;
    return t;
}

} // namespace platform
