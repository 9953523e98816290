// The lesson file: an SQLite database of a lesson's pages (their snapshots) and items,
// what one step writes into it, and reading a whole lesson back. No scene, no widgets.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class QSqlDatabase;

struct LessonPage {
    enum Kind { Desktop = 0, Board = 1 };
    qint64 id = 0;
    int kind = Desktop;
    quint32 fill = 0;      // a board's colour
    int boardIndex = 0;    // a board page's place among its board's pages
    qint64 firstShown = 0; // pages are exported in this order
    QByteArray signature;  // a desktop page: the slide it belongs to
    int width = 0, height = 0; // the screen's size in logical pixels, where the items lie
    bool operator==(const LessonPage &o) const
    {
        return id == o.id && kind == o.kind && fill == o.fill && boardIndex == o.boardIndex &&
               firstShown == o.firstShown && signature == o.signature && width == o.width && height == o.height;
    }
};

struct LessonItem {
    qint64 id = 0;
    qint64 page = 0;
    int order = 0; // place on its page, oldest first
    int kind = 0;
    QByteArray data;
    QImage picture; // a picture panel's picture, kept as PNG
    bool operator==(const LessonItem &o) const
    {
        return id == o.id && page == o.page && order == o.order && kind == o.kind && data == o.data &&
               picture.convertToFormat(QImage::Format_ARGB32) == o.picture.convertToFormat(QImage::Format_ARGB32);
    }
};

// What one step of the lesson changes, written as one transaction.
struct LessonStep {
    std::vector<LessonPage> pages;                    // written whole
    std::vector<std::pair<qint64, QImage>> snapshots; // compressed by the writer
    std::vector<std::pair<qint64, QByteArray>> encodedSnapshots;
    std::vector<LessonItem> items;                    // written whole
    std::vector<std::pair<qint64, int>> orders;       // an item's new place
    std::vector<qint64> removed;                      // items that left their page
    bool clearAll = false;                            // every item goes first
    bool empty() const
    {
        return pages.empty() && snapshots.empty() && encodedSnapshots.empty() && items.empty() && orders.empty() &&
               removed.empty() && !clearAll;
    }
};

struct Lesson {
    std::vector<LessonPage> pages;       // by id
    std::vector<LessonItem> items;       // by page, then order
    std::map<qint64, QByteArray> snapshots; // compressed, by page id
    bool hasInk() const { return !items.empty(); }
};

namespace LessonFile {

// Marks the file as a lesson of this program, so another program's database is told apart.
constexpr int kApplicationId = 0x51564C31;
constexpr int kVersion = 1;

// Opens (creating if need be) the lesson at path on a connection of its own name, in WAL
// mode with every commit synced.
bool open(QSqlDatabase &db, const QString &connection, const QString &path, QString &error);
// The step as one transaction: all of it is in the file, or none of it.
bool write(QSqlDatabase &db, const LessonStep &step, QString &error);

// NoDriver: Qt's SQLite driver is not installed, so nothing can be told about the file.
enum class ReadResult { Ok, Missing, Damaged, Locked, Foreign, NoDriver };
// Reads a whole lesson, never writing to it except what SQLite does to bring its log in.
ReadResult read(const QString &path, Lesson &out, QString &error);
// The same through a connection already open (the writer's own, which holds the file).
ReadResult read(QSqlDatabase &db, Lesson &out, QString &error);

QByteArray encodeSnapshot(const QImage &picture);

} // namespace LessonFile
