// Reading, decoding and cutting up teachers' list files.
#include "ListFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <unicode/uchar.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ListFile {

QString decode(const QByteArray &bytes)
{
    // "Unicode text" from spreadsheets and Notepad: UTF-16 with its byte-order mark,
    // which the decoder drops. Half a character at the end becomes U+FFFD.
    const auto startsWith = [&bytes](uchar a, uchar b) {
        return bytes.size() >= 2 && uchar(bytes[0]) == a && uchar(bytes[1]) == b;
    };
    if (startsWith(0xFF, 0xFE) || startsWith(0xFE, 0xFF)) {
        QStringDecoder utf16(startsWith(0xFF, 0xFE) ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                             QStringConverter::Flag::Stateless);
        return utf16.decode(bytes);
    }
    // Stateless: a sequence cut off at the end of the file is an error, not
    // something to wait for.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text; // the decoder has already dropped a leading byte-order mark
    QStringDecoder gb("GB18030", QStringConverter::Flag::Stateless);
    if (!gb.isValid()) {
        // Without a GB18030 converter the UTF-8 reading, with its replacement
        // characters, is the best there is.
        return text;
    }
    // A sequence cut off by the end of the data is dropped silently rather than
    // replaced, so a line end is fed after it and taken off again.
    QString gbText = gb.decode(bytes + '\n');
    if (gbText.endsWith(u'\n'))
        gbText.chop(1);
    return gbText;
}

QStringList splitItems(QStringView line)
{
    QStringList out;
    forEachItem(line, [&](QString item) { out.push_back(std::move(item)); });
    return out;
}

bool hasItems(QStringView line)
{
    for (QChar c : line) {
        const char16_t u = c.unicode();
        if (u < 1 || u > 32)
            return true;
    }
    return false;
}

bool isVisible(QStringView text)
{
    for (char32_t c : text.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Control:
        case QChar::Other_Format: // byte-order marks, zero-width spaces and joiners
        case QChar::Other_NotAssigned:
            continue;
        default:
            break;
        }
        // Characters that draw nothing whatever their category: the Hangul fillers
        // (letters), variation selectors and the grapheme joiner (marks). Qt keeps
        // this property to itself, so it comes from ICU, which Qt is built on too.
        if (u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
            continue;
        // The Braille pattern with no dots is a symbol that draws an empty cell; no
        // property tells it from the other patterns, which all show dots.
        if (c == 0x2800)
            continue;
        return true;
    }
    return false;
}

bool hasVisibleItem(QStringView line)
{
    // Cheap first: most lines have an ordinary character right away.
    if (!hasItems(line))
        return false;
    bool visible = false;
    forEachItem(line, [&visible](const QString &item) { visible = visible || isVisible(item); });
    return visible;
}

Lines::Lines(QString text) : m_text(std::move(text))
{
    const qsizetype n = m_text.size();
    const QChar *d = m_text.constData();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = d[i].unicode();
        if (c == u'\r' || c == u'\n') {
            m_spans.push_back({start, i - start});
            if (c == u'\r' && i + 1 < n && d[i + 1] == u'\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // A last line without its line end still counts; a final line end adds nothing.
    if (start < n)
        m_spans.push_back({start, n - start});
}

std::size_t Lines::contentHash() const
{
    if (!m_hashed) {
        m_hash = qHash(m_text, 0);
        m_hashed = true;
    }
    return m_hash;
}

LoadResult load(const QString &path, Lines &lines, QString &message)
{
    const auto unreadable = [&](const QString &why) {
        message = why.isEmpty() ? QCoreApplication::translate("ListFile", "无法读取文件“%1”。").arg(path)
                                : QCoreApplication::translate("ListFile", "无法读取文件“%1”：%2").arg(path, why);
        return LoadResult::Unreadable;
    };
    // Opened without blocking: a terminal or a named pipe would otherwise wait for
    // someone at its other end. What was opened is what is checked, so a file swapped
    // for a device after a look at its name is still refused.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return unreadable(QString());
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return unreadable(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        return unreadable(S_ISDIR(st.st_mode) ? QString() : QCoreApplication::translate("ListFile", "这不是普通文件"));
    const QString tooLarge = QCoreApplication::translate("ListFile", "文件“%1”超过 16 MB，没有载入。").arg(path);
    if (st.st_size > MaxBytes) {
        message = tooLarge;
        return LoadResult::TooLarge;
    }
    // Read one byte past the limit: a file that reports no size (many under /proc)
    // is still caught when it goes on and on.
    QByteArray bytes(qsizetype(std::min<qint64>(st.st_size, MaxBytes) + 1), Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > MaxBytes)
                break;
            bytes.resize(std::min<qsizetype>(MaxBytes + 1, std::max<qsizetype>(got * 2, 4096)));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return unreadable(QString::fromLocal8Bit(std::strerror(errno)));
        if (n == 0)
            break;
        got += n;
    }
    if (got > MaxBytes) {
        message = tooLarge;
        return LoadResult::TooLarge;
    }
    bytes.truncate(got);
    lines = Lines(decode(bytes));
    return LoadResult::Ok;
}

} // namespace ListFile
