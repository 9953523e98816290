// This run's lesson: its journal and recorder, and the look back at the last lesson
// (kept ones past their time removed, the last one read, a bad one set aside), all off
// the window thread; the window is told when there is a lesson to offer back.
#pragma once

#include "LessonFile.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class Host;
class CaptureHost;
struct ShapeToolState;
class Journal;
class LessonRecorder;
class QThread;

class LessonSession : public QObject {
    Q_OBJECT
public:
    // Starts keeping the host's lesson in dataDir/lessons under a name from `now`.
    LessonSession(Host &host, const QString &dataDir, const QDateTime &now, QObject *parent = nullptr);
    // Where a brought-back lesson's picture panels live (the window's capture host).
    void setPanelHost(CaptureHost *panels);
    // The shape tools' state a brought-back text arms again when drawn (the window's).
    void setShapeState(ShapeToolState *shapes);
    ~LessonSession() override;

    const QString &path() const;
    Journal &journal() { return *m_journal; }
    // The last lesson's pages join this one (after offered()).
    void acceptOffer();
    // The offer was turned down: the last lesson read for it is let go (it stays on disk).
    void declineOffer() { m_offer = Lesson(); }
    bool hasOffer() const { return m_offer.hasInk(); }
    // The last lesson as read for the offer.
    const Lesson &offeredLesson() const { return m_offer; }
    // When this lesson was started (its name and its export's date).
    const QDateTime &started() const { return m_started; }

    // Writes the lesson as it is now to pdfPath, and a picture per page into pngFolder,
    // off the window thread; exported() tells how it went. False while one is running.
    bool exportTo(const QString &pdfPath, const QString &pngFolder);
    bool exporting() const { return m_exporting; }

signals:
    // The last lesson has ink and can be brought back.
    void offered();
    // Something the teacher should know (a lesson set aside, the disk refusing writes).
    void notice(const QString &text);
    void exported(bool ok, int pages, const QString &error);

private:
    void looked(const QString &path, LessonFile::ReadResult result, const Lesson &lesson, const QString &aside);

    Host &m_host;
    std::unique_ptr<Journal> m_journal;
    std::unique_ptr<LessonRecorder> m_recorder;
    std::unique_ptr<QThread> m_look;
    Lesson m_offer;
    QDateTime m_started;
    std::unique_ptr<QThread> m_export;
    std::atomic<bool> m_cancelExport{false};
    bool m_exporting = false;
};
