// Choosing the data folder: build tree, installed prefix, XDG rules and --data-dir.
#include "app/DataDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <utility>

namespace {

TEST(DataDir, ChoiceByLayoutEnvironmentAndOption)
{
    // The tree decides the first answers: prefix gets share/quorvel/classdata beside its bin,
    // while build has no such neighbour and is expected to be its own data folder.
    QTemporaryDir tmp;
    const QString root = tmp.path();
    QDir().mkpath(root + "/prefix/bin");
    QDir().mkpath(root + "/prefix/share/quorvel/classdata");
    QDir().mkpath(root + "/build");
    struct Case { QString programDir, option, xdg, expected; };
    // Each expected path ends in a slash, also where the option or XDG value was given without
    // one. The home folder is passed in as root/home, so the real user's environment plays no part
    // in the expected values.
    const Case cases[] = {
        {root + "/build", "", "", root + "/build/"},                               // build tree
        {root + "/build", root + "/mine", "", root + "/mine/"},                    // option
        {root + "/prefix/bin", "", "", root + "/home/.local/share/quorvel/"},       // installed
        {root + "/prefix/bin", "", root + "/xdg", root + "/xdg/quorvel/"},          // XDG_DATA_HOME
        {root + "/prefix/bin", "", "relative/xdg", root + "/home/.local/share/quorvel/"}, // relative: ignored
        {root + "/prefix/bin", root + "/mine", root + "/xdg", root + "/mine/"},     // option wins
    };
    for (const Case &c : cases)
        EXPECT_EQ(chooseDataDir({c.programDir, c.option, c.xdg, root + "/home"}), c.expected)
            << c.programDir.toStdString() << " " << c.option.toStdString() << " " << c.xdg.toStdString();
}

TEST(DataDir, SamplesAreCopiedOnceAndNeverOverATeachersFiles)
{
    QTemporaryDir tmp;
    const QString samples = tmp.path() + "/samples";
    QDir().mkpath(samples);
    for (const char *name : {"import.txt", "kq.txt"}) {
        QFile f(samples + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("sample\n");
    }
    // Neither user nor quorvel exists yet, so the call has to make the whole chain of folders
    // before it copies.
    const QString data = tmp.path() + "/user/quorvel/";
    QString error;
    ASSERT_TRUE(prepareDataDir(data, samples, error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(data + "classdata/kq.txt"));
    EXPECT_TRUE(QFile::exists(data + "classdata/import.txt"));

    // One list is deleted while kq.txt stays, as when a teacher removes a sample; the next call
    // must succeed without bringing it back.
    QFile::remove(data + "classdata/import.txt");
    ASSERT_TRUE(prepareDataDir(data, samples, error));
    EXPECT_FALSE(QFile::exists(data + "classdata/import.txt")) << "copied a second time";

    // A folder that cannot be made (its parent is a regular file) is reported.
    QFile blocker(tmp.path() + "/file");
    // Opening for writing creates the file, and no folder can be made beneath a regular file.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(prepareDataDir(tmp.path() + "/file/quorvel/", samples, error));
    EXPECT_FALSE(error.isEmpty());
}

// A sample list that cannot be written whole (here past a file-size limit, as on a
// full disk) is reported and leaves no half list behind; the one that fits is copied.
TEST(DataDir, ASampleThatDoesNotFitLeavesNoHalfList)
{
    QTemporaryDir tmp;
    const QString samples = tmp.path() + "/samples";
    QDir().mkpath(samples);
    const QByteArray small = "姓名\n张三\n", large(64 * 1024, 'x');
    for (const auto &[name, bytes] : {std::pair{"kq.txt", small}, std::pair{"import.txt", large}}) {
        QFile f(samples + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    const QString data = tmp.path() + "/user/quorvel/";
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit lowered = saved;
    // Only the soft limit drops, so the process may raise it again afterwards. At 16384 bytes the
    // short list fits and the 65536-byte one does not.
    lowered.rlim_cur = 16 * 1024;
    setrlimit(RLIMIT_FSIZE, &lowered);
    QString error;
    // The result is kept and checked only after the limit and handler are restored: both apply to
    // the whole process, and an assertion returning early here would leave them changed for later
    // tests.
    const bool ok = prepareDataDir(data, samples, error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.contains(data + "classdata/import.txt")) << error.toStdString();
    // Hidden and system entries are listed too, so a leftover temporary file under a dot name
    // would also fail the test.
    EXPECT_EQ(QDir(data + "classdata").entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"kq.txt"});
}

} // namespace
