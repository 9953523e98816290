// Page layout of the text-list player.
#include "Player.h"

#include <algorithm>

namespace Player {

namespace {

void ClearPage(Canvas &canvas)
{
    canvas.Brush.SetColor(clWhite);
    canvas.FillRect(canvas.ClipRect());
}

} // namespace

int BeginPage(Canvas &canvas, const FontChoice &font)
{
    ClearPage(canvas);
    canvas.Pen.Color = clBlack;
    canvas.Font.Charset = GB2312_CHARSET;
    canvas.Font.Name = font.Name;
    canvas.Font.Color = font.Color;
    canvas.Font.Size = font.Size;
    // A 22-point font gives a step of 32, which puts the items at x = 96.
    return font.Size + 10;
}

QString VisiblePart(const QString &text, const Canvas &canvas)
{
    // No glyph that moves the pen is narrower than a pixel, so a canvas-wide run of
    // characters always reaches past the right edge.
    const qsizetype limit = std::max(256, canvas.ClipRect().Width());
    if (text.size() <= limit)
        return text;
    // A cut between the halves of a surrogate pair would leave a broken character: with a limit of
    // 1024 and a high surrogate at index 1023, 1023 units are kept.
    qsizetype cut = limit;
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return text.left(cut);
}

bool PlayLines(Canvas &canvas, const ListFile::Lines &lines, int step, TColor itemColor,
               const std::function<bool()> &nextPage)
{
    int y = 0;
    bool stopped = false;
    for (std::size_t i = 0; i < lines.size() && !stopped; ++i) {
        // Numbers follow the list's lines, not the rows: a blank line draws nothing but still uses
        // up its number.
        const QString number = QString::number(qulonglong(i + 1));
        ListFile::forEachItem(lines[i], [&](const QString &item) {
            // forEachItem cannot be broken off, so the line's remaining items are passed over
            // here.
            if (stopped)
                return;
            // Asked only when another item is waiting, so a list that exactly fills the page ends
            // unprompted.
            if (y >= PageBottom) {
                if (!nextPage()) {
                    stopped = true;
                    return;
                }
                ClearPage(canvas);
                y = 0;
            }
            canvas.Font.Color = clBlue;
            canvas.TextOut(NumberX, y, number);
            canvas.Font.Color = itemColor;
            canvas.TextOut(3 * step, y, VisiblePart(item, canvas));
            y += step;
        });
    }
    return !stopped;
}

} // namespace Player
