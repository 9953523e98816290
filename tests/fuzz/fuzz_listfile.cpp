// Any bytes as a list file: decoding, line cutting and the comma-text split must never
// crash, hang or lose characters, the streaming split must agree with the list one, a
// UTF-16 file must decode to exactly its characters, and a line is callable exactly
// when one of its items shows something.
#include "classroom/ListFile.h"

#include <QByteArray>
#include <QStringEncoder>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

bool startsWith(const QByteArray &bytes, const char *mark)
{
    return bytes.startsWith(QByteArray(mark, 2));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = ListFile::decode(bytes);
    const bool le = startsWith(bytes, "\xFF\xFE"), be = startsWith(bytes, "\xFE\xFF");
    const bool onlyAMark = bytes == QByteArray("\xEF\xBB\xBF", 3) || ((le || be) && size == 2);
    if (size && text.isEmpty() && !onlyAMark)
        std::abort(); // every byte sequence gives some text
    // Whole UTF-16 characters come back as the same bytes when encoded again.
    if ((le || be) && size % 2 == 0 && !text.contains(QChar::ReplacementCharacter)) {
        QStringEncoder enc(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::WriteBom);
        if (QByteArray(enc.encode(text)) != bytes)
            std::abort();
    }
    const ListFile::Lines lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            std::abort();
        const QStringList items = ListFile::splitItems(line);
        if (ListFile::hasItems(line) != !items.isEmpty())
            std::abort();
        const bool visible =
            std::any_of(items.begin(), items.end(), [](const QString &item) { return ListFile::isVisible(item); });
        if (ListFile::hasVisibleItem(line) != visible)
            std::abort();
        qsizetype streamed = 0;
        ListFile::forEachItem(line, [&](const QString &item) {
            if (streamed >= items.size() || items[streamed] != item)
                std::abort();
            ++streamed;
        });
        if (streamed != items.size())
            std::abort();
    }
    return 0;
}
