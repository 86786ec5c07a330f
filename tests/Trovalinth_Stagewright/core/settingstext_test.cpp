#include "Trovalinth_Stagewright/Model/SettingsText.h"

#include <QFile>
#include <QPoint>
#include <QSettings>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace settingstext = stagewright::settingstext;

namespace {

// A value as a test failure shows it: its type, and its text or its items.
std::string shown(const QVariant& value) {
    std::string text = value.metaType().name() ? value.metaType().name() : "none";
    const int type = value.metaType().id();
    if (type == QMetaType::QStringList || type == QMetaType::QVariantList) {
        text += " [";
        for (const QVariant& item : value.toList())
            text += shown(item) + "; ";
        return text + ']';
    }
    if (type == QMetaType::QByteArray) return text + ' ' + value.toByteArray().toHex(' ').toStdString();
    return text + " \"" + value.toString().toStdString() + '"';
}

std::string shown(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        if (uchar(c) < 0x20 || uchar(c) > 0x7E) {
            static constexpr char digits[] = "0123456789abcdef";
            text += "\\x";
            text += digits[uchar(c) / 16];
            text += digits[uchar(c) % 16];
        } else {
            text += c;
        }
    }
    return text;
}

// QSettings reading a text from a file, and writing values to one: each text or set of values gets a
// file of its own (QSettings keeps what it read of a file for as long as the process lives).
class Reference {
public:
    struct Read {
        settingstext::Values values;
        bool formatError = false;
    };

    Read read(std::string_view text) {
        const QString file = nextFile();
        {
            QFile out(file);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(text.data(), qint64(text.size()));
        }
        QSettings settings(file, QSettings::IniFormat);
        Read read;
        // A key that QSettings cannot ask for again (empty, or with an empty part) is not compared.
        for (const QString& key : settings.allKeys())
            if (askable(key)) read.values[key] = settings.value(key);
        read.formatError = settings.status() == QSettings::FormatError;
        return read;
    }

    std::string write(const settingstext::Values& values) {
        const QString file = nextFile();
        {
            QSettings settings(file, QSettings::IniFormat);
            for (const auto& [key, value] : values)
                settings.setValue(key, value);
        }
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : std::string();
    }

    static bool askable(const QString& key) {
        return !key.isEmpty() && !key.startsWith(u'/') && !key.endsWith(u'/') && !key.contains(u"//");
    }

private:
    QString nextFile() { return folder_.filePath(QStringLiteral("%1.ini").arg(++made_)); }

    QTemporaryDir folder_;
    int made_ = 0;
};

// The values read here against those QSettings reads (keys it cannot ask for left out): the same keys,
// each with a value of the same type and the same content.
void expectSameValues(settingstext::Values mine, const settingstext::Values& theirs) {
    std::erase_if(mine, [](const auto& entry) { return !Reference::askable(entry.first); });
    for (const auto& [key, value] : theirs) {
        const auto found = mine.find(key);
        if (found == mine.end()) {
            ADD_FAILURE() << "\"" << key.toStdString() << "\" is not read; QSettings reads " << shown(value);
            continue;
        }
        EXPECT_TRUE(found->second.metaType() == value.metaType() && found->second == value)
            << "\"" << key.toStdString() << "\" reads as " << shown(found->second) << ", QSettings reads "
            << shown(value);
    }
    for (const auto& [key, value] : mine)
        EXPECT_TRUE(theirs.contains(key)) << "\"" << key.toStdString() << "\" is read as " << shown(value)
                                          << ", QSettings reads no such key";
}

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

} // namespace

// Texts that a person or another program may have written read as QSettings reads them: a byte order
// mark is skipped, comments after ";" are left out (a line that begins with "#" is no comment), lines end
// in "\n", "\r\n" or "\r", the "@" forms of lists and of sizes are read as QSettings takes them, a
// character cut in two by an escape, a quote or a comma reads whole, and a key that two sections give
// takes the value of the section of the longer name. A line QSettings cannot read is named (its number
// and its text), and no other.
TEST(SettingsText, HandWrittenTextsReadAsQSettingsReadsThem) {
    Reference reference;
    const struct {
        const char* name;
        std::string text;
        // The line named as one that cannot be read, its number and its text ("3: # note"), or nothing.
        std::string unreadable;
    } rows[] = {
        {"a byte order mark before a section", "\xEF\xBB\xBF[panel]\ncollapsed=true\n", ""},
        {"a byte order mark before a key", "\xEF\xBB\xBFisDark=true\n[panel]\ncollapsed=true\n", ""},
        {"a byte order mark, blanks and a comment before a section",
         "\xEF\xBB\xBF  ; kept by hand\n\n[panel]\ncollapsed=true\n", ""},
        {"a byte order mark alone on its line", "\xEF\xBB\xBF\nisDark=true\n", ""},
        {"two byte order marks", "\xEF\xBB\xBF\xEF\xBB\xBFisDark=true\n", ""},
        {"a byte order mark and a line that cannot be read", "\xEF\xBB\xBF# note\nisDark=true\n",
         "1: # note"},
        {"a comment line", "; note\nisDark=true\n[panel]\n  ; indented = note\ncollapsed=true\n", ""},
        {"a line that begins with # and has no =", "isDark=true\n# note\n", "2: # note"},
        {"a line that begins with # and has =", "#isDark=true\n", ""},
        {"a line of a word", "[panel]\ncollapsed=true\n  loose words  \n", "3: loose words"},
        {"a section without its ]", "isDark=true\n[panel\ncollapsed=true\n", "2: [panel"},
        {"a section cut by a comment", "[panel;note]\ncollapsed=true\n", "1: [panel;note]"},
        {"a line too long to name whole", "\n\n# " + std::string(100, 'w') + "\n",
         "3: # " + std::string(58, 'w') + "\xE2\x80\xA6"},
        // Cut at a character's start, before the one its 60th byte is in, whatever its length.
        {"a long line cut in a character of two bytes", "# " + std::string(57, 'w') + "\xC3\xA9 tail\n",
         "1: # " + std::string(57, 'w') + "\xE2\x80\xA6"},
        {"a long line cut in a character of three bytes", "# " + std::string(56, 'w') + "\xE6\x97\xA5 tail\n",
         "1: # " + std::string(56, 'w') + "\xE2\x80\xA6"},
        {"a long line cut in a character of four bytes",
         "# " + std::string(55, 'w') + "\xF0\x9F\x98\x80 tail\n",
         "1: # " + std::string(55, 'w') + "\xE2\x80\xA6"},
        {"two lines that cannot be read", "a=1\n# first\nb=2\n[second\n", "2: # first"},
        {"a comment after a value", "isDark=true ; dark\nname=\"a;b\" ; quoted\npath=/a/b;c\n", ""},
        {"a value that goes on past # ", "isDark=true # dark\n", ""},
        {"CRLF lines", "[General]\r\nisDark=true\r\nname=a b \r\n\r\n[panel]\r\ncollapsed=true\r\n", ""},
        {"CR lines", "isDark=true\rname=a b\r[panel]\rcollapsed=true\r", ""},
        {"a line that cannot be read after CRLF lines", "a=1\r\n\r\n# x\r\nb=2\r\n", "3: # x"},
        {"a value on two lines", "path=/a/\\\nb\nname=\"x\ny\"\n", ""},
        {"a list of a @ text and a data block", "list=@@ByteArray(x), @ByteArray(y)\n", ""},
        {"a list of a @ text and none", "list=@@ByteArray(x), @Invalid()\n", ""},
        {"a list of @ texts", "list=@@x, @@y, z\n", ""},
        {"a list of a @@ text and a @ text", "list=@@x, @y\n", ""},
        {"a value cut by its end in a character", "name=a\xC3\n", ""},
        {"a character cut by a line that goes on", "name=\xC3\\\n\xA9t\xC3\xA9\n", ""},
        {"a character cut by an escape", "name=\xC3\\n\xA9\n", ""},
        {"a character cut by quotes", "name=\xC3\"\xA9\"\n", ""},
        {"a character cut by a comma", "names=\xC3,\xA9\n", ""},
        {"a four-byte character cut by a line that goes on", "name=\xF0\x9F\\\n\x98\x80\n", ""},
        {"a byte order mark in a value", "name=\xEF\xBB\xBFx\xEF\xBB\xBF\n", ""},
        {"a size with two blanks", "size=@Size(1  2)\n", ""},
        {"a size with a ) inside", "size=@Size(1)2)\n", ""},
        {"a size, a point and a rectangle", "size=@Size(1 2)\npoint=@Point(-3 4)\nrect=@Rect(1 2 3 4)\n", ""},
        {"a key of [b] and of [General]", "[b]\nx=1\n[General]\nb\\x=2\n", ""},
        {"a key of [General] and of [b]", "[General]\nb\\x=2\n[b]\nx=1\n", ""},
        {"a key of [a\\b] and of [a]", "[a\\b]\ny=1\n[a]\nb\\y=2\n", ""},
        {"a section given twice", "[b]\nx=1\n[General]\nb\\x=2\n[b]\nx=3\n", ""},
        {"a section and keys on its line", "[b] x=1\n[General]\nb\\x=2\n", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name + std::string(": ") + shown(row.text));
        const Reference::Read theirs = reference.read(row.text);
        std::optional<settingstext::UnreadableLine> unreadable;
        expectSameValues(settingstext::read(row.text, unreadable), theirs.values);
        EXPECT_EQ(unreadable ? std::to_string(unreadable->number) + ": " + unreadable->text : std::string(),
                  row.unreadable);
        // QSettings counts a byte order mark alone on its line (a section after it on the next, or on
        // the same) as a line it cannot read, and writes the file all the same: that is not named.
        if (!row.text.starts_with(byteOrderMark) || !row.unreadable.empty())
            EXPECT_EQ(theirs.formatError, !row.unreadable.empty()) << "QSettings's status";
    }
}

// Texts put together from the pieces that matter to a reader (sections, separators, quotes, escapes,
// comments, line breaks, "@" forms, characters of one to four bytes and their halves, byte order marks)
// in a fixed pseudo-random mix read as QSettings reads them, and a line is named as one that cannot be
// read where QSettings finds a format error (but for a byte order mark alone before a section).
TEST(SettingsText, TextsOfEveryPieceReadAsQSettingsReadsThem) {
    Reference reference;
    const std::string_view pieces[] = {"\n",
                                       "\r\n",
                                       "\r",
                                       "[",
                                       "]",
                                       "[a]",
                                       "[General]",
                                       "[general]",
                                       "[%General]",
                                       "[b]",
                                       "[a\\b]",
                                       "[]",
                                       "=",
                                       "x",
                                       "y",
                                       "a\\x",
                                       "b\\x",
                                       "%General\\x",
                                       " ",
                                       "\t",
                                       ";",
                                       "#",
                                       "\"",
                                       ",",
                                       "\\",
                                       "\\n",
                                       "\\t",
                                       "\\x4",
                                       "\\x41",
                                       "\\101",
                                       "\\0",
                                       "\\x",
                                       "\\\"",
                                       "\\\n",
                                       "\\\r\n",
                                       "1",
                                       "0",
                                       "@",
                                       "@@",
                                       "@ByteArray(",
                                       "@String(",
                                       "@Invalid()",
                                       "@Size(1 2)",
                                       "@Size(1  2)",
                                       "@Size(1)2)",
                                       "@Point(1 2)",
                                       "@Rect(1 2 3 4)",
                                       "@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)",
                                       ")",
                                       "\xC3",
                                       "\xA9",
                                       "\xE6\x97\xA5",
                                       "\xF0\x9F",
                                       "\x98\x80",
                                       "\xEF\xBB\xBF",
                                       "%",
                                       "%41",
                                       "%U00E9"};
    uint32_t seed = 2024;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 1500; ++round) {
        std::string text;
        if (next() % 4 == 0) text += byteOrderMark;
        for (uint32_t n = (next() >> 8) % 24; n > 0; --n)
            text += pieces[(next() >> 8) % std::size(pieces)];
        SCOPED_TRACE("text " + std::to_string(round) + ": " + shown(text));
        const Reference::Read theirs = reference.read(text);
        std::optional<settingstext::UnreadableLine> unreadable;
        expectSameValues(settingstext::read(text, unreadable), theirs.values);
        if (!text.starts_with(byteOrderMark) || !theirs.formatError)
            EXPECT_EQ(unreadable.has_value(), theirs.formatError)
                << (unreadable ? "named line " + std::to_string(unreadable->number) + ": " + unreadable->text
                               : std::string("no line named"));
    }
}

// The text written for values is the one QSettings writes for them, and it reads back here as QSettings
// reads it: lists that mix texts in "@" forms ("@x", "@@x", "@ByteArray(x)", "@Invalid()") with data
// blocks, none, sizes and numbers, data blocks and maps whose bytes go past 0x7F (a remembered folder
// whose name is not ASCII, a negative number), in a fixed pseudo-random mix.
TEST(SettingsText, WhatIsWrittenIsWhatQSettingsWritesAndReadsBackAsItReads) {
    Reference reference;
    const QString pool = QString::fromUtf16(u"ab ;,=\"\\\t\n\x01\x7f\x80\xe9@()%/0159afx\x2603\xd83d\xde00");
    const QString prefixes[] = {"",           "",       "@",        "@@",       "@ByteArray(",
                                "@Invalid()", "@Size(", "@String(", "@Variant("};
    uint32_t seed = 7;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    const auto text = [&] {
        QString made = prefixes[(next() >> 8) % std::size(prefixes)];
        for (uint32_t n = (next() >> 8) % 7; n > 0; --n)
            made += pool[qsizetype((next() >> 8) % uint32_t(pool.size()))];
        if ((next() >> 8) % 3 == 0) made += u')';
        return made;
    };
    const auto bytes = [&] {
        QByteArray made;
        for (uint32_t n = (next() >> 8) % 6; n > 0; --n)
            made += char((next() >> 8) % 256);
        return made;
    };
    const auto item = [&]() -> QVariant {
        switch ((next() >> 8) % 7) {
        case 0:
            return bytes();
        case 1:
            return QVariant();
        case 2:
            return QSize(int((next() >> 8) % 100), -int((next() >> 8) % 100));
        case 3:
            return int(next() >> 8) - (1 << 23);
        default:
            return text();
        }
    };
    std::vector<settingstext::Values> cases = {
        {{"list", QVariantList{QStringLiteral("@ByteArray(x)"), QByteArray("y")}}},
        {{"list", QVariantList{QStringLiteral("@ByteArray(x)"), QVariant()}}},
        {{"list", QStringList{"@x", "@@y", "z"}},
         {"texts", QVariantList{QStringLiteral("@x"), QStringLiteral("@y")}}},
        {{"secureBookmarks_stagewright",
          QVariantMap{{QString::fromUtf8("/home/a/Tr\xc3\xa9sors/\xe6\x97\xa5/"),
                       QByteArray("\x80\xc3\xa9\xff", 4)}}},
         {"offsets", QVariantMap{{"x", -1}, {"y", qlonglong(-300)}, {"z", -0.5}}}},
    };
    for (int round = 0; round < 300; ++round) {
        settingstext::Values values;
        for (int k = 0; k < 4; ++k) {
            const QString key = QStringLiteral("k%1").arg(k);
            switch ((next() >> 8) % 4) {
            case 0: {
                QVariantList list;
                for (uint32_t n = (next() >> 8) % 4; n > 0; --n)
                    list.append(item());
                values[key] = list;
                break;
            }
            case 1: {
                QStringList list;
                for (uint32_t n = (next() >> 8) % 4; n > 0; --n)
                    list.append(text());
                values[key] = list;
                break;
            }
            case 2:
                values[key] = QVariantMap{{text(), item()}, {text(), bytes()}};
                break;
            default:
                values[key] = item();
                break;
            }
        }
        cases.push_back(values);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string expected = reference.write(cases[i]);
        const std::string written = settingstext::write(cases[i]);
        SCOPED_TRACE("case " + std::to_string(i) + ": " + shown(expected));
        EXPECT_EQ(shown(written), shown(expected));
        std::optional<settingstext::UnreadableLine> unreadable;
        expectSameValues(settingstext::read(written, unreadable), reference.read(written).values);
        EXPECT_FALSE(unreadable) << unreadable->number << ": " << unreadable->text;
    }
}

// Whatever the keys, what is written reads back under the same keys with the same texts, and no line of
// it is refused, here or by QSettings (which reads the same values under the keys it can ask for): keys
// written by hand with empty parts (the last one, as "last\\ " in a section gives; the first; one between),
// the empty key, groups named "general" in any case, and keys made of the characters that matter to a
// reader, in a fixed pseudo-random mix.
TEST(SettingsText, WhatIsWrittenReadsBackUnderEveryKey) {
    Reference reference;
    std::vector<settingstext::Values> cases = {
        {{"Tools/last/", "x"}, {"Tools/last", "y"}, {"Tools/last//", "z"}},
        {{"/x", "1"}, {"x", "2"}, {"/", "3"}, {"", "4"}, {"//x", "5"}, {"/x/", "6"}},
        {{"Tools/", "1"}, {"Tools//", "2"}, {"a//b", "3"}, {"a/b/", "4"}},
        {{"General/z", "1"}, {"general/w", "2"}, {"GENERAL/v", "3"}, {"%General/u", "4"}, {"General", "5"}},
    };
    const QString pieces[] = {"a", "B",  "/", "//", "\\", "%",      "%2F",    "=",         ";",
                              " ", "\t", "[", "]",  "\"", "#",      ",",      "general",   "General",
                              "@", "0",  "-", ".",  "_",  "\u00e9", "\u65e5", "\U0001F600"};
    const QString texts[] = {"x", "", "a b", "@y", " s ", "a,b", "\u00e9;", "=", "\\"};
    uint32_t seed = 95;
    const auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int round = 0; round < 400; ++round) {
        settingstext::Values values;
        for (uint32_t k = 1 + next() % 5; k > 0; --k) {
            QString key;
            for (uint32_t n = next() % 6; n > 0; --n)
                key += pieces[next() % std::size(pieces)];
            values[key] = texts[next() % std::size(texts)];
        }
        cases.push_back(values);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string written = settingstext::write(cases[i]);
        SCOPED_TRACE("case " + std::to_string(i) + ": " + shown(written));
        std::optional<settingstext::UnreadableLine> unreadable;
        const settingstext::Values back = settingstext::read(written, unreadable);
        EXPECT_FALSE(unreadable) << unreadable->number << ": " << unreadable->text;
        EXPECT_EQ(back, cases[i]);
        const Reference::Read theirs = reference.read(written);
        EXPECT_FALSE(theirs.formatError);
        expectSameValues(back, theirs.values);
    }
}
