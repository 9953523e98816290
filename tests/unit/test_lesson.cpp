// The lesson file: every kind of step written and read back as the lesson it makes; a
// file whose last transaction was cut short at any byte reads back as the lesson before
// it; the recorder writing a scene's pages and the items coming back from their bytes.
#include "lesson/ItemCodec.h"
#include "lesson/Journal.h"
#include "lesson/LessonFile.h"
#include "lesson/LessonRecorder.h"
#include "lesson/LessonShelf.h"
#include "scene/SlideMatch.h"
#include "shapes/InkTools.h"
#include "shapes/ShapeTools.h"
#include "shapes/Unit.h"
#include "tests/support/BareHost.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// Builds a plain image with one odd pixel in each seventh column, so that two pictures of
// different fill differ and none is a single flat colour. The row is x % h, which stays inside the
// image: at 320 by 200, column 203 gets its pixel on row 3. h must not be 0.
QImage picture(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    for (int x = 0; x < w; x += 7)
        img.setPixel(x, x % h, qRgb(x % 256, 40, 200));
    return img;
}

// The picture stays null unless one is given, which is how items that are bytes alone are made.
LessonItem item(qint64 id, qint64 page, int order, int kind, QByteArray data, QImage pic = QImage())
{
    LessonItem i;
    i.id = id;
    i.page = page;
    i.order = order;
    i.kind = kind;
    i.data = std::move(data);
    i.picture = std::move(pic);
    return i;
}

// A slide's page carries a signature made from a small picture whose red depends on the id: page 1
// uses 10 and page 4 uses 40. A board page gets no signature, only its fill.
LessonPage page(qint64 id, int kind, int boardIndex, qint64 shown, quint32 fill = 0)
{
    LessonPage p;
    p.id = id;
    p.kind = kind;
    p.boardIndex = boardIndex;
    p.firstShown = shown;
    p.fill = fill;
    p.width = 320;
    p.height = 200;
    if (kind == LessonPage::Desktop)
        p.signature = ItemCodec::encodeSignature(slideSignature(picture(64, 40, qRgb(10 * int(id), 90, 30))));
    return p;
}

// The lesson a sequence of steps makes, worked out without SQLite.
struct Model {
    std::map<qint64, LessonPage> pages;
    std::map<qint64, LessonItem> items;
    // Holds just which pages have a snapshot. The images are not kept, since expectLesson checks
    // that a stored snapshot decodes and not what it shows.
    std::map<qint64, bool> snapshots;

    // The order of the parts matters. Clearing comes first so that a step which clears can also
    // bring new items, and reordering comes after the items so that it can name one added in the
    // same step. Pages and items replace whatever had the same id.
    void apply(const LessonStep &s)
    {
        if (s.clearAll)
            items.clear();
        for (const LessonPage &p : s.pages)
            pages[p.id] = p;
        for (const auto &sn : s.snapshots)
            snapshots[sn.first] = true;
        for (const auto &sn : s.encodedSnapshots)
            snapshots[sn.first] = true;
        for (const LessonItem &i : s.items)
            items[i.id] = i;
        // operator[] would make an empty item for an id that is not there, so a step may only
        // reorder items that already exist or that it adds itself.
        for (const auto &o : s.orders)
            items[o.first].order = o.second;
        for (qint64 id : s.removed)
            items.erase(id);
    }
};

// Compares a lesson read from disk with the model, order included: pages by id, items by page,
// then order, then id. The ASSERT lines return from this helper alone, so a caller that must stop
// on a failure has to ask HasFailure itself.
void expectLesson(const Lesson &read, const Model &m, const std::string &when)
{
    SCOPED_TRACE(when);
    ASSERT_EQ(read.pages.size(), m.pages.size());
    auto pit = m.pages.begin();
    // The iterator moves in step with the loop and has no end check; the size comparison just
    // before keeps it in range.
    for (const LessonPage &p : read.pages)
        EXPECT_TRUE(p == (pit++)->second) << "page " << p.id;
    std::vector<LessonItem> want;
    for (const auto &i : m.items)
        want.push_back(i.second);
    // The map gives items by id, while a lesson lists them by place. After the undo step, for
    // example, page 1 holds 11, 13 and 14 at places 0, 1 and 2.
    std::sort(want.begin(), want.end(), [](const LessonItem &a, const LessonItem &b) {
        return std::tie(a.page, a.order, a.id) < std::tie(b.page, b.order, b.id);
    });
    ASSERT_EQ(read.items.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k)
        EXPECT_TRUE(read.items[k] == want[k]) << "item " << want[k].id;
    std::vector<qint64> snapshotPages;
    for (const auto &s : read.snapshots) {
        snapshotPages.push_back(s.first);
        EXPECT_FALSE(QImage::fromData(s.second).isNull()) << "the snapshot of page " << s.first << " does not read";
    }
    std::vector<qint64> wantSnapshots;
    for (const auto &s : m.snapshots)
        wantSnapshots.push_back(s.first);
    // Both lists are compared as sequences, so the snapshots must also come back in rising page
    // id, as the model's map gives them.
    EXPECT_EQ(snapshotPages, wantSnapshots);
}

// One step of every kind, in an order a lesson could take them.
std::vector<std::pair<std::string, LessonStep>> everyKindOfStep()
{
    std::vector<std::pair<std::string, LessonStep>> steps;
    // Gives f a fresh, empty step to fill, so nothing carries over from one step to the next
    // except the ids that later steps refer to.
    const auto add = [&](std::string name, const std::function<void(LessonStep &)> &f) {
        LessonStep s;
        f(s);
        steps.emplace_back(std::move(name), std::move(s));
    };
    add("a slide's page with its snapshot", [](LessonStep &s) {
        s.pages.push_back(page(1, LessonPage::Desktop, 0, 1));
        s.snapshots.emplace_back(1, picture(320, 200, qRgb(200, 120, 40)));
    });
    add("a stroke", [](LessonStep &s) { s.items.push_back(item(11, 1, 0, 4, QByteArray(5000, 'p'))); });
    add("a line and a text on one step",
        [](LessonStep &s) {
            // Items 12 and 13 travel in one step and so land together. Both are used again further
            // on: 13 is edited in place, and the undo removes 12.
            s.items.push_back(item(12, 1, 1, 1, "line"));
            s.items.push_back(item(13, 1, 2, 7, QStringLiteral("你好，同学们").toUtf8()));
        });
    add("a picture panel", [](LessonStep &s) {
        s.items.push_back(item(14, 1, 3, ItemCodec::kPanelKind, "geometry", picture(40, 30, qRgb(9, 200, 9))));
    });
    add("a board page and its first mark", [](LessonStep &s) {
        s.pages.push_back(page(2, LessonPage::Board, 0, 2, 0xFFFFFF));
        s.items.push_back(item(21, 2, 0, 5, "marker"));
    });
    add("a board page inserted before it", [](LessonStep &s) {
        // Page 2 is sent again with the same id and board index 1, which replaces its record and
        // makes room for page 3 at index 0. Item 21 stays with page 2 because items refer to a
        // page's id and not to its index.
        LessonPage moved = page(2, LessonPage::Board, 1, 2, 0xFFFFFF);
        s.pages.push_back(moved);
        s.pages.push_back(page(3, LessonPage::Board, 0, 3, 0xFFFFFF));
    });
    add("a text edited in place", [](LessonStep &s) {
        // The same id, page and place with new bytes: an edit is an item written again, not a
        // removal followed by an addition.
        s.items.push_back(item(13, 1, 2, 7, QStringLiteral("你好，同学们！").toUtf8()));
    });
    add("an undo: the line leaves, the text moves down a place", [](LessonStep &s) {
        s.removed.push_back(12);
        // With item 12 gone from place 1, items 13 and 14 move from places 2 and 3 to 1 and 2,
        // which leaves no gap.
        s.orders.emplace_back(13, 1);
        s.orders.emplace_back(14, 2);
    });
    add("a snapshot brought over from an earlier lesson", [](LessonStep &s) {
        s.pages.push_back(page(4, LessonPage::Desktop, 0, 4));
        // This snapshot is handed over already encoded, unlike the first step's, which is an image
        // for the writer to encode. Both have to end up readable in the same way.
        s.encodedSnapshots.emplace_back(4, LessonFile::encodeSnapshot(picture(100, 60, qRgb(1, 2, 3))));
    });
    add("a fresh start: every item goes", [](LessonStep &s) {
        // Clearing and adding in one step must leave item 31 in place; were the clearing applied
        // last, the lesson would end up empty. Pages and snapshots are not touched by it.
        s.clearAll = true;
        s.items.push_back(item(31, 4, 0, 9, "arrow"));
    });
    return steps;
}

// The framework builds a new fixture for each test, so each has its own folder, which is deleted
// with the fixture. Journals are locals of the test bodies and so are closed before the folder
// goes.
class LessonFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("a.qvlesson")); }
};

TEST_F(LessonFileTest, EveryKindOfStepReadsBackAsTheLessonItMakes)
{
    ASSERT_TRUE(dir.isValid());
    Model model;
    {
        // The journal lives in this inner scope because it holds the file for as long as it
        // exists. Closing it lets the read after the block succeed instead of reporting the lesson
        // as locked.
        Journal journal(path());
        bool inked = false;
        // The step is moved into the journal further down, so the model and the inked flag must
        // take what they need from it first.
        for (auto &[name, step] : everyKindOfStep()) {
            model.apply(step);
            // Stays true once set, even after the step that clears the items. The first step has a
            // page and a snapshot but no item, so a read then finds no file; from the second step,
            // a stroke, the file is there and locked.
            inked = inked || !step.items.empty();
            journal.submit(std::move(step));
            journal.flush();
            // No file before the first item; then, while the writer holds it, the lesson
            // is locked to others.
            Lesson busy;
            QString error;
            EXPECT_EQ(LessonFile::read(path(), busy, error),
                      inked ? LessonFile::ReadResult::Locked : LessonFile::ReadResult::Missing)
                << name;
        }
    }
    // A journal that is given no steps, even when flushed and closed, must not create its file.
    Journal(dir.filePath(QStringLiteral("unused.qvlesson"))).flush();
    Lesson read;
    QString error;
    ASSERT_EQ(LessonFile::read(path(), read, error), LessonFile::ReadResult::Ok) << error.toStdString();
    expectLesson(read, model, "after every step");
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("unused.qvlesson")))) << "an empty lesson left a file";
}

// A crash or power cut in the middle of writing a step leaves its log cut short
// anywhere inside the step's frames. Each such file reads back as the lesson before the
// step: SQLite takes a frame only with a valid checksum, and a transaction only up to
// its commit frame. The main file is untouched by a step (the log is not folded into it
// before it grows to a thousand pages).
TEST_F(LessonFileTest, ALastStepCutShortAtAnyByteReadsBackAsTheLessonBeforeIt)
{
    ASSERT_TRUE(dir.isValid());
    std::vector<std::pair<std::string, LessonStep>> steps = everyKindOfStep();
    // The last step: a new stroke and an item removed, so a half-applied step would show.
    LessonStep last;
    last.items.push_back(item(15, 1, 4, 4, QByteArray(300, 's')));
    last.removed.push_back(11);
    Model before;
    const QString wal = path() + QStringLiteral("-wal");
    QByteArray mainBefore, walBefore, mainAfter, walAfter;
    {
        // The journal has to stay open until both pairs of copies are taken. When the last
        // connection to a database closes, SQLite normally folds the log into the main file and
        // deletes it, and there would be nothing left to cut.
        Journal journal(path());
        for (auto &s : steps) {
            before.apply(s.second);
            journal.submit(std::move(s.second));
        }
        journal.flush();
        // Copies taken while the program runs are what a crash would leave.
        QFile m(path()), w(wal);
        ASSERT_TRUE(m.open(QIODevice::ReadOnly) && w.open(QIODevice::ReadOnly));
        mainBefore = m.readAll();
        walBefore = w.readAll();
        // The step is passed as it is, not moved, because the model applies it again afterwards to
        // work out the expected result.
        journal.submit(last);
        journal.flush();
        m.seek(0);
        w.seek(0);
        mainAfter = m.readAll();
        walAfter = w.readAll();
    }
    Model after = before;
    after.apply(last);
    // These three checks justify the loop below. With the main file unchanged, one copy of it
    // serves for each cut; with the earlier part of the log unchanged, the bytes past the old
    // length belong to the last step alone.
    ASSERT_EQ(mainAfter, mainBefore) << "the step reached the main file";
    ASSERT_GT(walAfter.size(), walBefore.size());
    ASSERT_EQ(walAfter.left(walBefore.size()), walBefore) << "the step rewrote earlier frames";

    const QString copy = dir.filePath(QStringLiteral("cut.qvlesson"));
    int checked = 0;
    // Both ends are included. The first cut keeps none of the last step's bytes and the final one
    // keeps them all, which makes the added length plus one files to read.
    for (qsizetype cut = walBefore.size(); cut <= walAfter.size(); ++cut) {
        // The earlier round's read may have changed the copy or left its shared index behind, and
        // an index made for a longer or shorter log must not be there when this one is opened.
        for (const QString &f : {copy, copy + QStringLiteral("-wal"), copy + QStringLiteral("-shm")})
            QFile::remove(f);
        QFile m(copy), w(copy + QStringLiteral("-wal"));
        ASSERT_TRUE(m.open(QIODevice::WriteOnly) && w.open(QIODevice::WriteOnly));
        m.write(mainAfter);
        w.write(walAfter.left(cut));
        // Closing writes out what QFile still buffers; without it the reader, which opens the
        // files by name, could see a shorter log than the cut intended.
        m.close();
        w.close();
        Lesson read;
        QString error;
        ASSERT_EQ(LessonFile::read(copy, read, error), LessonFile::ReadResult::Ok)
            << "cut at " << cut << ": " << error.toStdString();
        // Even one byte short of the full length the step's commit frame is incomplete, so the
        // expected lesson is still the one before. It changes at the full length and nowhere
        // earlier.
        const bool whole = cut == walAfter.size();
        expectLesson(read, whole ? after : before, "log cut at byte " + std::to_string(cut));
        // A failed ASSERT inside expectLesson only leaves that helper. Stopping here reports the
        // first bad cut instead of repeating the failure for each later byte.
        if (HasFailure())
            return;
        ++checked;
    }
    EXPECT_GT(checked, 1);
}

TEST_F(LessonFileTest, DamagedForeignAndMissingFilesAreToldApart)
{
    ASSERT_TRUE(dir.isValid());
    {
        Journal journal(path());
        LessonStep s;
        s.pages.push_back(page(1, LessonPage::Desktop, 0, 1));
        s.items.push_back(item(2, 1, 0, 4, QByteArray(20000, 'x')));
        journal.submit(std::move(s));
    }
    QFile good(path());
    // The journal has closed by now, so the lesson is one complete file and its bytes can be
    // copied without a log beside them.
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray lesson = good.readAll();
    good.close();

    // Writes a variant and returns its path. The file closes as the lambda returns, so its bytes
    // are on disk before anything reads it. It uses EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    };
    QByteArray scrambled = lesson;
    // The first 4096 bytes are left alone, so the file still begins with a proper SQLite header
    // and the damage lies further in. Flipping bits with a nonzero mask changes each byte it
    // touches: 'x', 0x78, becomes 0x22.
    for (qsizetype i = 4096; i < scrambled.size(); i += 3)
        scrambled[i] = char(scrambled[i] ^ 0x5A);
    const QString foreign = dir.filePath(QStringLiteral("other.qvlesson"));
    {
        // Makes a sound SQLite database that has a table but not a lesson's. The handle sits in
        // its own block because Qt wants no QSqlDatabase object left on a connection when
        // removeDatabase is called.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(foreign);
        ASSERT_TRUE(db.open());
        QSqlQuery(QStringLiteral("CREATE TABLE notes (t TEXT)"), db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));

    // The calls to write run while this array is being built, so the files exist before the loop
    // starts. A file of no bytes counts as missing, not damaged: there is nothing in it to rescue.
    const struct {
        const char *what;
        QString path;
        LessonFile::ReadResult expected;
    } cases[] = {
        {"a lesson", path(), LessonFile::ReadResult::Ok},
        {"no file", dir.filePath(QStringLiteral("none.qvlesson")), LessonFile::ReadResult::Missing},
        {"text, not a database", write(QStringLiteral("t.qvlesson"), "这不是课堂文件\n"), LessonFile::ReadResult::Damaged},
        {"cut to half", write(QStringLiteral("h.qvlesson"), lesson.left(lesson.size() / 2)),
         LessonFile::ReadResult::Damaged},
        {"scrambled pages", write(QStringLiteral("s.qvlesson"), scrambled), LessonFile::ReadResult::Damaged},
        {"another program's database", foreign, LessonFile::ReadResult::Foreign},
        {"empty", write(QStringLiteral("e.qvlesson"), QByteArray()), LessonFile::ReadResult::Missing},
    };
    for (const auto &c : cases) {
        Lesson read;
        QString error;
        EXPECT_EQ(LessonFile::read(c.path, read, error), c.expected) << c.what << ": " << error.toStdString();
        if (c.expected != LessonFile::ReadResult::Ok) {
            // A read that fails must not hand back part of a lesson, or a caller could restore a
            // few strokes as if they were the whole.
            EXPECT_FALSE(read.hasInk()) << c.what;
        }
    }
}

// Steps before the first item wait quietly; a lesson that cannot be written says why,
// once, and keeps its steps for when it can.
TEST_F(LessonFileTest, AFailureIsReportedOnceWithItsReasonAndNothingElseIs)
{
    ASSERT_TRUE(dir.isValid());
    // Submits one step with just a page, then the given number of steps with an item each, and
    // returns the reasons reported. The list is declared before the journal and so outlives it,
    // which keeps the handler's reference valid while the journal closes.
    const auto run = [&](const QString &where, int steps) {
        QStringList reasons;
        Journal journal(where);
        QObject::connect(&journal, &Journal::failed, [&](const QString &why) { reasons << why; });
        LessonStep pageOnly;
        pageOnly.pages.push_back(page(1, LessonPage::Desktop, 0, 1));
        journal.submit(pageOnly);
        for (int i = 0; i < steps; ++i) {
            LessonStep s;
            s.items.push_back(item(10 + i, 1, i, 4, "ink"));
            journal.submit(std::move(s));
        }
        journal.flush();
        // Lets a failure that was posted to the event loop reach the list before it is returned.
        QCoreApplication::processEvents();
        return reasons;
    };
    EXPECT_EQ(run(path(), 0), QStringList()) << "a lesson with no ink yet was reported as failing";
    EXPECT_EQ(run(path(), 3), QStringList());
    // A plain file stands where the path needs a folder, so nothing can be created below it,
    // whatever rights the user has. Three steps with ink fail there and one reason is expected.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QStringList reasons = run(dir.filePath(QStringLiteral("file/lessons/x.qvlesson")), 3);
    ASSERT_EQ(reasons.size(), 1);
    EXPECT_FALSE(reasons.front().trimmed().isEmpty());
}

TEST(LessonShelf, NamesSortByStartAndOldLessonsGo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDateTime started(QDate(2027, 3, 9), QTime(8, 5));
    const QDateTime now = QDateTime::currentDateTime();
    // Asking for a name creates nothing, so the first round of the loop gets this same name again.
    // The number is added only when a file of that name exists.
    const QString first = LessonShelf::newLessonPath(dir.path(), started);
    EXPECT_TRUE(first.endsWith(QStringLiteral("/2027-03-09-0805.qvlesson")));
    std::vector<QString> made;
    // Eleven files take the numbers into two digits. Compared as text, \"-11\" would come before
    // \"-9\", so picking the newest must compare the numbers by value.
    for (int i = 0; i < 11; ++i) {
        const QString p = LessonShelf::newLessonPath(dir.path(), started);
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        made.push_back(p);
    }
    EXPECT_TRUE(made[10].endsWith(QStringLiteral("-0805-11.qvlesson")));
    EXPECT_EQ(LessonShelf::last(dir.path(), QString()), made[10]) << "the newest of one minute is its highest number";
    // The second argument is a path to leave out, which lets a running program ask for the last
    // lesson other than its own.
    EXPECT_EQ(LessonShelf::last(dir.path(), made[10]), made[9]);

    QFile old(dir.filePath(QStringLiteral("2027-01-01-0800.qvlesson")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Age is taken from the modification time, set here through the open file. 31 days is past the
    // limit and 29 is within it, whatever dates the names carry.
    old.setFileTime(now.addDays(-31), QFileDevice::FileModificationTime);
    old.close();
    QFile oldLog(old.fileName() + QStringLiteral("-wal"));
    ASSERT_TRUE(oldLog.open(QIODevice::WriteOnly));
    oldLog.setFileTime(now.addDays(-31), QFileDevice::FileModificationTime);
    oldLog.close();
    QFile recent(dir.filePath(QStringLiteral("2027-02-10-0800.qvlesson")));
    ASSERT_TRUE(recent.open(QIODevice::WriteOnly));
    recent.setFileTime(now.addDays(-29), QFileDevice::FileModificationTime);
    recent.close();
    LessonShelf::removeOld(dir.path(), now);
    EXPECT_FALSE(QFile::exists(old.fileName()));
    EXPECT_FALSE(QFile::exists(oldLog.fileName()));
    EXPECT_TRUE(QFile::exists(recent.fileName()));
    EXPECT_TRUE(QFile::exists(made[0]));

    const QString aside = LessonShelf::setAside(made[10]);
    EXPECT_TRUE(aside.endsWith(QStringLiteral(".qvlesson.damaged")));
    EXPECT_FALSE(QFile::exists(made[10]));
    EXPECT_EQ(LessonShelf::last(dir.path(), QString()), made[9]) << "a file set aside is not offered again";
}

// The shelf takes lesson files by their name's ending, in any case, and nothing else of
// the folder: not folders, not other files that merely hold the word.
TEST(LessonShelf, OnlyLessonFilesAreOfferedOrRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDateTime now = QDateTime::currentDateTime();
    // The time is set explicitly because a file just created would count as new. Both real lessons
    // are one day old, so the choice between them rests on their names.
    const auto make = [&](const QString &name, int daysOld) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(name);
        f.setFileTime(now.addDays(-daysOld), QFileDevice::FileModificationTime);
    };
    make(QStringLiteral("2027-03-09-0805.qvlesson"), 1);
    make(QStringLiteral("2027-03-10-0900.QVLESSON"), 1);
    make(QStringLiteral("2027-03-11-0900.qvlesson.txt"), 40);
    make(QStringLiteral("2027-03-11-1000.qvlesson.bak"), 40);
    make(QStringLiteral(".qvlesson"), 40);
    make(QStringLiteral("2027-01-01-0800.qvlesson.damaged"), 40);
    make(QStringLiteral("2027-01-02-0800.QvLesson.Damaged"), 40);
    // This folder's name sorts after those of the lesson files, so last would return it if it did
    // not tell folders from files.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("2027-12-31-2359.qvlesson")));

    EXPECT_EQ(LessonShelf::last(dir.path(), QString()), dir.filePath(QStringLiteral("2027-03-10-0900.QVLESSON")));
    LessonShelf::removeOld(dir.path(), now);
    for (const char *kept : {"2027-03-09-0805.qvlesson", "2027-03-10-0900.QVLESSON", "2027-03-11-0900.qvlesson.txt",
                             "2027-03-11-1000.qvlesson.bak", ".qvlesson", "2027-12-31-2359.qvlesson"})
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString::fromLatin1(kept)))) << kept;
    for (const char *gone : {"2027-01-01-0800.qvlesson.damaged", "2027-01-02-0800.QvLesson.Damaged"})
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString::fromLatin1(gone)))) << gone;
}

// Items of every kind that need no widget: bytes and back give the same item.
TEST(ItemCodec, ItemsComeBackFromTheirBytes)
{
    BareHost host(picture(200, 100, qRgb(50, 60, 70)));
    std::vector<std::unique_ptr<Unit>> items;
    // Takes ownership of the unit. The negative and large coordinates lie outside the host's 200
    // by 100 picture, so they must be stored as they are and not clipped to the screen.
    const auto twoPoint = [&](Unit *u) {
        u->X1 = 10;
        u->Y1 = -20;
        u->X2 = 3000;
        u->Y2 = 45;
        u->Pen.Color = 0x123456;
        u->Pen.Width = 7;
        u->Pen.Style = psDot;
        items.emplace_back(u);
    };
    // The list's type is written out because pointers to different classes give the compiler no
    // common type to deduce from plain braces.
    for (Unit *u : std::initializer_list<Unit *>{new UnitLine, new UnitRect, new UnitCecle, new Unitpoint, new Unittop})
        twoPoint(u);
    auto *stroke = new UnitStroke;
    // The heights jump about between -20 and 70, starting -20, 17, 54, 0, so a long stroke with
    // negative coordinates has to survive.
    for (int i = 0; i < 500; ++i)
        stroke->AddPoint(i, (i * 37) % 91 - 20);
    // Two separate rectangles: keeping just the region's bounding box would lose the gap between
    // them.
    stroke->Erased = QRegion(QRect(5, 5, 10, 10)) + QRegion(QRect(100, 0, 3, 3));
    stroke->Pen.Color = clRed;
    stroke->Pen.Width = 10;
    items.emplace_back(stroke);
    auto *marker = new UnitHighlight;
    marker->SetPoints({{1, 1}, {50, 60}});
    marker->Lighten = true;
    items.emplace_back(marker);
    auto *piece = new UnitStroke; // one point: a click of the pen
    piece->AddPoint(4, 4);
    items.emplace_back(piece);
    auto *pressed = new UnitStroke; // a stylus's stroke, its width changing along it
    // The widths climb from 1 to 6.92 and fall back every 17 points, going well past the pen's own
    // width of 3.
    for (int i = 0; i < 300; ++i)
        pressed->AddPoint(i, i / 3, 1.0f + float(i % 17) * 0.37f);
    pressed->Pen.Width = 3;
    items.emplace_back(pressed);

    for (const auto &u : items) {
        SCOPED_TRACE(u->Kind);
        const QByteArray bytes = ItemCodec::encode(*u);
        std::unique_ptr<Unit> back(ItemCodec::decode(u->Kind, bytes, &host));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Kind, u->Kind);
        // Widths are kept to a hundredth of a pixel, so a decoded float may differ slightly from
        // the original. Encoding it again must round to the same stored number, which is why bytes
        // are compared and not floats.
        EXPECT_EQ(ItemCodec::encode(*back), bytes);
        EXPECT_EQ(ItemCodec::fingerprint(*back), ItemCodec::fingerprint(*u));
        EXPECT_EQ(back->Bounds(), u->Bounds());
        // Cut anywhere, the bytes give no item rather than a wrong one or a crash.
        for (qsizetype cut = 0; cut < bytes.size(); cut += std::max<qsizetype>(1, bytes.size() / 40))
            delete ItemCodec::decode(u->Kind, bytes.left(cut), &host);
    }
    EXPECT_EQ(ItemCodec::decode(77, ItemCodec::encode(*items[0]), &host), nullptr) << "an unknown kind is skipped";

    const SlideSignature s = slideSignature(picture(640, 400, qRgb(1, 200, 3)));
    const SlideSignature back = ItemCodec::decodeSignature(ItemCodec::encodeSignature(s));
    EXPECT_EQ(back.cells, s.cells);
    EXPECT_TRUE(sameSlide(back, s));
    // Bytes that are no signature give a null one, which a caller can test for, rather than cells
    // filled with nonsense.
    EXPECT_TRUE(ItemCodec::decodeSignature("junk").isNull());
}

// A stroke's widths come back to the hundredth of a pixel; a stroke kept before widths
// were (its bytes end after its erased area) reads as one of its pen's width.
TEST(ItemCodec, StrokeWidthsComeBackAndStrokesWithoutThemStillRead)
{
    BareHost host(picture(200, 100, qRgb(50, 60, 70)));
    UnitStroke stroke;
    stroke.Pen.Width = 4;
    const std::vector<float> widths{1.33f, 2.0f, 7.99f, 4.5f};
    stroke.SetPoints({{10, 10}, {40, 12}, {80, 30}, {90, 60}}, widths);
    std::unique_ptr<Unit> back(ItemCodec::decode(4, ItemCodec::encode(stroke), &host));
    auto *read = dynamic_cast<UnitStroke *>(back.get());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Widths().size(), widths.size());
    // Rounding to a hundredth can be off by 0.005; the rest of the tolerance allows for float
    // arithmetic.
    for (std::size_t i = 0; i < widths.size(); ++i)
        EXPECT_NEAR(read->Widths()[i], widths[i], 0.006) << i;
    // The widest point, 7.99, sets the ink's width to 8, although the pen's own width is 4.
    EXPECT_EQ(read->InkWidth(), 8);
    EXPECT_EQ(read->Bounds(), stroke.Bounds()) << "the widest point sets the box";

    // The bytes an earlier version wrote: the same stroke without its widths.
    UnitStroke plain;
    plain.Pen.Width = 4;
    plain.SetPoints(stroke.Points());
    const QByteArray old = ItemCodec::encode(plain);
    // This prefix rule is what keeps older lessons readable: the bytes may simply end after the
    // erased area, and the reader then finds no widths. Anything new has to be added after the
    // existing fields.
    EXPECT_TRUE(ItemCodec::encode(stroke).startsWith(old)) << "the widths only follow what was kept before";
    std::unique_ptr<Unit> oldBack(ItemCodec::decode(4, old, &host));
    auto *oldRead = dynamic_cast<UnitStroke *>(oldBack.get());
    ASSERT_TRUE(oldRead);
    EXPECT_TRUE(oldRead->Widths().empty());
    EXPECT_EQ(oldRead->Points(), stroke.Points());
    EXPECT_EQ(oldRead->Pen.Width, 4);
    EXPECT_NE(ItemCodec::fingerprint(*oldRead), ItemCodec::fingerprint(stroke)) << "a change of widths is a change";

    // Widths that do not go one to a point are damage.
    QByteArray wrong = old;
    // Append mode keeps the old bytes and writes after them: a count of 3, then three widths of
    // 100 hundredths, or one pixel each. The stroke has four points, so the count does not fit and
    // decoding must refuse the whole item.
    QDataStream out(&wrong, QIODevice::Append);
    out.setVersion(QDataStream::Qt_6_4);
    out << quint32(3) << quint16(100) << quint16(100) << quint16(100);
    EXPECT_EQ(ItemCodec::decode(4, wrong, &host), nullptr);
}

// The recorder writes what the scene's steps change, and only that: pages of slides and
// boards, strokes drawn, undone and redone, a page cleared.
TEST(LessonRecorder, TheFileFollowsTheScene)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("l.qvlesson"));
    const QImage slide1 = picture(320, 200, qRgb(200, 100, 50)), slide2 = picture(320, 200, qRgb(40, 160, 80));
    BareHost host(slide1);
    PenTool pen;
    Journal journal(path);
    // The recorder is declared last because it refers to the host and the journal, and so it is
    // destroyed before either of them.
    LessonRecorder recorder(host, journal);
    // The starting height y serves as the stroke's name: check reads it back from the file to tell
    // which strokes are there.
    const auto stroke = [&](int y) { host.gesture(pen, {{10, y}, {60, y + 3}, {120, y}}); };

    const auto check = [&](const char *when, const std::map<int, std::vector<int>> &itemsPerShownPage) {
        SCOPED_TRACE(when);
        journal.flush();
        // A copy read while the program runs, as a crash would leave it.
        const QString copy = dir.filePath(QStringLiteral("copy.qvlesson"));
        // The journal still holds the live file, so a copy is read instead, together with its log,
        // where the newest steps may still be. QFile::copy does not overwrite, hence the removal
        // first.
        for (const QString &s : {QString(), QStringLiteral("-wal")}) {
            QFile::remove(copy + s);
            QFile::copy(path + s, copy + s);
        }
        Lesson read;
        QString error;
        ASSERT_EQ(LessonFile::read(copy, read, error), LessonFile::ReadResult::Ok) << error.toStdString();
        // Results are keyed by the order in which pages were first shown, so the expectations need
        // not know the ids the recorder gives out.
        std::map<qint64, qint64> shownOf;
        for (const LessonPage &p : read.pages)
            shownOf[p.id] = p.firstShown;
        std::map<int, std::vector<int>> got;
        for (const LessonItem &i : read.items) {
            // Relies on a stroke's bytes starting with its first point as two 32-bit integers; a
            // change to the start of that format would break this check.
            QDataStream in(i.data);
            qint32 x1, y1;
            in >> x1 >> y1;
            got[int(shownOf[i.page])].push_back(y1);
        }
        EXPECT_EQ(got, itemsPerShownPage);
        for (const LessonPage &p : read.pages)
            if (p.kind == LessonPage::Desktop) {
                EXPECT_TRUE(read.snapshots.count(p.id)) << "a slide's page has no snapshot";
            }
    };

    stroke(10);
    stroke(20);
    check("two strokes on the first slide", {{1, {10, 20}}});
    host.scene().newSnapshot(slide2);
    stroke(30);
    host.scene().openBoard(clWhite);
    stroke(40);
    check("a second slide and the board", {{1, {10, 20}}, {2, {30}}, {3, {40}}});
    host.scene().newBoardPage();
    stroke(50);
    // The stroke at 50 was the new board page's only one, so the page drops out of the expected
    // map, which lists pages that have items.
    host.scene().undo();
    check("an undone stroke leaves the file", {{1, {10, 20}}, {2, {30}}, {3, {40}}});
    host.scene().redo();
    // The first slide is recognised when it is shown again, so it goes back to page 1 and no fifth
    // page appears. Undo then acts on the page being shown: it takes 20 away, although the stroke
    // at 50 was redone later.
    host.scene().newSnapshot(slide1);
    host.scene().undo();
    check("back on the first slide, its newest stroke undone",
          {{1, {10}}, {2, {30}}, {3, {40}}, {4, {50}}});
    // Clearing touches the shown page alone; the strokes at 30, 40 and 50 stay in the file.
    host.scene().clearPage();
    check("the page cleared", {{2, {30}}, {3, {40}}, {4, {50}}});
}

// The pages of a lesson read back come into a new scene: each slide's ink when its slide
// is shown, the board's pages in their order.
TEST(LessonRecorder, ALessonComesBackIntoANewScene)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage slide1 = picture(320, 200, qRgb(200, 100, 50)), slide2 = picture(320, 200, qRgb(40, 160, 80));
    Lesson lesson;
    {
        // This block stands for the earlier run. It leaves five strokes: 10 on the first slide, 30
        // and 35 on the second, 50 and 60 on two pages of the black board. At its end the journal
        // closes, so the file can be read directly.
        BareHost host(slide1);
        PenTool pen;
        Journal journal(dir.filePath(QStringLiteral("first.qvlesson")));
        LessonRecorder recorder(host, journal);
        host.gesture(pen, {{10, 10}, {100, 12}});
        host.scene().newSnapshot(slide2);
        host.gesture(pen, {{10, 30}, {100, 32}});
        host.gesture(pen, {{10, 35}, {100, 37}});
        host.scene().openBoard(clBlack);
        host.gesture(pen, {{10, 50}, {100, 52}});
        host.scene().newBoardPage();
        host.gesture(pen, {{10, 60}, {100, 62}});
    }
    QString error;
    ASSERT_EQ(LessonFile::read(dir.filePath(QStringLiteral("first.qvlesson")), lesson, error),
              LessonFile::ReadResult::Ok);

    // The new scene starts on the second slide, so restoring has to match the signature of a page
    // already on screen as well as those of slides shown later.
    BareHost host(slide2);
    Journal journal(dir.filePath(QStringLiteral("second.qvlesson")));
    LessonRecorder recorder(host, journal);
    recorder.restore(lesson);
    const auto ys = [&] {
        std::vector<int> out;
        for (Unit *u : host.items())
            out.push_back(u->Y1);
        return out;
    };
    EXPECT_EQ(ys(), (std::vector<int>{30, 35})) << "the slide on screen did not get its ink back at once";
    // The first slide's ink appears once that slide is shown, and the second slide's strokes must
    // not come along with it.
    host.scene().newSnapshot(slide1);
    EXPECT_EQ(ys(), (std::vector<int>{10}));
    host.scene().openBoard(clBlack);
    EXPECT_EQ(host.scene().boardPageCount(), 2);
    // The board opens on its first page, not on the one that was used last before the restore.
    EXPECT_EQ(ys(), (std::vector<int>{50}));
    host.scene().turnBoardPage(+1);
    EXPECT_EQ(host.scene().boardPageNumber(), 2);
    EXPECT_EQ(ys(), (std::vector<int>{60}));
    host.scene().openBoard(clWhite);
    EXPECT_EQ(ys(), std::vector<int>{}) << "the white board got the black one's pages";

    // What came back is in this lesson's file too, for the next crash.
    journal.flush();
    Lesson again;
    const QString copy = dir.filePath(QStringLiteral("copy.qvlesson"));
    for (const QString &s : {QString(), QStringLiteral("-wal")})
        QFile::copy(dir.filePath(QStringLiteral("second.qvlesson")) + s, copy + s);
    ASSERT_EQ(LessonFile::read(copy, again, error), LessonFile::ReadResult::Ok);
    // All five strokes must have been written to the new file, including those that came back on
    // pages other than the one shown first.
    EXPECT_EQ(again.items.size(), lesson.items.size());
    EXPECT_GE(again.snapshots.size(), 2u);
}

} // namespace
