// The editor's own file errors and the words that tell the user why a file operation failed.

#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "platform/foundation/files/shared.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::files {

namespace {

class FileErrorCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "platform::files"; }
    // The int is cast back to FileError, and a value that matches no case falls through to the
    // closing "Unknown file error."
    std::string message(int value) const override {
        switch (static_cast<FileError>(value)) {
        case FileError::readOnly:
            return "The file is read-only.";
        case FileError::linkLoop:
            return "The link leads round in a loop, or through too many other links.";
        case FileError::notRegular:
            return "The file is not a regular file (a device, a pipe or a socket): it is left as it is.";
        case FileError::busy:
            return "Another save of this file is still going on: the file is left as it is.";
        case FileError::changed:
            return "The file was changed by another program since it was read: it is left as it is.";
        case FileError::saving:
            return "Another save of this file is still going on: it could not be read; try again once that "
                   "save has finished.";
        case FileError::exists:
            return "Something is already there: it is left as it is.";
        }
        return "Unknown file error.";
    }
};

} // namespace

// One static instance serves every call, so causeText can tell this category from others by
// comparing categories with ==.
const std::error_category& fileErrorCategory() {
    static const FileErrorCategory category;
    return category;
}

// Pairs the enum's integer value with that single category, so the code carries the messages
// above.
std::error_code make_error_code(FileError error) {
    return {static_cast<int>(error), fileErrorCategory()};
}

namespace {

// Why a file operation failed, in a sentence.
std::string causeText(const std::error_code& error) {
    // The editor's own errors already read as full sentences and are used unchanged.
    if (error.category() == fileErrorCategory()) return error.message();
    // The generic and system categories both carry errno values here, so one switch handles
    // either.
    if (error.category() == std::generic_category() || error.category() == std::system_category()) {
        switch (error.value()) {
        case ENOSPC:
            return "The disk is full.";
        case EDQUOT:
            return "The disk quota is used up.";
        case EROFS:
            return "The disk is read-only.";
        case EACCES:
        case EPERM:
            return "Permission denied.";
        case ENOENT:
            return "The folder does not exist.";
        case EISDIR:
            return "A folder is in the way.";
        case ELOOP:
            // A folder on the way that is such a link.
            return make_error_code(FileError::linkLoop).message();
        default:
            break;
        }
    }
    // Any other error uses the library's message with a full stop added, so "Input/output error"
    // becomes "Input/output error.", while an empty message stays empty.
    std::string text = error.message();
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

} // namespace

// Builds the cause, then makes a missing path name the folder that is missing, then adds where the
// kept copy is.
std::string failureText(const std::error_code& error, const std::string& keptCopy, const std::string& path) {
    std::string text = causeText(error);
    // Comparing with std::errc matches ENOENT from the generic and the system category alike.
    if (!path.empty() && error == std::errc::no_such_file_or_directory) {
        std::error_code ec;
        const std::string destination = linkDestination(path, ec);
        // When the link cannot be followed (ec set), the folder of the path itself is looked at
        // instead.
        const fs::path folder = detail::folderOf(ec ? path : destination);
        struct stat info {};
        // The text names the folder only when that folder itself cannot be found.
        if (::stat(folder.c_str(), &info) != 0)
            text = "The folder \"" + fs::absolute(folder, ec).string() + "\" does not exist.";
    }
    // An empty keptCopy means no copy was written, so no note is added.
    if (!keptCopy.empty())
        text +=
            " The file may be left partly written; its complete new content is kept in \"" + keptCopy + "\".";
    return text;
}

} // namespace platform::files
