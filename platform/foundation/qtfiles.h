#pragma once
// Files read through Qt (pictures, sounds, documents, fonts), opened by files::openForReading: a device,
// a pipe or a socket is refused before Qt reads anything, and nothing waits. Qt's own resources (a path
// that begins with ':') are compiled into the program, not files: Qt opens them as it does.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>
#include <system_error>

namespace platform::files {

// The file at `path` open for reading; null with `error` saying why it could not be opened (as
// openForReading says). Opened on a descriptor, it has no fileName(): a reader that would look at the
// name's suffix is given it otherwise (readImage does).
std::unique_ptr<QFile> fileForReading(const QString& path, std::error_code& error);
// The whole file at `path`; nothing with `error` saying why it could not be read.
std::optional<QByteArray> fileBytes(const QString& path, std::error_code& error);
// The picture in the file at `path`, read as QImage reads a file (its name's suffix a hint of its kind,
// its content deciding); a null image when there is none, and for a file that cannot be opened (`error`
// then says why).
QImage readImage(const QString& path, std::error_code& error);

} // namespace platform::files
