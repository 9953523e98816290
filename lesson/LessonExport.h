// The lesson handed to the class: one PDF page per slide shown (its snapshot with the
// ink drawn as vectors, in the order the slides were first shown), then the board
// pages, each with a small footer; and one PNG picture per page into a folder.
#pragma once

#include "LessonFile.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <vector>

class QPainter;

namespace LessonExport {

// Below each page of the PDF: the date and the page's number.
constexpr int kFooter = 24;

// The pages to export, in order: desktop pages shown, by when first shown (of two pages
// of one slide only the one with ink), then each board's pages in their order (white
// first).
std::vector<const LessonPage *> pagesInOrder(const Lesson &lesson);
// The page's logical size (its screen's, or its snapshot's when that is unknown).
QSize pageSize(const Lesson &lesson, const LessonPage &page);
// Paints the page into the painter's rectangle (0, 0) to pageSize: its background,
// then its ink, text boxes and picture panels, as the teacher saw them.
void paintPage(QPainter &painter, const Lesson &lesson, const LessonPage &page);

struct Result {
    bool ok = false;
    int pages = 0;
    QString error;
};
// Writes the PDF (replacing it only once complete) and, if pngFolder is not empty, one
// picture per page there ("01.png", …). `cancel` set stops between pages, leaving
// nothing half written in place of an earlier file.
Result write(const Lesson &lesson, const QString &pdfPath, const QString &pngFolder, const QDateTime &date,
             const std::atomic<bool> *cancel = nullptr);

} // namespace LessonExport
