/*
 * Opens files for Qt readers. Resource paths go straight to QFile, and other paths go through
 * openForReading, whose descriptor the QFile then owns; fileBytes and readImage add a read step on
 * top.
 */
#include "platform/foundation/qtfiles.h"

#include "platform/foundation/files.h"

#include <QFileInfo>
#include <QImageReader>

namespace platform::files {

std::unique_ptr<QFile> fileForReading(const QString& path, std::error_code& error) {
    error.clear();
    auto file = std::make_unique<QFile>(path);
    if (path.startsWith(u':')) {
        if (file->open(QIODevice::ReadOnly)) return file;
        error = std::make_error_code(std::errc::no_such_file_or_directory);
        return nullptr;
    }
    // A negative descriptor means openForReading refused or failed, and it has already set error.
    const int fd = openForReading(QFile::encodeName(path).toStdString(), error);
    if (fd < 0) return nullptr;
    // The file takes the descriptor over, and closes it with itself.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        error = std::make_error_code(std::errc::io_error);
        return nullptr;
    }
    return file;
}

std::optional<QByteArray> fileBytes(const QString& path, std::error_code& error) {
    const std::unique_ptr<QFile> file = fileForReading(path, error);
    if (!file) return std::nullopt;
    QByteArray bytes = file->readAll();
    // The device's error state, not the returned bytes, tells a failed read apart from an empty
    // file.
    if (file->error() != QFileDevice::NoError) {
        error = std::make_error_code(std::errc::io_error);
        return std::nullopt;
    }
    return bytes;
}

QImage readImage(const QString& path, std::error_code& error) {
    const std::unique_ptr<QFile> file = fileForReading(path, error);
    if (!file) return {};
    // The format hint comes from the path because a QFile opened on a descriptor has no name of
    // its own; for example, "A.PNG" gives "png".
    QImageReader reader(file.get(), QFileInfo(path).suffix().toLower().toLatin1());
    return reader.read();
}

} // namespace platform::files
