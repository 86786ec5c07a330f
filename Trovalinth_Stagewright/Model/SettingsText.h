#pragma once
// The text of the editor's settings file, made and read in memory: the INI form that QSettings's
// IniFormat reads and writes, byte for byte as it writes it, so that files written by earlier runs (and by
// any program that writes them with QSettings) read the same, and what is written here reads the same in
// them. Nothing touches the disk: the store reads and writes the file itself (UserDefaults).
//
// The form: a section per first part of the keys ("[General]" for keys without one, "[%General]" for a
// group named so in any case), sections and the keys in them in the order of their texts; a key's
// characters other than letters, digits, "_", "-" and "." written as "%XX" (or "%UXXXX" past U+00FF), its
// slashes as backslashes; a value's text escaped as C escapes, quoted when it holds ";", "," or "=" or
// begins or ends with a space, in UTF-8; lists as their items separated by ", "; texts, numbers and flags
// as their texts, data blocks as "@ByteArray(...)", other values as "@Variant(...)" around their
// QDataStream form.

#include <QString>
#include <QVariant>

#include <map>
#include <string>
#include <string_view>

namespace stagewright::settingstext {

// Keys (groups separated by "/", without empty parts) with their values.
using Values = std::map<QString, QVariant>;

// The values a settings file's text holds, as QSettings reads them: texts (and lists of texts) for what
// it wrote as texts, numbers and flags included, the values written in the "@" forms as what they were.
// `wellFormed` is false when a line is neither a section, a key with its value, a comment nor empty (it
// is left out, and the rest is read): QSettings calls that a FormatError.
Values read(std::string_view text, bool& wellFormed);

// The text QSettings writes for `values` (nothing for none).
std::string write(const Values& values);

} // namespace stagewright::settingstext
