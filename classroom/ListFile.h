// Teachers' list files: reading them from disk, decoding (UTF-8 or GB18030), cutting
// the text into lines and each line into items by the comma-text rule.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstddef>
#include <vector>

namespace ListFile {

// Files above this size are refused rather than loaded.
constexpr qint64 MaxBytes = 16 * 1024 * 1024;

// Bytes that start with a UTF-16 byte-order mark are read as UTF-16 of that byte
// order; valid UTF-8 is read as UTF-8 without its byte-order mark; anything else is
// taken as GB18030, which also reads GBK and GB2312. Bytes that decode to nothing
// become U+FFFD.
QString decode(const QByteArray &bytes);

// Calls item(QString) for every item of one line, in order: characters with codes
// 1 to 32 separate items as a comma does unless the item is double-quoted, two
// double quotes inside quotes stand for one, two commas in a row hold an empty item,
// and a comma at the very end adds a last, empty one.
template <typename F>
void forEachItem(QStringView line, F &&item)
{
    const qsizetype n = line.size();
    auto blank = [&](qsizetype i) {
        const char16_t c = line[i].unicode();
        return c >= 1 && c <= 32;
    };
    qsizetype i = 0;
    while (i < n && blank(i))
        ++i;
    while (i < n) {
        if (line[i] == u'"') {
            QString quoted;
            ++i;
            while (i < n) {
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        quoted += u'"';
                        i += 2;
                        continue;
                    }
                    ++i; // closing quote
                    break;
                }
                quoted += line[i];
                ++i;
            }
            // An unterminated quote takes the rest of the line; text right after the
            // closing quote starts the next item.
            item(quoted);
        } else {
            const qsizetype start = i;
            while (i < n && line[i] != u',' && !blank(i))
                ++i;
            item(line.mid(start, i - start).toString());
        }
        while (i < n && blank(i))
            ++i;
        if (i < n && line[i] == u',') {
            if (i + 1 == n)
                item(QString());
            ++i;
            while (i < n && blank(i))
                ++i;
        }
    }
}

QStringList splitItems(QStringView line);
// Whether the line gives at least one item (anything beyond blanks and controls).
bool hasItems(QStringView line);
// Whether the text has a character that shows: not a space of any kind (full-width,
// no-break), a control, a format character (a stray byte-order mark, a zero-width
// space), an unassigned code, nor one Unicode marks as ignorable when drawn (Hangul
// fillers, variation selectors) or the blank Braille cell.
bool isVisible(QStringView text);
// Whether one of the line's items has a visible character: a line of "　", "" or a
// lone comma gives items, but nothing anyone could read.
bool hasVisibleItem(QStringView line);

// Decoded text cut into lines at CR LF, LF or CR. The text is kept whole and lines
// are views into it, so a large file costs little beyond its own characters.
class Lines {
public:
    Lines() = default;
    explicit Lines(QString text);

    std::size_t size() const { return m_spans.size(); }
    bool empty() const { return m_spans.empty(); }
    QStringView operator[](std::size_t i) const
    {
        return QStringView(m_text).mid(m_spans[i].start, m_spans[i].length);
    }
    // Equal for equal texts (and almost never for different ones): what is worked out
    // from a list once can be kept for as long as the list reads the same.
    std::size_t contentHash() const;

private:
    struct Span {
        qsizetype start;
        qsizetype length;
    };
    QString m_text;
    std::vector<Span> m_spans;
    mutable std::size_t m_hash = 0;
    mutable bool m_hashed = false;
};

enum class LoadResult { Ok, Unreadable, TooLarge };

// Reads and decodes a regular file; on failure `message` says what went wrong, naming
// the file. Anything else (a folder, a device, a pipe) is refused without waiting on it.
LoadResult load(const QString &path, Lines &lines, QString &message);

} // namespace ListFile
