// The classroom commands: choosing the presentation font, stamping "重点", and
// playing the lesson list or a chosen text file page by page.
#include "Classroom.h"

#include "ListFile.h"
#include "ListReader.h"
#include "Player.h"
#include "ClassroomHost.h"
#include "scene/Scene.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Classroom {

namespace {

const QString kErrorCaption = QCoreApplication::translate("Classroom", "错误");

bool PagePrompt(ClassroomHost &form)
{
    return form.dialogs().pagePrompt(QCoreApplication::translate("Classroom", "下一屏"));
}

} // namespace

QString LessonFilePath(const ClassroomHost &form)
{
    return form.dataDir() + QStringLiteral("classdata/import.txt");
}

void ChooseFont(ClassroomHost &form)
{
    FontChoice chosen = form.FontDialog1;
    if (form.dialogs().chooseFont(chosen))
        form.FontDialog1 = chosen;
}

void Stamp(ClassroomHost &form)
{
    Canvas &canvas = form.canvas();
    canvas.Font.Charset = GB2312_CHARSET;
    const FontChoice font = form.shownFont();
    canvas.Font.Name = font.Name;
    canvas.Font.Color = font.Color;
    canvas.Font.Size = font.Size;
    const QPoint at = form.lastPointer();
    canvas.TextOut(at.x(), at.y(), QCoreApplication::translate("Classroom", "重点"));
}

void PlayKeyPoints(ClassroomHost &form)
{
    if (form.listReader().pending(QStringLiteral("N30")))
        return; // the same command while its file is still being read
    Canvas &canvas = form.canvas();
    const int step = Player::BeginPage(canvas, form.shownFont());
    const QString path = LessonFilePath(form);
    const auto play = [&form, step](const ListFile::Lines &lines) {
        Player::PlayLines(form.canvas(), lines, step, form.FontDialog1.Color, [&form] { return PagePrompt(form); });
    };
    if (!QFileInfo::exists(path)) {
        form.dialogs().showMessage(QCoreApplication::translate("Classroom", "展播数据还未建立！"));
        play(ListFile::Lines());
        return;
    }
    form.listReader().read(QStringLiteral("N30"), path, [&form, play](ListReader::Result r) {
        if (r.result != ListFile::LoadResult::Ok) {
            form.dialogs().messageBox(r.message, kErrorCaption);
            return;
        }
        play(r.lines);
    });
}

void PlayFile(ClassroomHost &form)
{
    if (form.listReader().pending(QStringLiteral("N31")))
        return; // the same command while its file is still being read
    QString path;
    if (!form.dialogs().openFile(QCoreApplication::translate("Classroom", "文本文件|*.txt"), QStringLiteral("txt"), path)) {
        form.dialogs().showMessage(QCoreApplication::translate("Classroom", "没有选定展播文件！"));
        return;
    }
    // Loaded before anything is drawn, so a file that cannot be read leaves the screen alone.
    form.listReader().read(QStringLiteral("N31"), path, [&form](ListReader::Result r) {
        if (r.result != ListFile::LoadResult::Ok) {
            form.dialogs().messageBox(r.message, kErrorCaption);
            return;
        }
        Canvas &canvas = form.canvas();
        const int step = Player::BeginPage(canvas, form.shownFont());
        Player::PlayLines(canvas, r.lines, step, clRed, [&form] { return PagePrompt(form); });
    });
}

} // namespace Classroom
