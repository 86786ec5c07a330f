#pragma once
// The editor's document type for the level exporter: a text in UTF-8, of the property-list type.

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

namespace stagewright {

enum class TextDocumentError {
    // The item is no regular file, or it could not be read.
    fileReadCorruptFile,
};

struct TextDocument {
    std::string text;

    // The property-list type: what the exporter shows and writes.
    static QString fileFilter(); // "Property lists (*.plist)"
    static constexpr const char* fileExtension = "plist";

    // Reads a regular file; ill-formed UTF-8 becomes U+FFFD. Anything else (a folder, a missing or
    // unreadable item) fails with fileReadCorruptFile.
    static std::optional<TextDocument> read(const std::string& path, TextDocumentError* error = nullptr);
    // Exactly the UTF-8 bytes of the text (no byte-order mark).
    QByteArray fileContents() const;
};

} // namespace stagewright
