// The text-list player's page layout: numbered rows of items, page after page, drawn
// on any canvas so the rows can be checked as exact coordinates.
#pragma once

#include "ListFile.h"
#include "platform/Canvas.h"
#include "platform/Dialogs.h"

#include <functional>

namespace Player {

// Rows are drawn while y stays below this.
constexpr int PageBottom = 700;
constexpr int NumberX = 5;

// Paints the canvas white with a black pen and sets the canvas font to the
// presentation font (character set 134; the canvas keeps its own style). Returns
// the row step: the font's size in points plus 10, used as pixels.
int BeginPage(Canvas &canvas, const FontChoice &font);

// Only what can reach the screen is drawn of a very long item: drawing millions of
// characters takes seconds and their width overflows.
QString VisiblePart(const QString &text, const Canvas &canvas);

// Draws the lines as numbered rows from the top of the page: the line's number in
// blue at x = 5, the item in itemColor at x = 3 * step, one row per item. When a page
// is full, nextPage() is asked; true clears the page and the interrupted item opens
// the next one under its own line's number, false ends the play and leaves the page.
// Returns false when the play was ended that way.
bool PlayLines(Canvas &canvas, const ListFile::Lines &lines, int step, TColor itemColor,
               const std::function<bool()> &nextPage);

} // namespace Player
