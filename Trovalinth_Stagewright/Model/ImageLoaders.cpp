#include "Trovalinth_Stagewright/Model/ImageLoaders.h"

#include "Trovalinth_Stagewright/Model/BundledContent.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "platform/foundation/files.h"
#include "platform/foundation/output.h"
#include "platform/scene/texture.h"

#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <list>
#include <mutex>

namespace stagewright {

namespace {

bool isZero(CGSize size) {
    return size.width == 0 && size.height == 0;
}

bool workspaceIsOpen() {
    return !workingSpacePath.empty() && workingSpacePath.front() == '/';
}

// A file the loaders may read: an absolute path to something that is there.
bool itemExists(const std::string& path) {
    return !path.empty() && path.front() == '/' && platform::files::exists(path);
}

// The placeholder as it stands, or brought to `size` unless that is 0 x 0.
std::optional<NSImage> placeholderSized(CGSize size) {
    NSImage image = placeholderImage();
    if (isZero(size)) return image;
    return resized(image, size.width, size.height);
}

// The size an element image is shown at: the size asked for, else its pixel size under the
// workspace's default image scale.
CGSize targetSize(const NSImage& image, bool scaleByDefault, CGSize size) {
    CGSize target = isZero(size) ? pixelSize(image) : size;
    if (scaleByDefault) {
        if (currentAppConfig.base.defaultImageScale == imageScaling::x2) {
            target.width /= 2;
            target.height /= 2;
        } else if (currentAppConfig.base.defaultImageScale == imageScaling::x3) {
            target.width /= 3;
            target.height /= 3;
        }
    }
    return target;
}

// Where an image name of a kind is looked for: the name as a sub-folder, and the file with its
// extension. Nothing for a name or extension that would leave the image folder, or with no workspace.
struct ImageLocation {
    std::string folderPath;
    std::string filePath;
};

// The workspace's image folder: the workspace folder and "Assets/Images/" joined by one separator,
// whether or not the folder's path ends with one.
std::string imagesFolder() {
    std::string root = workingSpacePath;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root + "/Assets/Images/";
}

std::optional<ImageLocation> locate(const std::string& name, const std::optional<std::string>& extension,
                                    sceneObjectType objectType, bool joinOnce = false) {
    if (!workspaceIsOpen()) return std::nullopt;
    const std::string ext =
        extension ? *extension : std::string(trovalinth::name(currentAppConfig.base.defaultImageType));
    if (!platform::files::isPlainName(name) || !platform::files::isPlainName(ext)) return std::nullopt;
    const std::string folder =
        name == "placeholder" ? std::string("Extras") : std::string(pluralName(objectType));
    ImageLocation location;
    location.folderPath =
        (joinOnce ? imagesFolder() : workingSpacePath + "Assets/Images/") + folder + "/" + name;
    location.filePath = location.folderPath + "." + ext;
    return location;
}

// The file to read for a location: the first file of the name's sub-folder when there is one.
std::string fileToRead(const ImageLocation& location) {
    if (directoryExists(location.folderPath))
        if (auto first = getFirstFileInDirectory(location.folderPath + "/")) return *first;
    return location.filePath;
}

// Runs the body inside access to the workspace folder; a failed access is dropped (the body then
// has not run, or its result is not used).
void withWorkspaceAccess(const PermissionManager::Body& body) {
    if (!workspaceIsOpen()) return;
    try {
        permissionManager().accessAndIfNeededAskUserForSecurityScope(workingSpacePath, true, body);
    } catch (const std::exception&) {
    }
}

// A picture decoded from a file, with the file's version then.
struct DecodedFile {
    std::string path;
    FileVersion version;
    std::optional<NSImage> image;
    qsizetype bytes = 0;
};
// Enough for the pictures of the elements a user goes between; a larger picture (a background) is
// read once per level anyway, and is not kept.
constexpr size_t kDecodedFilesKept = 32;
constexpr qsizetype kDecodedBytesKept = qsizetype(4) << 20;
constexpr qsizetype kLargestDecodedKept = qsizetype(1) << 20;

// The image in the file (or bundled resource) at `path`, decoded again only when the file's version
// changed since it was last decoded.
std::optional<NSImage> decodedFile(const std::string& path) {
    static std::mutex guard;
    // The latest decoded first.
    static std::list<DecodedFile> kept;
    const FileVersion version = fileVersion(path);
    if (!version.exists) return NSImage::fromFile(path);
    {
        const std::lock_guard lock(guard);
        const auto found = std::find_if(kept.begin(), kept.end(),
                                        [&](const DecodedFile& file) { return file.path == path; });
        if (found != kept.end() && found->version == version) {
            kept.splice(kept.begin(), kept, found);
            return found->image;
        }
        if (found != kept.end()) kept.erase(found);
    }
    std::optional<NSImage> image = NSImage::fromFile(path);
    const qsizetype bytes = image ? image->representation().sizeInBytes() : 0;
    if (bytes > kLargestDecodedKept) return image;
    const std::lock_guard lock(guard);
    std::erase_if(kept, [&](const DecodedFile& file) { return file.path == path; });
    kept.push_front({path, version, image, bytes});
    qsizetype total = 0;
    for (const DecodedFile& file : kept)
        total += file.bytes;
    while (kept.size() > kDecodedFilesKept || total > kDecodedBytesKept) {
        total -= kept.back().bytes;
        kept.pop_back();
    }
    return image;
}

std::optional<NSImage> readImage(const std::string& path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    return decodedFile(path);
}

} // namespace

FileVersion fileVersion(const std::optional<std::string>& path) {
    FileVersion version;
    if (!path) return version;
    if (path->starts_with(':')) {
        const QFileInfo resource(QString::fromStdString(*path));
        version.exists = resource.isFile();
        version.size = version.exists ? static_cast<uintmax_t>(resource.size()) : 0;
        return version;
    }
    std::error_code error;
    const auto written = std::filesystem::last_write_time(*path, error);
    if (error) return version;
    const auto size = std::filesystem::file_size(*path, error);
    if (error) return version;
    version.exists = true;
    version.size = size;
    version.written = written.time_since_epoch().count();
    return version;
}

NSImage placeholderImage() {
    if (const auto url = resourceURL("placeholder", "png"))
        if (auto image = decodedFile(*url)) return *image;
    const auto texture = platform::SKTexture::placeholder("placeholder");
    return NSImage(texture->image(), texture->size());
}

std::optional<NSImage> loadViewImage(const std::string& path) {
    std::optional<NSImage> image;
    withWorkspaceAccess([&] { image = readImage(path); });
    return image;
}

std::optional<NSImage> loadLibraryImage(const std::string& name, const std::optional<std::string>& imageType,
                                        sceneObjectType objectType) {
    const auto location = locate(name, imageType, objectType, true);
    if (!location) return std::nullopt;
    std::optional<NSImage> image;
    withWorkspaceAccess([&] { image = readImage(fileToRead(*location)); });
    return image;
}

std::optional<std::string> libraryImageFile(const std::string& name,
                                            const std::optional<std::string>& imageType,
                                            sceneObjectType objectType) {
    const auto location = locate(name, imageType, objectType, true);
    if (!location) return std::nullopt;
    return fileToRead(*location);
}

std::optional<NSImage> loadElementImage(const std::string& name, const std::optional<std::string>& imageType,
                                        sceneObjectType objectType, bool scaleByDefault, bool usePlaceholder,
                                        CGSize size) {
    return loadElementImage(name, imageType, objectType, scaleByDefault, usePlaceholder, size,
                            trovalinth::systemRandomInteger);
}

std::optional<NSImage> loadElementImage(const std::string& name, const std::optional<std::string>& imageType,
                                        sceneObjectType objectType, bool scaleByDefault, bool usePlaceholder,
                                        CGSize size, const trovalinth::RandomIntegerSource& random) {
    std::string imageName = name.empty() ? (usePlaceholder ? "placeholder" : "") : name;
    if (imageName.find(',') != std::string::npos) {
        std::vector<std::string> pieces;
        for (std::string& piece : trovalinth::toList(imageName))
            if (!piece.empty()) pieces.push_back(std::move(piece));
        imageName = pieces.empty() ? std::string()
                                   : pieces[std::min<size_t>(random(pieces.size() - 1), pieces.size() - 1)];
    }

    const auto location = locate(imageName, imageType, objectType);
    const std::string filePath = location ? fileToRead(*location) : std::string();
    if (!itemExists(filePath)) return placeholderSized(size);

    const auto image = readImage(filePath);
    if (!image) return usePlaceholder ? placeholderSized(size) : std::nullopt;
    const CGSize target = targetSize(*image, scaleByDefault, size);
    if (auto shown = resized(*image, target.width, target.height)) return shown;
    return usePlaceholder ? placeholderSized(size) : std::nullopt;
}

std::optional<std::string> elementImageFile(const std::string& name,
                                            const std::optional<std::string>& imageType,
                                            sceneObjectType objectType) {
    const auto location = locate(name, imageType, objectType);
    if (!location) return std::nullopt;
    return fileToRead(*location);
}

std::optional<NSImage> loadNSImagePreview(const std::string& path, bool scaleByDefault, CGSize size) {
    std::optional<NSImage> preview;
    const auto body = [&] {
        if (!itemExists(path)) {
            preview = placeholderSized(size);
            return;
        }
        const auto image = readImage(path);
        if (!image) return;
        const CGSize target = targetSize(*image, scaleByDefault, size);
        preview = resized(*image, target.width, target.height);
    };
    if (!workspaceIsOpen()) {
        platform::printLine("loadNSImagePreview: No workspace is open.");
        return std::nullopt;
    }
    try {
        permissionManager().accessAndIfNeededAskUserForSecurityScope(workingSpacePath, true, body);
    } catch (const std::exception& error) {
        platform::printLine(std::string("loadNSImagePreview: ") + error.what());
        return std::nullopt;
    }
    return preview;
}

} // namespace stagewright
