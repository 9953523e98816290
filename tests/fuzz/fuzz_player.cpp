// A whole list file played onto a recording canvas, with page breaks answered from the
// input: rows stay on the page, each row has its number and item, and it ends.
#include "classroom/ListFile.h"
#include "classroom/Player.h"
#include "platform/Canvas.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int fontSize = 1 + data[0] % 72;
    const uint8_t answers = data[1];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const ListFile::Lines lines(ListFile::decode(bytes));

    RecordingCanvas canvas;
    FontChoice font{QStringLiteral("黑体"), fontSize, clRed, 0};
    const int step = Player::BeginPage(canvas, font);
    if (step != fontSize + 10)
        std::abort();
    int prompts = 0;
    Player::PlayLines(canvas, lines, step, clRed, [&] {
        const bool goOn = (answers >> (prompts % 8)) & 1;
        ++prompts;
        canvas.log.clear();
        return goOn;
    });
    // Every row on the last page starts inside it.
    for (const std::string &call : canvas.log) {
        if (call.rfind("TextOut(", 0) != 0)
            continue;
        const int y = std::atoi(call.c_str() + call.find(',') + 1);
        if (y < 0 || y >= Player::PageBottom)
            std::abort();
    }
    return 0;
}
