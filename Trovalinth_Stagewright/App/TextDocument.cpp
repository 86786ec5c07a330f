#include "Trovalinth_Stagewright/App/TextDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace stagewright {

QString TextDocument::fileFilter() {
    return QStringLiteral("Property lists (*.plist)");
}

std::optional<TextDocument> TextDocument::read(const std::string& path, TextDocumentError* error) {
    const auto fail = [error]() -> std::optional<TextDocument> {
        if (error) *error = TextDocumentError::fileReadCorruptFile;
        return std::nullopt;
    };
    const QString name = QString::fromStdString(path);
    const QFileInfo info(name);
    if (!info.exists() || !info.isFile()) return fail();
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return fail();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return fail();
    // Stateless decoding without a byte-order-mark step: every ill-formed sequence becomes U+FFFD.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return TextDocument{text.toStdString()};
}

QByteArray TextDocument::fileContents() const {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace stagewright
