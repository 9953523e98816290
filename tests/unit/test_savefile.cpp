// The one atomic write and the non-blocking read, against each kind of thing that can
// have a name (nothing, a file, a link, a pipe, a folder, a device), and the settings
// file on top of them.
#include "platform/SaveFile.h"
#include "platform/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Hidden names left in a folder: a temporary file that was not taken away.
QStringList leftovers(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
}

mode_t kindOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

TEST(SaveFile, EachKindOfNameIsReplacedKeptOrRefusedAsItsModeSays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path() + QLatin1Char('/');
    const QString target = d + "target";
    const QString other = d + "elsewhere.txt";
    const QByteArray fresh = "the new content";
    const QByteArray old = "the teacher's own notes";
    struct Case {
        const char *what;
        std::function<void()> prepare;
        SaveMode mode;
        int error;
        mode_t kind;        // what `target` is afterwards
        QByteArray content; // of `target` afterwards (through a link)
        QByteArray elsewhere;
    };
    const auto file = [&] {
        writeFile(target, old);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    };
    const auto link = [&] { QFile::link(other, target); };
    const auto pipe = [&] { ::mkfifo(QFile::encodeName(target).constData(), 0644); };
    const auto folder = [&] { QDir().mkdir(target); };
    const auto dangling = [&] { QFile::link(d + "nowhere", target); };
    const auto nothing = [] {};
    const Case cases[] = {
        {"nothing there", nothing, SaveMode::ReplaceName, 0, S_IFREG, fresh, old},
        {"a file", file, SaveMode::ReplaceName, 0, S_IFREG, fresh, old},
        {"a link, replaced", link, SaveMode::ReplaceName, 0, S_IFREG, fresh, old},
        {"a link, followed", link, SaveMode::ThroughLinks, 0, S_IFLNK, fresh, fresh},
        {"a named pipe", pipe, SaveMode::ReplaceName, 0, S_IFREG, fresh, old},
        {"a folder", folder, SaveMode::ReplaceName, EISDIR, S_IFDIR, "<unreadable>", old},
        {"a file, a new name asked", file, SaveMode::NewName, EEXIST, S_IFREG, old, old},
        {"a dangling link, a new name asked", dangling, SaveMode::NewName, EEXIST, S_IFLNK, "<unreadable>", old},
        {"nothing there, a new name asked", nothing, SaveMode::NewName, 0, S_IFREG, fresh, old},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(d).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(d));
        writeFile(other, old);
        c.prepare();
        EXPECT_EQ(saveFileAtomically(target, fresh, c.mode), c.error);
        EXPECT_EQ(kindOf(target), c.kind);
        EXPECT_EQ(readAll(target), c.content);
        EXPECT_EQ(readAll(other), c.elsewhere);
        EXPECT_EQ(leftovers(d), QStringList());
        if (std::string(c.what) == "a file") {
            // A replaced file keeps who may read it.
            struct stat st;
            ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0640u);
        }
    }
    EXPECT_EQ(saveFileAtomically(d + "missing/target", fresh, SaveMode::ReplaceName), ENOENT);
}

// A write that fails part-way (here a file-size limit, as on a full disk) leaves the
// earlier file byte for byte and no temporary file, and says why.
TEST(SaveFile, AFailedWriteLeavesTheEarlierFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("lesson.png"));
    const QByteArray old(5000, 'o');
    writeFile(target, old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit lowered = saved;
    lowered.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &lowered);
    const int error = saveFileAtomically(target, QByteArray(8192, 'n'), SaveMode::ThroughLinks);
    QImage picture(400, 400, QImage::Format_RGB32);
    picture.fill(Qt::white);
    int imageError = 0;
    const bool pictureSaved = saveImageAtomically(picture, target, "BMP", &imageError);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(error, EFBIG);
    EXPECT_FALSE(pictureSaved);
    EXPECT_EQ(imageError, EFBIG);
    EXPECT_EQ(readAll(target), old);
    EXPECT_EQ(leftovers(dir.path()), QStringList());
}

TEST(ReadRegularFile, OnlyARegularFileIsReadAndNothingWaits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path() + QLatin1Char('/');
    writeFile(d + "small", "settings");
    writeFile(d + "large", QByteArray(2000, 'x'));
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "pipe").constData(), 0644), 0);
    QDir().mkdir(d + "folder");
    QFile::link(d + "small", d + "link");
    struct Case {
        QString path;
        ReadResult result;
        QByteArray bytes;
    };
    const Case cases[] = {
        {d + "small", ReadResult::Ok, "settings"},
        {d + "link", ReadResult::Ok, "settings"},
        {d + "missing", ReadResult::Missing, {}},
        {d + "pipe", ReadResult::NotRegular, {}},
        {d + "folder", ReadResult::NotRegular, {}},
        {QStringLiteral("/dev/zero"), ReadResult::NotRegular, {}},
        {d + "large", ReadResult::TooLarge, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QByteArray bytes = "stale";
        EXPECT_EQ(readRegularFile(c.path, 1000, bytes), c.result);
        EXPECT_EQ(bytes, c.bytes);
    }
}

// The settings file keeps every other setting when one is set; a file that is not
// settings, or not a file, gives no values and is started afresh when one is kept.
TEST(SettingsFile, OtherSettingsAreKeptAndJunkStartsAfresh)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("quorvel.ini"));
    struct Case {
        const char *what;
        std::function<void()> prepare;
        QVariant sideBefore; // toolbar/side as read before the write
        bool keepsOther;     // another/key survives the write
    };
    const Case cases[] = {
        {"settings", [&] { writeFile(ini, "[toolbar]\nside=left\n[another]\nkey=1\n"); }, QStringLiteral("left"), true},
        {"junk", [&] { writeFile(ini, QByteArray("\x00\xff\xfe[toolbar\nside=\"\x01", 16)); }, QVariant(), false},
        {"a pipe", [&] { ::mkfifo(QFile::encodeName(ini).constData(), 0644); }, QVariant(), false},
        {"too large", [&] { writeFile(ini, "[toolbar]\nside=left\n" + QByteArray(2 * 1024 * 1024, ';')); }, QVariant(),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(ini);
        c.prepare();
        EXPECT_EQ(SettingsFile::value(ini, QStringLiteral("toolbar/side")), c.sideBefore);
        QString error;
        ASSERT_TRUE(SettingsFile::setValue(ini, QStringLiteral("toolbar/shown"), false, error)) << error.toStdString();
        EXPECT_TRUE(QFileInfo(ini).isFile());
        EXPECT_EQ(SettingsFile::value(ini, QStringLiteral("toolbar/shown")).toString(), QStringLiteral("false"));
        EXPECT_EQ(SettingsFile::value(ini, QStringLiteral("toolbar/side")), c.sideBefore);
        EXPECT_EQ(SettingsFile::value(ini, QStringLiteral("another/key")).isValid(), c.keepsOther);
    }
    // A folder where the file should be cannot be replaced: said, in Chinese.
    QFile::remove(ini);
    QDir().mkdir(ini);
    QString error;
    EXPECT_FALSE(SettingsFile::setValue(ini, QStringLiteral("toolbar/shown"), false, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法写入设置文件“"))) << error.toStdString();
}

} // namespace
