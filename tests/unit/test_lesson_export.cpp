// The lesson exported: a PDF with a page per slide shown and per board page, each the
// screen's size plus its footer, read back with poppler's tools (the ink's colours where
// it was drawn, the slide's picture around it), and a folder of pictures.
#include "lesson/Journal.h"
#include "lesson/LessonExport.h"
#include "lesson/LessonFile.h"
#include "lesson/LessonRecorder.h"
#include "shapes/ShapeTools.h"
#include "tests/support/BareHost.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// One flat colour, so any pixel away from the ink identifies the slide.
QImage slide(QRgb colour)
{
    QImage img(320, 200, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// Each channel is compared on its own and the limit is inclusive: with a tolerance of 24, a red of
// 231 passes for 255 and 230 does not. Alpha is ignored.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// What the program printed, or nothing when it failed.
std::optional<QString> run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // A program that cannot start or runs past 60 seconds fails the wait. The exit status is
    // checked before the code, since the code means nothing after a crash.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Records two slides and a board through a real journal, reads the file back, exports it, then
// checks the PDF by its page sizes and sampled pixels and the folder by its names and one picture.
TEST(LessonExport, APdfPagePerSlideAndBoardPageWithTheInkWhereItWasDrawn)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdfinfo.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs it)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QRgb orange = qRgb(230, 140, 30), teal = qRgb(40, 150, 150);
    {
        // The block closes the recording: recorder, journal and host are destroyed in that order
        // at its end, before the lesson is read back from the file.
        BareHost host(slide(orange));
        host.canvas().Pen.Color = clRed;
        host.canvas().Pen.Width = 6;
        PenTool pen;
        Journal journal(dir.filePath(QStringLiteral("l.qvlesson")));
        // The orange slide is already on screen here and is expected as page 1, so the recorder
        // has to take in the starting picture as well as later changes.
        LessonRecorder recorder(host, journal);
        host.gesture(pen, {{40, 50}, {160, 50}, {280, 50}});
        host.scene().newSnapshot(slide(teal));
        host.canvas().Pen.Color = clBlue;
        host.gesture(pen, {{40, 120}, {280, 120}});
        host.scene().openBoard(clWhite);
        host.canvas().Pen.Color = clBlack;
        host.gesture(pen, {{160, 20}, {160, 180}});
        // Back to the first slide: it is exported once, in the order first shown.
        host.scene().newSnapshot(slide(orange));
    }
    Lesson lesson;
    QString error;
    ASSERT_EQ(LessonFile::read(dir.filePath(QStringLiteral("l.qvlesson")), lesson, error), LessonFile::ReadResult::Ok);

    const QString pdf = dir.filePath(QStringLiteral("课堂.pdf"));
    const QString pictures = dir.filePath(QStringLiteral("课堂"));
    const LessonExport::Result r = LessonExport::write(lesson, pdf, pictures, QDateTime(QDate(2027, 1, 4), QTime(9, 0)));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.pages, 3);

    // With a page range pdfinfo prints one numbered size line per page; without it there is a
    // single unnumbered one, which the pattern below would not match.
    const std::optional<QString> read = run(pdfinfo, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                      QStringLiteral("3"), pdf});
    ASSERT_TRUE(read) << "pdfinfo could not read the PDF";
    const QString info = *read;
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    // 320 x 200 logical pixels and a 24-pixel footer, at 96 per inch: 240 x 168 points.
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(info.contains(
            QRegularExpression(QStringLiteral("Page\\s+%1 size:\\s+240 x 168 pts").arg(page))))
            << info.toStdString();

    // At 96 per inch the 240 x 168 points become 320 x 224 pixels, so the points below can use the
    // coordinates the strokes were drawn at. With fewer than ten pages the files are numbered by a
    // single digit.
    ASSERT_TRUE(run(pdftoppm, {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), pdf,
                               dir.filePath(QStringLiteral("page"))}))
        << "pdftoppm could not render the PDF";
    // Each slide is probed on its own stroke, on bare picture and where the other slide's stroke
    // ran, so ink on the wrong page shows. Rows 0 to 199 are the picture and 200 to 223 the
    // footer, which puts y = 212 in the middle of the band.
    const struct {
        int page;
        QPoint at;
        QRgb colour;
        const char *what;
    } points[] = {
        {1, {160, 50}, qRgb(255, 0, 0), "the first slide's red stroke"},
        {1, {160, 100}, orange, "the first slide's picture"},
        {1, {160, 120}, orange, "no blue ink of the second slide on the first"},
        {2, {100, 120}, qRgb(0, 0, 255), "the second slide's blue stroke"},
        {2, {100, 50}, teal, "no red ink on the second slide"},
        {3, {160, 100}, qRgb(0, 0, 0), "the board's black stroke"},
        {3, {60, 100}, qRgb(255, 255, 255), "the white board"},
        {3, {160, 212}, qRgb(255, 255, 255), "the footer's band between its texts"},
    };
    for (const auto &p : points) {
        const QString file = dir.filePath(QStringLiteral("page-%1.png").arg(p.page));
        const QImage img(file);
        ASSERT_FALSE(img.isNull()) << file.toStdString();
        EXPECT_EQ(img.size(), QSize(320, 224));
        // 24 allows for small rendering differences yet keeps the colours apart: orange and teal
        // differ by 190 in red alone.
        EXPECT_TRUE(near(img.pixel(p.at), p.colour, 24))
            << p.what << ": " << std::hex << img.pixel(p.at);
    }
    // The footer carries text: some of its pixels are grey.
    const QImage first(dir.filePath(QStringLiteral("page-1.png")));
    int grey = 0;
    // Rows 202 to 221 stay two pixels inside the band, so a blended edge of the picture cannot
    // count as text.
    for (int x = 0; x < 320; ++x)
        for (int y = 202; y < 222; ++y)
            grey += qGray(first.pixel(x, y)) < 200;
    EXPECT_GT(grey, 10) << "no footer text";

    const QStringList pngs = QDir(pictures).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    // The exact list also proves that returning to the first slide added no fourth picture.
    ASSERT_EQ(pngs, (QStringList{QStringLiteral("01.png"), QStringLiteral("02.png"), QStringLiteral("03.png")}));
    const QImage second(QDir(pictures).filePath(QStringLiteral("02.png")));
    // The pictures have no footer: 200 rows against the PDF page's 224.
    EXPECT_EQ(second.size(), QSize(320, 200));
    EXPECT_TRUE(near(second.pixel(100, 120), qRgb(0, 0, 255), 24));
}

TEST(LessonExport, ALessonWithNoPagesWritesNothing)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("x.pdf"));
    // A default lesson has no pages. The refusal must carry a message and leave no file behind,
    // not even an empty PDF.
    const LessonExport::Result r = LessonExport::write(Lesson(), pdf, QString(), QDateTime::currentDateTime());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace

// A stroke whose width follows a stylus's pressure is exported with those widths: thin
// where the pen barely touched, wide where it pressed hard.
TEST(LessonExport, APressureStrokeKeepsItsWidthsInThePictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        BareHost host(slide(qRgb(255, 255, 255)));
        host.canvas().Pen.Color = clBlack;
        host.canvas().Pen.Width = 6;
        PenTool pen;
        Journal journal(dir.filePath(QStringLiteral("l.qvlesson")));
        LessonRecorder recorder(host, journal);
        // Set before the press, so the stroke's first point is already a light one.
        host.Pressure = 0;
        host.pressTool(pen, 20, 100);
        for (int x = 30; x <= 300; x += 10) {
            // Pressure climbs evenly along the stroke: about 0.04 at x = 30, 0.5 at x = 160 and 1
            // at x = 300. It changes between points, which is why the tool is moved directly and
            // not through one gesture call.
            host.Pressure = (x - 20) / 280.0;
            pen.Move(host, ssLeft, x, 100);
        }
        pen.Release(host, 300, 100);
        host.PenDown = false;
        host.Pressure = -1;
    }
    Lesson lesson;
    QString error;
    ASSERT_EQ(LessonFile::read(dir.filePath(QStringLiteral("l.qvlesson")), lesson, error), LessonFile::ReadResult::Ok);
    const QString pictures = dir.filePath(QStringLiteral("课堂"));
    const LessonExport::Result r =
        LessonExport::write(lesson, dir.filePath(QStringLiteral("课堂.pdf")), pictures, QDateTime(QDate(2027, 1, 4), QTime(9, 0)));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QImage page(QDir(pictures).filePath(QStringLiteral("01.png")));
    ASSERT_FALSE(page.isNull());
    // Pixels clearly darkened in the column at x.
    const auto run = [&](int x) {
        int n = 0;
        // The 41 rows are centred on the stroke at y = 100. Faint edge pixels, lighter than
        // mid-grey, are not counted.
        for (int y = 80; y <= 120; ++y)
            n += qGray(page.pixel(x, y)) < 128;
        return n;
    };
    // Pressure is about 0.05 at x = 35 and 0.95 at x = 285. A stroke exported at its plain width
    // of 6 throughout would fail both checks, being over 4 here and under 10 at the other end.
    EXPECT_LE(run(35), 4) << "the light start is not thin";
    EXPECT_GE(run(285), 10) << "the hard-pressed end is not wide";
}
