// The built program saving PNG through its real save dialog and copying the screen to
// the clipboard, each checked by another program (ImageMagick, xclip).
#include "E2E.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace {

// Runs a program to its end; its standard output, empty on failure.
QByteArray run(const QString &program, const QStringList &args, int timeoutMs = 10000, bool *ok = nullptr)
{
    if (ok)
        *ok = false;
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (!ok) // a caller that tries again reads the outcome itself
            ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    if (ok)
        *ok = true;
    return p.readAllStandardOutput();
}

// The picture as ImageMagick decodes it, handed over as a plain pixel map.
QImage decodedByImageMagick(const QString &file)
{
    const QString out = file + QStringLiteral(".check.ppm");
    QFile::remove(out);
    bool ok = false;
    run(QStringLiteral("convert"), {file, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("PPM:") + out},
        10000, &ok);
    if (!ok)
        return {};
    QImage img(out);
    QFile::remove(out);
    return img.convertToFormat(QImage::Format_RGB32);
}

QString formatOf(const QString &file)
{
    return QString::fromLatin1(run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m"), file}));
}

} // namespace

using PenToolsE2E = E2E;

TEST_F(PenToolsE2E, SaveWritesPngForAPngNameAndKeepsBmpAsTheDefault)
{
    start();
    drag(100, 300, 400, 320);
    const QImage before = screen();
    const QString dir = typableDir();
    const QImage saved = saveThroughDialog(700, 300, dir + QStringLiteral("/shot.png"));
    ASSERT_FALSE(saved.isNull()) << "nothing saved";
    EXPECT_EQ(formatOf(dir + QStringLiteral("/shot.png")), QStringLiteral("PNG"));
    const QImage decoded = decodedByImageMagick(dir + QStringLiteral("/shot.png"));
    ASSERT_EQ(decoded.size(), QSize(width(), height()));
    EXPECT_EQ(decoded.copy(QRect(0, 250, width(), 150)), before.copy(QRect(0, 250, width(), 150)));

    // A bare name, the first filter left chosen: a BMP file.
    const QString bare = dir + QStringLiteral("/plain");
    QFile::remove(bare + QStringLiteral(".bmp"));
    chooseFromMenu(700, 300, std::vector<const char *>{"保存"});
    settle(800);
    typeText(bare.toLocal8Bit().constData());
    key("Return");
    ASSERT_TRUE(waitFor([&](const QImage &) { return QFileInfo::exists(bare + QStringLiteral(".bmp")); }, 5000));
    settle(300);
    EXPECT_TRUE(formatOf(bare + QStringLiteral(".bmp")).startsWith(QStringLiteral("BMP"))); // BMP or BMP3
    const QImage bmp = decodedByImageMagick(bare + QStringLiteral(".bmp"));
    EXPECT_EQ(bmp.copy(QRect(0, 250, width(), 150)), before.copy(QRect(0, 250, width(), 150)));
}

TEST_F(PenToolsE2E, CopiedScreenIsOnTheClipboardForOtherPrograms)
{
    start();
    drag(100, 300, 400, 320);
    key("c", {"Control_L"});
    // Another program asks for the picture as PNG.
    QByteArray png;
    bool ok = false;
    QElapsedTimer clock;
    clock.start();
    while (png.isEmpty() && clock.elapsed() < 5000) {
        png = run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                            QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("image/png")},
                  3000, &ok);
        if (png.isEmpty())
            QThread::msleep(100);
    }
    ASSERT_FALSE(png.isEmpty()) << "no PNG on the clipboard";
    const QString clipDir = typableDir();
    const QString pasted = clipDir + QStringLiteral("/pasted.png");
    {
        QFile f(pasted);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
    }
    const QImage clip = decodedByImageMagick(pasted);
    QFile::remove(pasted);
    ASSERT_EQ(clip.size(), QSize(width(), height()));

    const QImage saved = saveThroughDialog(700, 300, clipDir + QStringLiteral("/shot.bmp"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(clip, saved.convertToFormat(QImage::Format_RGB32));
}
