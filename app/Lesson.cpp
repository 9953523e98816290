// The window's side of the lesson: starting its journal, the offer of the last lesson,
// and the board's pages.
#include "Form1.h"
#include "LessonOffer.h"

#include "lesson/LessonSession.h"
#include "scene/Scene.h"
#include "scene/UnitLink.h"

#include <QDateTime>

void TForm1::startLesson()
{
    if (m_lesson || ExeDir.isEmpty() || m_destroyed)
        return;
    m_lesson = std::make_unique<LessonSession>(*this, ExeDir, QDateTime::currentDateTime());
    connect(m_lesson.get(), &LessonSession::notice, this, [this](const QString &text) { showNotice(text); });
    connect(m_lesson.get(), &LessonSession::offered, this, [this] {
        if (!m_lessonOffer) {
            m_lessonOffer = new LessonOffer(this);
            connect(m_lessonOffer, &LessonOffer::accepted, this, [this] {
                if (!m_lesson || Pressed || PenDown)
                    return;
                m_lesson->acceptOffer();
                CurrentShape = Shapes->Newest();
                showNotice(QStringLiteral("已恢复上次课堂的批注"));
            });
        }
        m_lessonOffer->offer();
    });
}

void TForm1::sayBoardPage()
{
    if (!BoardMode)
        return;
    showNotice(QStringLiteral("%1 第 %2/%3 页")
                   .arg(m_scene->page().fill == clBlack ? QStringLiteral("黑板") : QStringLiteral("白板"))
                   .arg(m_scene->boardPageNumber())
                   .arg(m_scene->boardPageCount()));
}

void TForm1::NewBoardPageClick()
{
    if (Pressed || PenDown)
        return;
    if (!BoardMode) {
        showNotice(QStringLiteral("新页只用于白板和黑板"));
        return;
    }
    m_scene->newBoardPage();
    CurrentShape = Shapes->Newest();
    sayBoardPage();
}

void TForm1::PrevBoardPageClick()
{
    if (Pressed || PenDown || !BoardMode)
        return;
    m_scene->turnBoardPage(-1);
    CurrentShape = Shapes->Newest();
    sayBoardPage();
}

void TForm1::NextBoardPageClick()
{
    if (Pressed || PenDown || !BoardMode)
        return;
    m_scene->turnBoardPage(+1);
    CurrentShape = Shapes->Newest();
    sayBoardPage();
}
