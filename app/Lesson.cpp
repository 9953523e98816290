// The window's side of the lesson: starting its journal, the offer of the last lesson,
// and the board's pages.
#include "Form1.h"
#include "LessonOffer.h"

#include "lesson/LessonSession.h"
#include "scene/Scene.h"
#include "scene/UnitLink.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The desktop's own documents folder, else ~/文档 where a Chinese desktop keeps it, else
// the home folder.
QString documentsFolder()
{
    // The reported location can be empty or name a folder that does not exist, so it counts only
    // when it is really there.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    const QString wenDang = QDir::home().filePath(QStringLiteral("文档"));
    return QFileInfo(wenDang).isDir() ? wenDang : QDir::homePath();
}

} // namespace

void TForm1::startLesson()
{
    // A second call changes nothing. Without a data folder m_lesson stays null, which
    // ExportLessonClick later answers with a notice.
    if (m_lesson || ExeDir.isEmpty() || m_destroyed)
        return;
    m_lesson = std::make_unique<LessonSession>(*this, ExeDir, QDateTime::currentDateTime());
    m_lesson->setPanelHost(this);
    m_lesson->setShapeState(this);
    connect(m_lesson.get(), &LessonSession::notice, this, [this](const QString &text) { showNotice(text); });
    // The file names come from m_exportPdf and m_exportPictures, which ExportLessonClick sets
    // before it starts the export. Its exporting() check keeps a second export from replacing them
    // while the first one runs.
    connect(m_lesson.get(), &LessonSession::exported, this, [this](bool ok, int pages, const QString &error) {
        if (ok)
            showNotice(QCoreApplication::translate("Lesson", "课堂已导出：%1（%2 页），图片在 %3")
                           .arg(QFileInfo(m_exportPdf).fileName())
                           .arg(pages)
                           .arg(QFileInfo(m_exportPictures).fileName()));
        else
            m_dialogs->messageBox(QCoreApplication::translate("Lesson", "导出课堂失败：%1").arg(error), QCoreApplication::translate("Lesson", "导出课堂"));
    });
    connect(m_lesson.get(), &LessonSession::offered, this, [this] {
        // The line is made at the first offer and reused after that, so its two signals are
        // connected only once.
        if (!m_lessonOffer) {
            m_lessonOffer = new LessonOffer(this);
            connect(m_lessonOffer, &LessonOffer::accepted, this, [this] {
                // Nothing is restored while a stroke is being drawn.
                if (!m_lesson || Pressed || PenDown)
                    return;
                m_lesson->acceptOffer();
                CurrentShape = Shapes->Newest();
                showNotice(QCoreApplication::translate("Lesson", "已恢复上次课堂的批注"));
            });
            connect(m_lessonOffer, &LessonOffer::dismissed, this, [this] {
                if (m_lesson)
                    m_lesson->declineOffer();
            });
        }
        m_lessonOffer->offer();
    });
}

// Names the board by its fill and gives its place, as in "黑板 第 2/3 页"; off the board it says
// nothing.
void TForm1::sayBoardPage()
{
    if (!BoardMode)
        return;
    showNotice(QCoreApplication::translate("Lesson", "%1 第 %2/%3 页")
                   .arg(m_scene->page().fill == clBlack ? QCoreApplication::translate("Lesson", "黑板") : QCoreApplication::translate("Lesson", "白板"))
                   .arg(m_scene->boardPageNumber())
                   .arg(m_scene->boardPageCount()));
}

void TForm1::NewBoardPageClick()
{
    if (Pressed || PenDown)
        return;
    if (!BoardMode) {
        showNotice(QCoreApplication::translate("Lesson", "新页只用于白板和黑板"));
        return;
    }
    // The order matters: CurrentShape is taken from Shapes after the scene has moved to the new
    // page, and the notice comes last so that it reads the new number and count.
    m_scene->newBoardPage();
    CurrentShape = Shapes->Newest();
    sayBoardPage();
}

void TForm1::PrevBoardPageClick()
{
    // Unlike the new-page command, turning pages off the board is ignored without a notice.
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

// Asks for a file name and starts the export. How it ended is told later by the exported handler
// set up in startLesson.
void TForm1::ExportLessonClick()
{
    if (Pressed || PenDown)
        return;
    if (!m_lesson) {
        showNotice(QCoreApplication::translate("Lesson", "没有数据文件夹，课堂没有保存，无法导出"));
        return;
    }
    if (m_lesson->exporting()) {
        showNotice(QCoreApplication::translate("Lesson", "正在导出课堂，请稍候"));
        return;
    }
    // The suggested name uses the time the lesson started, not the time of the export, so
    // exporting again suggests the same file. A start at 08:10 is written 0810, without the colon.
    QString fileName = QDir(documentsFolder())
                           .filePath(m_lesson->started().toString(QStringLiteral("yyyy-MM-dd HHmm")) +
                                     QCoreApplication::translate("Lesson", " 课堂.pdf"));
    if (!m_dialogs->saveFile(QCoreApplication::translate("Lesson", "PDF 文件|*.pdf"), QStringLiteral("pdf"), fileName))
        return;
    // Done before the folder name is derived, so that only this ending is cut off below. The test
    // ignores case, so a name ending in ".PDF" gets no second ending.
    if (!fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    // The pictures go into a folder of the same name beside the PDF.
    const QFileInfo pdf(fileName);
    // completeBaseName drops only the last ending: "第1.2课.pdf" gives the folder "第1.2课", where
    // baseName would give "第1".
    const QString pictures = pdf.dir().filePath(pdf.completeBaseName());
    // Both are set before exportTo, because the exported handler reads them.
    m_exportPdf = fileName;
    m_exportPictures = pictures;
    m_lesson->exportTo(fileName, pictures);
    showNotice(QCoreApplication::translate("Lesson", "正在导出课堂…"));
}
