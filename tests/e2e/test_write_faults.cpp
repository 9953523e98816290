// The built program under a file-size limit (ulimit -f), as a shared classroom PC may
// set one: a capture too large for it is not saved and the teacher is told, but the
// program, its ink and its next captures go on, and no cut-off file stays behind.
#include "E2E.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace {

using WriteFaults = E2E;

TEST_F(WriteFaults, AFileSizeLimitFailsTheSaveNotTheProgram)
{
    fileSizeLimit = 100 * 1024; // ulimit -f 100
    start();
    if (HasFatalFailure())
        return;
    chooseFromMenu(700, 500, std::vector<const char *>{"课堂管理", "采集存储"});
    chooseFromMenu(700, 500, std::vector<const char *>{"采集/放大"});
    // 300 x 200 pixels: a BMP of about 180 KB, past the limit.
    drag(300, 200, 601, 401);
    const QString first = dataDir() + QStringLiteral("/0001.bmp");
    ASSERT_TRUE(waitFor([&](const QImage &) { return stderrText().contains(QStringLiteral("capture not saved")); },
                        10000))
        << stderrText().toStdString();
    ASSERT_TRUE(running()) << "the program ended: " << stderrText().toStdString();
    EXPECT_TRUE(stderrText().contains(first)) << stderrText().toStdString();
    EXPECT_TRUE(stderrText().contains(QStringLiteral("文件超过了允许的大小"))) << stderrText().toStdString();

    // A capture that fits is saved under the next number; the ink goes on.
    chooseFromMenu(700, 500, std::vector<const char *>{"采集/放大"});
    drag(100, 500, 161, 561);
    const QString second = dataDir() + QStringLiteral("/0002.bmp");
    ASSERT_TRUE(waitFor([&](const QImage &) { return QFileInfo::exists(second); }, 10000)) << stderrText().toStdString();
    EXPECT_TRUE(waitFor([&](const QImage &) { return QImage(second).size() == QSize(60, 60); }, 10000));
    EXPECT_EQ(QDir(dataDir()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              QStringList{QStringLiteral("0002.bmp")})
        << "nothing cut off stays";
    moveTo(400, 400);
    key("x", {"Control_L"});
    EXPECT_EQ(waitExit(5000), 0) << stderrText().toStdString();
}

} // namespace
