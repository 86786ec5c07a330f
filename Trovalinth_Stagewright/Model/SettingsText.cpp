#include "Trovalinth_Stagewright/Model/SettingsText.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <QVariantList>

#include <cctype>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace stagewright::settingstext {

namespace {

constexpr char upperHex[] = "0123456789ABCDEF";

bool isHexDigit(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

std::string lowerHex(unsigned value) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), digits[value % 16]);
        value /= 16;
    } while (value != 0);
    return text;
}

// --- writing ---

// A key's text: its slashes as backslashes, but for a slash that ends it, which is written "%2F" as the
// other characters are: a backslash there would take the "=" after it into the key, and the line could
// not be read (by QSettings either).
void appendEscapedKey(const QString& key, std::string& out) {
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t c = key[i].unicode();
        if (c == u'/' && i + 1 < key.size()) {
            out += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                   c == u'_' || c == u'-' || c == u'.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += upperHex[c / 16];
            out += upperHex[c % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += upperHex[(c >> shift) & 0xF];
        }
    }
}

// A value's text as one item of the line: C escapes for control characters, backslashes and quotes;
// UTF-8 for the rest, except in the forms that hold bytes (their characters above 0x7E are escaped);
// a digit after a numeric escape escaped too, so that it is not read as part of it. Quoted when it holds
// a separator or begins or ends with a space.
void appendEscapedText(const QString& text, std::string& out) {
    const bool bytes = text.startsWith(QLatin1String("@ByteArray(")) ||
                       text.startsWith(QLatin1String("@Variant(")) ||
                       text.startsWith(QLatin1String("@DateTime("));
    const size_t start = out.size();
    bool quoted = false;
    bool escapeHexDigits = false;
    // One encoder for the whole text, as QSettings has: a surrogate that is not one of a pair takes the
    // replacement character's bytes.
    QStringEncoder utf8(QStringEncoder::Utf8);
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u';' || c == u',' || c == u'=') quoted = true;
        if (escapeHexDigits && isHexDigit(c)) {
            out += "\\x" + lowerHex(c);
            continue;
        }
        escapeHexDigits = false;
        const char* escape = nullptr;
        switch (c) {
        case 0:
            escape = "\\0";
            escapeHexDigits = true;
            break;
        case u'\a':
            escape = "\\a";
            break;
        case u'\b':
            escape = "\\b";
            break;
        case u'\f':
            escape = "\\f";
            break;
        case u'\n':
            escape = "\\n";
            break;
        case u'\r':
            escape = "\\r";
            break;
        case u'\t':
            escape = "\\t";
            break;
        case u'\v':
            escape = "\\v";
            break;
        case u'"':
            escape = "\\\"";
            break;
        case u'\\':
            escape = "\\\\";
            break;
        default:
            break;
        }
        if (escape) {
            out += escape;
        } else if (c <= 0x1F || (c >= 0x7F && bytes)) {
            out += "\\x" + lowerHex(c);
            escapeHexDigits = true;
        } else {
            const QByteArray encoded = utf8(QStringView(&qc, 1));
            out.append(encoded.constData(), size_t(encoded.size()));
        }
    }
    if (quoted || (out.size() > start && (out[start] == ' ' || out.back() == ' '))) {
        out.insert(out.begin() + std::ptrdiff_t(start), '"');
        out += '"';
    }
}

QString latin1Text(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

// A value as the text QSettings gives it in a file.
QString valueText(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return QStringLiteral("@ByteArray(") + latin1Text(value.toByteArray()) + u')';
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = value.toString();
        if (text.contains(QChar(0)))
            text = QStringLiteral("@String(") + text + u')';
        else if (text.startsWith(u'@'))
            text.prepend(u'@');
        return text;
    }
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QStringLiteral("@Rect(%1 %2 %3 %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return QStringLiteral("@Size(%1 %2)").arg(s.width()).arg(s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return QStringLiteral("@Point(%1 %2)").arg(p.x()).arg(p.y());
    }
    default: {
        const bool dateTime = value.metaType().id() == QMetaType::QDateTime;
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            stream << value;
        }
        return (dateTime ? QStringLiteral("@DateTime(") : QStringLiteral("@Variant(")) + latin1Text(bytes) +
               u')';
    }
    }
}

void appendValue(const QVariant& value, std::string& out) {
    const int type = value.metaType().id();
    if (type == QMetaType::QStringList || (type == QMetaType::QVariantList && value.toList().size() != 1)) {
        const QVariantList items = value.toList();
        if (items.isEmpty()) {
            // An empty list reads back as none (a list of one empty text would read back as a text).
            out += "@Invalid()";
            return;
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i != 0) out += ", ";
            appendEscapedText(valueText(items[i]), out);
        }
        return;
    }
    appendEscapedText(valueText(value), out);
}

// --- reading ---

bool isLineSpace(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool isLineSpecial(char c) {
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

// One logical line of `data` from `at` on: its start and length (comments and empty lines skipped, a
// backslash before a line break joining two lines, line breaks inside quotes kept), and where its first
// "=" outside quotes is (npos for none). False at the end.
bool nextLine(std::string_view data, size_t& at, size_t& start, size_t& length, size_t& equals) {
    bool inQuotes = false;
    equals = std::string_view::npos;
    start = at;
    while (start < data.size() && isLineSpace(data[start]))
        ++start;
    size_t i = start;
    while (i < data.size()) {
        char c = data[i];
        while (!isLineSpecial(c)) {
            if (++i == data.size()) goto done;
            c = data[i];
        }
        ++i;
        if (c == '=') {
            if (!inQuotes && equals == std::string_view::npos) equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        } else if (c == '\\') {
            if (i < data.size()) {
                const char escaped = data[i++];
                if (i < data.size()) {
                    const char next = data[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n')) ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            if (i == start + 1) {
                while (i < data.size() && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < data.size() && isLineSpace(data[i]))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        }
    }
done:
    at = i;
    length = i - start;
    return length > 0;
}

std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

QString unescapedKey(std::string_view key) {
    const QString decoded = QString::fromUtf8(key.data(), qsizetype(key.size()));
    QString result;
    result.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size();) {
        const QChar c = decoded[i];
        if (c == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == decoded.size() - 1) {
            result += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (decoded[i + 1] == u'U') {
            ++first;
            digits = 4;
        }
        bool ok = first + digits <= decoded.size();
        const ushort code = ok ? decoded.mid(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

void chopTrailingSpaces(QString& text, qsizetype limit) {
    qsizetype n = text.size();
    while (n > limit && (text[n - 1] == u' ' || text[n - 1] == u'\t'))
        --n;
    text.truncate(n);
}

// A value's text: one text, or a list when it holds a comma outside quotes (then `list` holds its
// items and the result is true). Its bytes are read as UTF-8 by one decoder from its start to its end, as
// QSettings reads them: a character that an escape, a quote or a comma cuts in two is read whole where
// it goes on (the escaped character coming before it), one cut short by the end is left out, and a byte
// order mark is left out where it begins the value.
bool unescapedValue(std::string_view bytes, QString& text, QStringList& list) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    size_t i = 0;
    const auto skipSpaces = [&] {
        while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t'))
            ++i;
    };
    const auto addCode = [&](char32_t code) { text += QChar(char16_t(code)); };
    skipSpaces();
    qsizetype chopLimit = text.size();
    // A backslash (or "\x") that ends the text ends it as it is, spaces before it included.
    bool chop = true;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c == '\\') {
            ++i;
            if (i >= bytes.size()) {
                chop = false;
                break;
            }
            const char e = bytes[i++];
            static constexpr char codes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                                {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                                {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            bool known = false;
            for (const auto& code : codes)
                if (e == code[0]) {
                    text += QLatin1Char(code[1]);
                    known = true;
                    break;
                }
            if (!known && e == 'x') {
                if (i >= bytes.size()) {
                    chop = false;
                    break;
                }
                if (isHexDigit(char32_t(uchar(bytes[i])))) {
                    char32_t value = 0;
                    while (i < bytes.size() && isHexDigit(char32_t(uchar(bytes[i]))))
                        value = (value << 4) + char32_t(hexValue(bytes[i++]));
                    addCode(value);
                }
            } else if (!known && e >= '0' && e <= '7') {
                char32_t value = char32_t(e - '0');
                while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '7')
                    value = (value << 3) + char32_t(bytes[i++] - '0');
                addCode(value);
            } else if (!known && (e == '\n' || e == '\r')) {
                if (i < bytes.size() && (bytes[i] == '\n' || bytes[i] == '\r') && bytes[i] != e) ++i;
            }
            // Any other character after a backslash is left out with it.
            chopLimit = text.size();
            continue;
        }
        if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
                chopLimit = text.size();
            }
            continue;
        }
        if (c == ',' && !inQuotes) {
            if (!quoted) chopTrailingSpaces(text, chopLimit);
            if (!isList) {
                isList = true;
                list.clear();
            }
            list.append(text);
            text.clear();
            quoted = false;
            ++i;
            skipSpaces();
            chopLimit = text.size();
            continue;
        }
        size_t j = i + 1;
        while (j < bytes.size() && bytes[j] != '\\' && bytes[j] != '"' && bytes[j] != ',')
            ++j;
        text += QString(utf8(QByteArrayView(bytes.data() + i, qsizetype(j - i))));
        i = j;
    }
    if (!quoted && chop) chopTrailingSpaces(text, chopLimit);
    if (isList) list.append(text);
    return isList;
}

// The numbers of "@Rect(...)" and the like, from `from` (just after the opening parenthesis) on, as
// QSettings takes them: a space ends one, and a ")" adds the one it is in and goes on with it. Two spaces
// make an empty one, and a ")" before the last one more: the text then has more numbers than its form,
// and is read as a text.
QStringList arguments(const QString& text, qsizetype from) {
    QStringList items;
    QString item;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u')') {
            items.append(item);
        } else if (c == u' ') {
            items.append(item);
            item.clear();
        } else {
            item += c;
        }
    }
    return items;
}

QVariant textValue(const QString& text) {
    if (text.startsWith(u'@')) {
        if (text.endsWith(u')')) {
            if (text.startsWith(QLatin1String("@ByteArray(")))
                return QVariant(text.mid(11, text.size() - 12).toLatin1());
            if (text.startsWith(QLatin1String("@String("))) return QVariant(text.mid(8, text.size() - 9));
            const bool dateTime = text.startsWith(QLatin1String("@DateTime("));
            if (dateTime || text.startsWith(QLatin1String("@Variant("))) {
                const qsizetype from = dateTime ? 10 : 9;
                QByteArray bytes = text.mid(from).toLatin1();
                QDataStream stream(&bytes, QIODevice::ReadOnly);
                stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
                QVariant value;
                stream >> value;
                return value;
            }
            if (text.startsWith(QLatin1String("@Rect("))) {
                const QStringList a = arguments(text, 6);
                if (a.size() == 4) return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
            } else if (text.startsWith(QLatin1String("@Size("))) {
                const QStringList a = arguments(text, 6);
                if (a.size() == 2) return QSize(a[0].toInt(), a[1].toInt());
            } else if (text.startsWith(QLatin1String("@Point("))) {
                const QStringList a = arguments(text, 7);
                if (a.size() == 2) return QPoint(a[0].toInt(), a[1].toInt());
            } else if (text == QLatin1String("@Invalid()")) {
                return QVariant();
            }
        }
        if (text.startsWith(QLatin1String("@@"))) return QVariant(text.mid(1));
    }
    return QVariant(text);
}

// A list of texts, unless an item is in an "@" form: then a list of the values of its items (those in
// the "@@" form texts without their first "@", as for one text).
QVariant listValue(const QStringList& items) {
    QStringList texts;
    texts.reserve(items.size());
    for (const QString& item : items) {
        if (item.startsWith(u'@') && (item.size() < 2 || item[1] != u'@')) {
            QVariantList values;
            values.reserve(items.size());
            for (const QString& each : items)
                values.append(textValue(each));
            return values;
        }
        texts.append(item.startsWith(u'@') ? item.mid(1) : item);
    }
    return texts;
}

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// The number (from 1) of the line that `at` is on: "\n", "\r\n" and "\r" each end one.
size_t lineNumber(std::string_view data, size_t at) {
    size_t number = 1;
    for (size_t i = 0; i < at; ++i)
        if (data[i] == '\n' || (data[i] == '\r' && (i + 1 >= data.size() || data[i + 1] != '\n'))) ++number;
    return number;
}

// The line from `at` to its end, without the blanks around it and the byte order mark before it; one
// longer than a glance takes is cut, at a character's start, and ends in an ellipsis.
std::string lineText(std::string_view data, size_t at) {
    std::string_view line = data.substr(at);
    line = line.substr(0, line.find_first_of("\r\n"));
    if (line.starts_with(byteOrderMark)) line.remove_prefix(byteOrderMark.size());
    line = trimmed(line);
    constexpr size_t longest = 60;
    if (line.size() <= longest) return std::string(line);
    size_t cut = longest;
    while (cut > 0 && (uchar(line[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(line.substr(0, cut)) + "\xE2\x80\xA6";
}

} // namespace

Values read(std::string_view text, std::optional<UnreadableLine>& unreadable) {
    unreadable.reset();
    const auto cannotRead = [&](size_t start) {
        if (!unreadable) unreadable = UnreadableLine{lineNumber(text, start), lineText(text, start)};
    };
    // The keys of each section (by its name with its "/", or empty for the keys of none) in the order of
    // the file. QSettings takes the sections in the order of their names: a key that two of them give
    // ("x" under "[a]", "a\x" under "[General]") takes its value from the later one, whose name is the
    // longer, wherever each is in the file.
    std::map<QString, std::vector<std::pair<QString, QVariant>>> sections;
    auto* keys = &sections[QString()];
    size_t at = 0, start = 0, length = 0, equals = 0;
    if (text.starts_with(byteOrderMark)) {
        // QSettings looks for the first section after a byte order mark, but reads the keys before it
        // from the file's start: the mark then begins the first line, and the key's text leaves it out.
        size_t after = byteOrderMark.size();
        if (!nextLine(text, after, start, length, equals) || text[start] == '[') at = byteOrderMark.size();
    }
    while (nextLine(text, at, start, length, equals)) {
        const std::string_view line = text.substr(start, length);
        if (line.front() == '[') {
            const size_t close = line.find(']');
            if (close == std::string_view::npos) cannotRead(start);
            const std::string_view name =
                trimmed(close == std::string_view::npos ? line.substr(1) : line.substr(1, close - 1));
            const auto named = [&](std::string_view expected) {
                if (name.size() != expected.size()) return false;
                for (size_t i = 0; i < name.size(); ++i)
                    if (std::tolower(uchar(name[i])) != expected[i]) return false;
                return true;
            };
            QString section;
            if (!named("general")) {
                section = named("%general") ? QString::fromLatin1(name.data() + 1, qsizetype(name.size() - 1))
                                            : unescapedKey(name);
                section += u'/';
            }
            keys = &sections[section];
            continue;
        }
        if (equals == std::string_view::npos) {
            // A byte order mark alone on the first line is no line of the file's own.
            if (start != 0 || trimmed(line) != byteOrderMark) cannotRead(start);
            continue;
        }
        QString single;
        QStringList list;
        const std::string_view value = text.substr(equals + 1, start + length - equals - 1);
        QVariant read = unescapedValue(value, single, list) ? listValue(list) : textValue(single);
        keys->emplace_back(unescapedKey(trimmed(text.substr(start, equals - start))), std::move(read));
    }
    Values values;
    for (auto& [section, entries] : sections)
        for (auto& [key, value] : entries)
            values[section + key] = std::move(value);
    return values;
}

std::string write(const Values& values) {
    // Sections in the order of their names (the keys of none, "General", first), keys in each alike. A key
    // that begins with a slash (a hand-written one: the store's own have no empty parts) goes among those
    // of none, whole: it reads back as it is there, where a section of no name would give it to the key
    // without its slash.
    std::map<QString, std::map<QString, const QVariant*>> sections;
    for (const auto& [key, value] : values) {
        const qsizetype slash = key.indexOf(u'/');
        if (slash <= 0)
            sections[QString()][key] = &value;
        else
            sections[key.left(slash)][key.mid(slash + 1)] = &value;
    }
    std::string out;
    bool first = true;
    for (const auto& [name, keys] : sections) {
        std::string header;
        appendEscapedKey(name, header);
        if (header.empty())
            header = "[General]";
        else if (QString::fromLatin1(header).compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
            // "[%General]" for "General"; a name spelled otherwise keeps its spelling, and reads back as it
            // is (QSettings writes "[%General]" for it too, and the key comes back as another).
            header = "[%" + header + ']';
        else
            header = '[' + header + ']';
        if (!first) out += '\n';
        first = false;
        out += header;
        out += '\n';
        for (const auto& [key, value] : keys) {
            appendEscapedKey(key, out);
            out += '=';
            appendValue(*value, out);
            out += '\n';
        }
    }
    return out;
}

} // namespace stagewright::settingstext
