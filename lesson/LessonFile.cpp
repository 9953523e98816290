// The lesson file through QtSql: its tables, one transaction per step, and the reader
// that tells a damaged, locked or foreign file from a lesson.
#include "LessonFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {

bool exec(QSqlDatabase &db, const QString &sql, QString &error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    error = q.lastError().text();
    return false;
}

// A null picture gives no bytes, and read takes an empty column to mean an item without a picture.
QByteArray png(const QImage &picture)
{
    if (picture.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG", 1); // panels are small; a fast deflate is enough
    return bytes;
}

} // namespace

namespace LessonFile {

QByteArray encodeSnapshot(const QImage &picture)
{
    if (picture.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A screen of a slide as JPEG: a tenth of its PNG for photographs, and text stays
    // sharp enough at this quality to be read from a printed page.
    picture.save(&buffer, "JPG", 88);
    return bytes;
}

// On false the connection stays registered under its name: the caller has to let go of `db` and
// then remove it, as Journal does, before trying that name again. Qt ties a connection to the
// thread that made it, so this must run on the thread that will write.
bool open(QSqlDatabase &db, const QString &connection, const QString &path, QString &error)
{
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    if (!db.isValid()) {
        error = QCoreApplication::translate("LessonFile", "SQLite 驱动不可用");
        return false;
    }
    db.setDatabaseName(path);
    // Two copies of the program never share one lesson: while this one keeps the file,
    // another sees it locked.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!db.open()) {
        error = db.lastError().text();
        return false;
    }
    // The log is synced at every commit: a step committed survives a power cut, and a
    // step cut short by one is simply not there.
    // The journal only appends: a small page cache is enough, and keeps the writer's
    // memory small beside the overlay's canvas.
    for (const char *pragma : {"PRAGMA locking_mode=EXCLUSIVE", "PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                               "PRAGMA cache_size=-256"})
        if (!exec(db, QString::fromLatin1(pragma), error))
            return false;
    QSqlQuery id(db);
    if (!id.exec(QStringLiteral("PRAGMA application_id")) || !id.next()) {
        error = id.lastError().text();
        return false;
    }
    // SQLite reports 0 where no id was ever set, as in a file just made, so 0 is accepted here.
    // read is stricter and wants the id itself.
    const int existing = id.value(0).toInt();
    id.finish();
    if (existing != 0 && existing != kApplicationId) {
        error = QCoreApplication::translate("LessonFile", "不是本程序的课堂文件");
        return false;
    }
    // The id, the version and both tables are made in one transaction, so a start cut short cannot
    // leave a file that has the id but no tables.
    if (!db.transaction()) {
        error = db.lastError().text();
        return false;
    }
    const bool made =
        exec(db, QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId), error) &&
        exec(db, QStringLiteral("PRAGMA user_version=%1").arg(kVersion), error) &&
        exec(db,
             QStringLiteral("CREATE TABLE IF NOT EXISTS pages (id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, "
                            "fill INTEGER NOT NULL, board_index INTEGER NOT NULL, first_shown INTEGER NOT NULL, "
                            "signature BLOB, width INTEGER NOT NULL, height INTEGER NOT NULL, snapshot BLOB)"),
             error) &&
        exec(db,
             QStringLiteral("CREATE TABLE IF NOT EXISTS items (id INTEGER PRIMARY KEY, page INTEGER NOT NULL, "
                            "ord INTEGER NOT NULL, kind INTEGER NOT NULL, data BLOB, picture BLOB)"),
             error);
    if (!made || !db.commit()) {
        if (error.isEmpty())
            error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

// The whole step goes in or none of it, so Journal can hand in the same step again after a
// failure. Order matters: clearing comes before the new items, page rows before their snapshots,
// items before their orders, and removals last, so an id both written and removed in one step ends
// up gone.
bool write(QSqlDatabase &db, const LessonStep &step, QString &error)
{
    if (step.empty())
        return true;
    if (!db.transaction()) {
        error = db.lastError().text();
        return false;
    }
    // Every failed statement comes through here, so none leaves the transaction open.
    const auto fail = [&](QSqlQuery &q) {
        error = q.lastError().text();
        db.rollback();
        return false;
    };
    QSqlQuery q(db);
    if (step.clearAll && !q.exec(QStringLiteral("DELETE FROM items")))
        return fail(q);
    // Pages are updated in place, not replaced as items are: INSERT OR REPLACE deletes the old
    // row, and the snapshot would go with it.
    if (!step.pages.empty()) {
        // The snapshot column is left as it is: it changes only through its own statement.
        q.prepare(QStringLiteral("INSERT INTO pages (id, kind, fill, board_index, first_shown, signature, width, "
                                 "height) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
                                 "kind=excluded.kind, fill=excluded.fill, board_index=excluded.board_index, "
                                 "first_shown=excluded.first_shown, signature=excluded.signature, "
                                 "width=excluded.width, height=excluded.height"));
        // One prepared statement serves all rows: after exec, addBindValue starts again at the
        // first placeholder, so the order here has to match the column list.
        for (const LessonPage &p : step.pages) {
            q.addBindValue(p.id);
            q.addBindValue(p.kind);
            q.addBindValue(qint64(p.fill));
            q.addBindValue(p.boardIndex);
            q.addBindValue(p.firstShown);
            q.addBindValue(p.signature);
            q.addBindValue(p.width);
            q.addBindValue(p.height);
            if (!q.exec())
                return fail(q);
        }
    }
    if (!step.snapshots.empty() || !step.encodedSnapshots.empty()) {
        // An UPDATE changes only rows that exist, so the page has to be in the table already, from
        // this step or an earlier one.
        q.prepare(QStringLiteral("UPDATE pages SET snapshot=? WHERE id=?"));
        const auto put = [&](qint64 id, const QByteArray &bytes) {
            q.addBindValue(bytes);
            q.addBindValue(id);
            return q.exec();
        };
        for (const auto &s : step.snapshots)
            if (!put(s.first, encodeSnapshot(s.second)))
                return fail(q);
        for (const auto &s : step.encodedSnapshots)
            if (!put(s.first, s.second))
                return fail(q);
    }
    if (!step.items.empty()) {
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO items (id, page, ord, kind, data, picture) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"));
        for (const LessonItem &i : step.items) {
            q.addBindValue(i.id);
            q.addBindValue(i.page);
            q.addBindValue(i.order);
            q.addBindValue(i.kind);
            q.addBindValue(i.data);
            q.addBindValue(png(i.picture));
            if (!q.exec())
                return fail(q);
        }
    }
    if (!step.orders.empty()) {
        // Pairs of item id and new place: restacking rewrites ord alone, without writing the
        // items' bytes again.
        q.prepare(QStringLiteral("UPDATE items SET ord=? WHERE id=?"));
        for (const auto &o : step.orders) {
            q.addBindValue(o.second);
            q.addBindValue(o.first);
            if (!q.exec())
                return fail(q);
        }
    }
    if (!step.removed.empty()) {
        q.prepare(QStringLiteral("DELETE FROM items WHERE id=?"));
        for (qint64 id : step.removed) {
            q.addBindValue(id);
            if (!q.exec())
                return fail(q);
        }
    }
    q.finish();
    // A commit can fail by itself, for example on a full disk. The rollback then leaves the
    // connection ready for the next try.
    if (!db.commit()) {
        error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

namespace {

// A locked file may well read later, so it is kept apart from a damaged one. The text is searched
// as well because SQLite's extended codes have other numbers: a busy recovery is 261, yet its
// message still says the database is locked. Any other error, such as a file that is not a
// database, counts as damage.
ReadResult classify(const QSqlError &e, QString &error)
{
    error = e.text();
    const QString native = e.nativeErrorCode();
    // SQLITE_BUSY and SQLITE_LOCKED: another program keeps the file now.
    if (native == QLatin1String("5") || native == QLatin1String("6") ||
        error.contains(QLatin1String("locked"), Qt::CaseInsensitive))
        return ReadResult::Locked;
    return ReadResult::Damaged;
}

} // namespace

// Works on a connection that is already open, such as the one Journal passes to a job, and leaves
// it open. After a failure `out` may hold the rows read so far; the overload that takes a path
// clears them.
ReadResult read(QSqlDatabase &db, Lesson &out, QString &error)
{
    out = Lesson();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next())
        return classify(q.lastError(), error);
    if (q.value(0).toInt() != kApplicationId) {
        error = QCoreApplication::translate("LessonFile", "不是本程序的课堂文件");
        return ReadResult::Foreign;
    }
    if (!q.exec(QStringLiteral("SELECT id, kind, fill, board_index, first_shown, signature, width, height, snapshot "
                               "FROM pages ORDER BY id")))
        return classify(q.lastError(), error);
    while (q.next()) {
        LessonPage p;
        p.id = q.value(0).toLongLong();
        p.kind = q.value(1).toInt();
        p.fill = quint32(q.value(2).toLongLong());
        p.boardIndex = q.value(3).toInt();
        p.firstShown = q.value(4).toLongLong();
        p.signature = q.value(5).toByteArray();
        p.width = q.value(6).toInt();
        p.height = q.value(7).toInt();
        // Snapshots stay encoded here and are decoded when a page is drawn, so a long lesson does
        // not hold all its screens as pixels at once.
        const QByteArray snapshot = q.value(8).toByteArray();
        if (!snapshot.isEmpty())
            out.snapshots[p.id] = snapshot;
        out.pages.push_back(std::move(p));
    }
    // next gives false both after the last row and on an error. Without this check a table that
    // breaks off halfway would pass for a shorter lesson.
    if (q.lastError().isValid())
        return classify(q.lastError(), error);
    if (!q.exec(QStringLiteral("SELECT id, page, ord, kind, data, picture FROM items ORDER BY page, ord, id")))
        return classify(q.lastError(), error);
    while (q.next()) {
        LessonItem i;
        i.id = q.value(0).toLongLong();
        i.page = q.value(1).toLongLong();
        i.order = q.value(2).toInt();
        i.kind = q.value(3).toInt();
        i.data = q.value(4).toByteArray();
        const QByteArray picture = q.value(5).toByteArray();
        if (!picture.isEmpty())
            i.picture.loadFromData(picture, "PNG");
        out.items.push_back(std::move(i));
    }
    if (q.lastError().isValid())
        return classify(q.lastError(), error);
    return ReadResult::Ok;
}

// Opens a connection of its own, under a random name so that two reads do not share one. The cheap
// answers come first: a missing file, a missing driver, then the rows, and the check of the whole
// file last.
ReadResult read(const QString &path, Lesson &out, QString &error)
{
    out = Lesson();
    // An empty file is a lesson whose first step never reached the disk: nothing to read.
    if (!QFileInfo::exists(path) || QFileInfo(path).size() == 0) {
        // Settled before opening, because SQLite makes a missing file when it opens one.
        error = QCoreApplication::translate("LessonFile", "文件不存在或为空");
        return ReadResult::Missing;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        error = QCoreApplication::translate("LessonFile", "缺少 Qt 的 SQLite 驱动（libqt6sql6-sqlite）");
        return ReadResult::NoDriver;
    }
    const QString connection = QStringLiteral("lesson-read-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    ReadResult result = ReadResult::Ok;
    {
        // The block ends `db` and its queries before removeDatabase, which needs the connection to
        // be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (!db.open()) {
            result = classify(db.lastError(), error);
        } else {
            QSqlQuery(QStringLiteral("PRAGMA cache_size=-256"), db);
            result = read(db, out, error);
            // A check of the whole file catches damage the rows read did not touch.
            if (result == ReadResult::Ok) {
                // quick_check answers with the single row "ok", or with rows that name the damage;
                // the first of those becomes the error.
                QSqlQuery q(db);
                if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next() ||
                    q.value(0).toString() != QLatin1String("ok")) {
                    error = q.lastError().isValid() ? q.lastError().text() : q.value(0).toString();
                    result = ReadResult::Damaged;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // The caller gets a whole lesson or an empty one: rows read before the trouble was found are
    // dropped.
    if (result != ReadResult::Ok)
        out = Lesson();
    return result;
}

} // namespace LessonFile
