// Choosing the data folder: build tree, installed prefix, XDG rules and --data-dir.
#include "app/DataDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The two program folders differ on disk only in what surrounds them: prefix/bin has
// share/quorvel/classdata beside it, while build has no such neighbour. Both layouts must exist
// before the cases run.
TEST(DataDir, ChoiceByLayoutEnvironmentAndOption)
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    QDir().mkpath(root + "/prefix/bin");
    QDir().mkpath(root + "/prefix/share/quorvel/classdata");
    QDir().mkpath(root + "/build");
    struct Case { QString programDir, option, xdg, expected; };
    // None of the expected folders except build exists at this point, so the choice is checked as
    // a path alone. Each result ends in a slash, which lets callers append a file name directly.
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
        // The file closes when f goes out of scope at the end of each pass, so the sample is
        // complete on disk before prepareDataDir copies it.
        f.write("sample\n");
    }
    // Neither user nor quorvel exists yet, so the first call has to make the whole chain of
    // folders.
    const QString data = tmp.path() + "/user/quorvel/";
    QString error;
    ASSERT_TRUE(prepareDataDir(data, samples, error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(data + "classdata/kq.txt"));
    EXPECT_TRUE(QFile::exists(data + "classdata/import.txt"));

    // Only one of the two samples goes; classdata and kq.txt stay, as when a teacher deletes a
    // file on purpose.
    QFile::remove(data + "classdata/import.txt");
    ASSERT_TRUE(prepareDataDir(data, samples, error));
    EXPECT_FALSE(QFile::exists(data + "classdata/import.txt")) << "copied a second time";

    // A folder that cannot be made (its parent is a regular file) is reported.
    QFile blocker(tmp.path() + "/file");
    // Opening for writing is enough to create the file, even with nothing written.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(prepareDataDir(tmp.path() + "/file/quorvel/", samples, error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
