#pragma once
// The text of the editor's settings file, made and read in memory: the INI form that QSettings's
// IniFormat reads and writes, byte for byte as it writes it, so that files written by earlier runs (and by
// any program that writes them with QSettings) read the same, and what is written here reads the same in
// them. Nothing touches the disk: the store reads and writes the file itself (UserDefaults).
//
// The form: a section per first part of the keys ("[General]" for keys without one, "[%General]" for a
// group named so, "[%" and its name for one named so in another case), sections and the keys in them in
// the order of their texts; a key's characters other than letters, digits, "_", "-" and "." written as
// "%XX" (or "%UXXXX" past U+00FF), its slashes as backslashes (but for one that ends it: "%2F"); a value's
// text escaped as C escapes, quoted when it holds ";", "," or "=" or begins or ends with a space, in UTF-8;
// lists as their items separated by ", "; texts, numbers and flags as their texts, data blocks as
// "@ByteArray(...)", other values as "@Variant(...)" around their QDataStream form.

#include <QString>
#include <QVariant>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace stagewright::settingstext {

// Keys (groups separated by "/", without empty parts) with their values.
using Values = std::map<QString, QVariant>;

// A line of a settings file's text that is neither a section, a key with its value, a comment nor empty
// (QSettings reads the rest and calls that a FormatError): its number, from 1, and its text (without
// its line break and the blanks around it).
struct UnreadableLine {
    size_t number = 0;
    std::string text;
};

// The values a settings file's text holds, as QSettings reads them: texts (and lists of texts) for what
// it wrote as texts, numbers and flags included, the values written in the "@" forms as what they were.
// A UTF-8 byte order mark at its start is skipped. A line that cannot be read is left out, the rest is
// read, and `unreadable` names the first such line (nothing when every line could be read). Comments
// begin with ";"; a line that begins with "#" is not one (QSettings reads it as a key when it holds
// "=", and cannot read it otherwise).
Values read(std::string_view text, std::optional<UnreadableLine>& unreadable);

// The text QSettings writes for `values` (nothing for none). Keys that QSettings cannot write so that they
// read back (hand-written ones with empty parts, a group named "general" in another case) are written in
// a form that reads back as the same key here and in QSettings: what is written reads back with every key
// it was written for, and no line of it is refused.
std::string write(const Values& values);

} // namespace stagewright::settingstext
