/*
 * Serves card pictures from one shared cache keyed by name, type and kind, which is dropped when
 * the workspace path changes. With check, an entry is reused only while the file's path, size and
 * modified time still match.
 */
#include "Trovalinth_Stagewright/Views/ObjectLibrary/LibraryPictures.h"

#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/ImageLoaders.h"

#include <QFileInfo>

namespace stagewright {

libraryPictureCache& libraryPictureCache::shared() {
    static libraryPictureCache cache;
    return cache;
}

void libraryPictureCache::clear() {
    kept_.clear();
    workspace_.clear();
}

std::optional<QImage> libraryPictureCache::picture(const std::string& name,
                                                   const std::optional<std::string>& imageType,
                                                   trovalinth::sceneObjectType kind, bool check) {
    if (workspace_ != workingSpacePath) {
        kept_.clear();
        workspace_ = workingSpacePath;
    }
    const Key key{name, imageType, kind};
    auto found = kept_.find(key);
    if (found != kept_.end() && !check) return found->second.picture;

    // Where the file is now (a name that is a folder reads its first file, which may have changed).
    const auto path = libraryImageFile(name, imageType, kind);
    Kept now;
    if (path) {
        now.path = *path;
        const QFileInfo info(QString::fromStdString(*path));
        // A missing file keeps size -1, so a cached "no picture" stays valid for as long as the
        // file is still missing.
        if (info.exists()) {
            now.size = info.size();
            now.modified = info.lastModified();
        }
    }
    if (found != kept_.end() && found->second.path == now.path && found->second.size == now.size &&
        found->second.modified == now.modified)
        return found->second.picture;

    // Only an existing file is read; a failed or empty load is kept as no picture, and reads_
    // counts the attempts.
    if (path && now.size >= 0) {
        ++reads_;
        if (const auto image = loadLibraryImage(name, imageType, kind); image && image->hasRepresentation()) {
            QImage pixels = image->representation();
            // Larger pictures shrink to fit 300 × 200, so 600 × 300 becomes 300 × 150.
            if (pixels.width() > keptWidth || pixels.height() > keptHeight)
                pixels = pixels.scaled(keptWidth, keptHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            now.picture = std::move(pixels);
        }
    }
    std::optional<QImage> result = now.picture;
    kept_[key] = std::move(now);
    return result;
}

} // namespace stagewright
