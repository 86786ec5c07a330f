#include "Trovalinth_Stagewright/Model/BundledContent.h"

#include "platform/foundation/files.h"
#include "platform/foundation/qtfiles.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace stagewright {
namespace {

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// True when anything (a file, a folder, a link, even a dangling one) has this name.
bool somethingAt(const std::string& path) {
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(path, ec).type();
    // An error (say, no permission to look) reads as "none": the copy then fails with its reason.
    return type != fs::file_type::not_found && type != fs::file_type::none;
}

// Gives the finished temporary file its final name unless that name is taken by then.
int publishWithoutReplacing(const std::string& temp, const std::string& destination) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // File systems without an exclusive rename: a hard link fails as well when the name is taken.
    if (::link(temp.c_str(), destination.c_str()) != 0) return errno;
    ::unlink(temp.c_str());
    return 0;
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += n;
    }
    return true;
}

} // namespace

std::optional<std::string> resourceURL(std::string_view name, std::string_view ext) {
    if (name.empty() || ext.empty()) return std::nullopt;
    const std::string fileName = std::string(name) + "." + std::string(ext);
    if (!platform::files::isPlainName(name) || !platform::files::isPlainName(fileName)) return std::nullopt;
    const std::string path = std::string(templatesResourceFolder) + "/" + fileName;
    const QFileInfo info(QString::fromStdString(path));
    if (!info.exists() || !info.isFile()) return std::nullopt;
    return path;
}

CopyOutcome copyBundledFile(const std::string& source, const std::string& destination, std::string* error) {
    if (somethingAt(destination)) return CopyOutcome::kept;

    // The application's own resource, or a template folder's file: a device, a pipe or a socket there
    // is refused in words, never waited on.
    std::error_code readError;
    const auto read = platform::files::fileBytes(QString::fromStdString(source), readError);
    if (!read) {
        setError(error, "cannot read " + source + ": " + platform::files::failureText(readError));
        return CopyOutcome::failed;
    }
    const QByteArray& bytes = *read;

    const fs::path target(destination);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::random_device random;
    const std::string temp =
        (folder / ("." + target.filename().string() + ".copy" + std::to_string(random()))).string();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        setError(error, "cannot write " + destination + ": " + std::strerror(errno));
        return CopyOutcome::failed;
    }
    // Owner read and write whatever the process's file-creation mask says; group and others as it says.
    struct stat st {};
    bool ok = writeAll(fd, bytes) && ::fstat(fd, &st) == 0 &&
              ::fchmod(fd, (st.st_mode & 07777) | S_IRUSR | S_IWUSR) == 0 && ::fsync(fd) == 0;
    const int writeErrno = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        setError(error, "cannot write " + destination + ": " + std::strerror(writeErrno));
        return CopyOutcome::failed;
    }
    const int published = publishWithoutReplacing(temp, destination);
    if (published != 0) {
        ::unlink(temp.c_str());
        if (published == EEXIST) return CopyOutcome::kept; // it appeared while we were copying
        setError(error, "cannot write " + destination + ": " + std::strerror(published));
        return CopyOutcome::failed;
    }
    return CopyOutcome::copied;
}

SampleCopyResult copySampleWorkspace(const std::string& folder) {
    SampleCopyResult result;
    if (folder.empty()) {
        result.errors.push_back("no folder to copy the sample workspace into");
        return result;
    }
    const QString root = QString::fromUtf8(sampleWorkspaceResourceFolder.data(),
                                           static_cast<qsizetype>(sampleWorkspaceResourceFolder.size()));
    std::vector<std::string> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.push_back(it.next().mid(root.size() + 1).toStdString());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        result.errors.push_back("the sample workspace is missing from the application's resources");
        return result;
    }

    const fs::path base(folder);
    for (const std::string& relative : files) {
        const fs::path destination = base / relative;
        std::error_code ec;
        fs::create_directories(destination.parent_path(), ec);
        if (ec || !fs::is_directory(destination.parent_path())) {
            result.errors.push_back("cannot create the folder " + destination.parent_path().string() + ": " +
                                    (ec ? ec.message() : std::string("a file of that name is in the way")));
            continue;
        }
        std::string error;
        switch (copyBundledFile(std::string(sampleWorkspaceResourceFolder) + "/" + relative,
                                destination.string(), &error)) {
        case CopyOutcome::copied:
            ++result.copied;
            break;
        case CopyOutcome::kept:
            ++result.kept;
            break;
        case CopyOutcome::failed:
            result.errors.push_back(error);
            break;
        }
    }
    return result;
}

} // namespace stagewright
