#include "Trovalinth_Stagewright/App/TextDocument.h"

#include "platform/foundation/qtfiles.h"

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
    // A device, a pipe or a socket is refused as it is opened, and never waited on.
    std::error_code readError;
    const auto bytes = platform::files::fileBytes(QString::fromStdString(path), readError);
    if (!bytes) return fail();
    // Stateless decoding without a byte-order-mark step: every ill-formed sequence becomes U+FFFD.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(*bytes);
    return TextDocument{text.toStdString()};
}

QByteArray TextDocument::fileContents() const {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace stagewright
