// Any bytes as a list file: decoding, line cutting and the comma-text split must never
// crash, hang or lose characters, and the streaming split must agree with the list one.
#include "classroom/ListFile.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = ListFile::decode(bytes);
    if (size && text.isEmpty() && bytes != QByteArray("\xEF\xBB\xBF", 3))
        std::abort(); // every byte sequence gives some text
    const ListFile::Lines lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            std::abort();
        const QStringList items = ListFile::splitItems(line);
        if (ListFile::hasItems(line) != !items.isEmpty())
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
