// The session: the journal starts at once; the folder is looked through on a thread of
// its own, whose answer comes back to the window's thread as a queued call.
#include "LessonSession.h"

#include "Journal.h"
#include "LessonExport.h"
#include "LessonRecorder.h"
#include "LessonShelf.h"
#include "scene/Host.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QThread>

void LessonSession::setPanelHost(CaptureHost *panels) { m_recorder->setPanelHost(panels); }
void LessonSession::setShapeState(ShapeToolState *shapes) { m_recorder->setShapeState(shapes); }

LessonSession::LessonSession(Host &host, const QString &dataDir, const QDateTime &now, QObject *parent)
    : QObject(parent), m_host(host), m_started(now)
{
    const QString folder = LessonShelf::folder(dataDir);
    const QString own = LessonShelf::newLessonPath(folder, now);
    m_journal = std::make_unique<Journal>(own);
    connect(m_journal.get(), &Journal::failed, this,
            [this](const QString &why) { emit notice(QCoreApplication::translate("LessonSession", "无法保存课堂记录：%1").arg(why)); });
    m_recorder = std::make_unique<LessonRecorder>(host, *m_journal);
    m_look.reset(QThread::create([this, folder, own, now] {
        LessonShelf::removeOld(folder, now);
        const QString last = LessonShelf::last(folder, own);
        if (last.isEmpty())
            return;
        Lesson lesson;
        QString error;
        const LessonFile::ReadResult result = LessonFile::read(last, lesson, error);
        if (result == LessonFile::ReadResult::Missing) {
            QFile::remove(last); // empty: a start that was ended before its first step was kept
            return;
        }
        QString aside;
        if (result == LessonFile::ReadResult::Damaged || result == LessonFile::ReadResult::Foreign)
            aside = LessonShelf::setAside(last);
        QMetaObject::invokeMethod(
            this, [this, last, result, lesson, aside] { looked(last, result, lesson, aside); }, Qt::QueuedConnection);
    }));
    m_look->setObjectName(QStringLiteral("lesson look-back"));
    m_look->start(QThread::LowPriority);
}

LessonSession::~LessonSession()
{
    // An export under way stops at its next page; its file is left as it was before.
    m_cancelExport = true;
    if (m_export)
        m_export->wait();
    m_look->wait();
    m_recorder.reset(); // its last look at the page goes to the journal, which writes it
    m_journal.reset();
}

const QString &LessonSession::path() const
{
    return m_journal->path();
}

void LessonSession::looked(const QString &path, LessonFile::ReadResult result, const Lesson &lesson,
                           const QString &aside)
{
    const QString name = QFileInfo(aside.isEmpty() ? path : aside).fileName();
    switch (result) {
    case LessonFile::ReadResult::Ok:
        if (lesson.hasInk()) {
            m_offer = lesson;
            emit offered();
        }
        break;
    case LessonFile::ReadResult::Missing:
        break;
    case LessonFile::ReadResult::NoDriver:
        emit notice(QCoreApplication::translate("LessonSession", "缺少 Qt 的 SQLite 驱动（libqt6sql6-sqlite），课堂不会被保存"));
        break;
    case LessonFile::ReadResult::Locked:
        emit notice(QCoreApplication::translate("LessonSession", "上次的课堂文件正被另一个程序使用，未恢复：%1").arg(name));
        break;
    case LessonFile::ReadResult::Foreign:
        emit notice(QCoreApplication::translate("LessonSession", "上次的课堂文件不是本程序的课堂，已移到一旁：%1").arg(name));
        break;
    case LessonFile::ReadResult::Damaged:
        emit notice(QCoreApplication::translate("LessonSession", "上次的课堂文件已损坏，已移到一旁：%1").arg(name));
        break;
    }
}

void LessonSession::acceptOffer()
{
    if (!m_offer.hasInk())
        return;
    const Lesson lesson = std::move(m_offer);
    m_offer = Lesson();
    m_recorder->restore(lesson);
}

bool LessonSession::exportTo(const QString &pdfPath, const QString &pngFolder)
{
    if (m_exporting)
        return false;
    m_exporting = true;
    m_recorder->scan(); // words typed a moment ago go along
    // The writer reads the lesson it holds once every step before is in; the pages are
    // drawn on a thread of their own, so the journal goes on writing meanwhile.
    m_journal->whenWritten([this, pdfPath, pngFolder](QSqlDatabase *db) {
        Lesson lesson;
        QString error;
        const bool read = db && LessonFile::read(*db, lesson, error) == LessonFile::ReadResult::Ok;
        if (!db)
            error = QCoreApplication::translate("LessonSession", "课堂记录无法打开");
        QMetaObject::invokeMethod(
            this,
            [this, read, lesson, error, pdfPath, pngFolder] {
                if (!read) {
                    m_exporting = false;
                    emit exported(false, 0, error);
                    return;
                }
                if (m_export)
                    m_export->wait();
                m_export.reset(QThread::create([this, lesson, pdfPath, pngFolder] {
                    const LessonExport::Result r =
                        LessonExport::write(lesson, pdfPath, pngFolder, m_started, &m_cancelExport);
                    QMetaObject::invokeMethod(
                        this,
                        [this, r] {
                            m_exporting = false;
                            emit exported(r.ok, r.pages, r.error);
                        },
                        Qt::QueuedConnection);
                }));
                m_export->setObjectName(QStringLiteral("lesson export"));
                m_export->start(QThread::LowPriority);
            },
            Qt::QueuedConnection);
    });
    return true;
}
