// Where settings live: beside a data folder of its own (a build folder, --data-dir), and
// for the installed program's data folder in the desktop's config folder, to which an
// earlier version's quorvel.ini is moved once with its values.
#include "platform/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(SettingsLocation, AFolderOfItsOwnKeepsItsSettingsBesideIt)
{
    QTemporaryDir data;
    EXPECT_EQ(SettingsFile::pathFor(data.path()), data.path() + QStringLiteral("/quorvel.ini"));
    EXPECT_EQ(SettingsFile::pathFor(data.path() + QLatin1Char('/')), data.path() + QStringLiteral("/quorvel.ini"));
}

TEST(SettingsLocation, TheOldSettingsMoveToTheConfigFolderOnceWithTheirValues)
{
    QTemporaryDir data, config;
    const QString old = data.path() + QStringLiteral("/quorvel.ini");
    write(old, "[rollcall]\nclassList=/home/teacher/三班.csv\n[toolbar]\nside=right\n");
    const QString target = config.path() + QStringLiteral("/quorvel/quorvel.ini");
    QString error;
    ASSERT_TRUE(SettingsFile::keepIn(data.path(), target, error)) << qPrintable(error);
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_EQ(SettingsFile::pathFor(data.path()), target);
    EXPECT_EQ(SettingsFile::value(target, QStringLiteral("rollcall/classList")).toString(),
              QStringLiteral("/home/teacher/三班.csv"));
    EXPECT_EQ(SettingsFile::value(target, QStringLiteral("toolbar/side")).toString(), QStringLiteral("right"));

    // A later start with a stray old file never overwrites what the config folder holds.
    write(old, "[toolbar]\nside=left\n");
    ASSERT_TRUE(SettingsFile::keepIn(data.path(), target, error));
    EXPECT_EQ(SettingsFile::value(target, QStringLiteral("toolbar/side")).toString(), QStringLiteral("right"));
    // Writing goes to the config folder.
    ASSERT_TRUE(SettingsFile::setValue(SettingsFile::pathFor(data.path()), QStringLiteral("toolbar/shown"), true, error));
    EXPECT_TRUE(SettingsFile::value(target, QStringLiteral("toolbar/shown")).toBool());
}

TEST(SettingsLocation, AConfigFolderThatCannotBeMadeLeavesTheOldFileInUse)
{
    QTemporaryDir data, config;
    const QString old = data.path() + QStringLiteral("/quorvel.ini");
    write(old, "[toolbar]\nside=right\n");
    // A file stands where the config folder should be.
    write(config.path() + QStringLiteral("/quorvel"), "not a folder");
    QString error;
    EXPECT_FALSE(SettingsFile::keepIn(data.path(), config.path() + QStringLiteral("/quorvel/quorvel.ini"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFile::exists(old));
    EXPECT_EQ(SettingsFile::pathFor(data.path()), old);
}
