// Reading, decoding and cutting up teachers' list files.
#include "ListFile.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace ListFile {

QString decode(const QByteArray &bytes)
{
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

namespace {
// Opening a named pipe for reading waits until someone writes to it, which would
// freeze the overlay; such a "file" is refused before it is opened.
bool isPipeOrSocket(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
#else
    Q_UNUSED(path);
#endif
    return false;
}
} // namespace

LoadResult load(const QString &path, Lines &lines, QString &message)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || isPipeOrSocket(path) || !file.open(QIODevice::ReadOnly)) {
        message = QStringLiteral("无法读取文件“%1”。").arg(path);
        return LoadResult::Unreadable;
    }
    const QString tooLarge = QStringLiteral("文件“%1”超过 16 MB，没有载入。").arg(path);
    if (file.size() > MaxBytes) {
        message = tooLarge;
        return LoadResult::TooLarge;
    }
    // Read one byte past the limit: a device that reports no size (a pipe, a
    // character device) is still caught when it goes on and on.
    const QByteArray bytes = file.read(MaxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        message = QStringLiteral("无法读取文件“%1”：%2").arg(path, file.errorString());
        return LoadResult::Unreadable;
    }
    if (bytes.size() > MaxBytes) {
        message = tooLarge;
        return LoadResult::TooLarge;
    }
    lines = Lines(decode(bytes));
    return LoadResult::Ok;
}

} // namespace ListFile
