#pragma once
// Loading the workspace's images: an image by path, an object-library image, an element image and an
// image preview. Images live in the workspace's "Assets/Images/<kind>/" folders ("Extras" holds
// "placeholder"); a name may name a sub-folder instead of a file, whose first file (in name order)
// is then used.
//
// Names come from documents, so they resolve only inside those folders: a name (or extension) that
// is empty, or holds a path separator or "..", is refused and counts as a missing image. With no
// workspace open nothing is read. The loaders keep the pictures of the last files they decoded (a few
// dozen, of 1 MB or less each, 4 MB in all): a file read again while its version is unchanged is not
// decoded again.

#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"
#include "Trovalinth_Stagewright/Model/NSImage.h"

#include <cstdint>
#include <optional>
#include <string>

namespace stagewright {

// What tells a file's content apart between two reads: whether it is there, its size and when it was
// last written (a bundled resource, which cannot change, by its size alone).
struct FileVersion {
    bool exists = false;
    uintmax_t size = 0;
    int64_t written = 0;
    friend bool operator==(const FileVersion&, const FileVersion&) = default;
};
FileVersion fileVersion(const std::optional<std::string>& path);

// The application's image "placeholder": the bundled template the workspaces are made with (the
// platform's own placeholder should that be missing).
NSImage placeholderImage();

// The image in the file at `path`, read inside access to the workspace folder; nothing when access
// fails, the file cannot be read or holds no image.
std::optional<NSImage> loadViewImage(const std::string& path);

// The image of an object-library entry: `name` in the kind's image folder ("Extras" for
// "placeholder") with the extension given or the workspace's default image type; read inside access
// to the workspace folder. Nothing when it is missing or no image. The workspace folder and
// "Assets/Images/" are joined by exactly one separator, whether or not its path ends with one.
std::optional<NSImage> loadLibraryImage(const std::string& name, const std::optional<std::string>& imageType,
                                        sceneObjectType objectType);
// The file loadLibraryImage reads (the file need not exist); nothing for a refused name or with no
// workspace. A caller that keeps library images uses it to notice a changed file.
std::optional<std::string> libraryImageFile(const std::string& name,
                                            const std::optional<std::string>& imageType,
                                            sceneObjectType objectType);

// The image of a level element, for a caller that holds access to the workspace. An empty name means
// "placeholder" when usePlaceholder is set; a comma list of names picks one at random. A missing
// file gives the placeholder (resized to `size` unless it is 0 x 0) whatever usePlaceholder says;
// an unreadable one gives the placeholder only with usePlaceholder. The image is brought to `size`,
// or when that is 0 x 0 to its pixel size divided by the workspace's default image scale (x2 halves,
// x3 thirds) when scaleByDefault is set.
std::optional<NSImage> loadElementImage(const std::string& name, const std::optional<std::string>& imageType,
                                        sceneObjectType objectType, bool scaleByDefault, bool usePlaceholder,
                                        CGSize size);
// The same with the random choice among comma-separated names drawn from `random`.
std::optional<NSImage> loadElementImage(const std::string& name, const std::optional<std::string>& imageType,
                                        sceneObjectType objectType, bool scaleByDefault, bool usePlaceholder,
                                        CGSize size, const trovalinth::RandomIntegerSource& random);

// The file loadElementImage reads for a single name (no comma list): the first file of the name's
// sub-folder, or the file with the extension; nothing for a name that is refused or with no workspace.
// The file need not exist. Callers that keep loaded images use it to notice a changed file.
std::optional<std::string> elementImageFile(const std::string& name,
                                            const std::optional<std::string>& imageType,
                                            sceneObjectType objectType);

// A preview of the file at `path`, read inside access to the workspace folder: the placeholder when
// nothing is there, nothing when it holds no image, else the image brought to its size as
// loadElementImage does. A failed access prints "loadNSImagePreview: " and the reason.
std::optional<NSImage> loadNSImagePreview(const std::string& path, bool scaleByDefault, CGSize size);

} // namespace stagewright
