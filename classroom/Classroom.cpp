// The classroom commands: choosing the presentation font, stamping "重点", and
// playing the lesson list or a chosen text file page by page.
#include "Classroom.h"

#include "ListFile.h"
#include "Player.h"
#include "scene/Host.h"
#include "scene/Scene.h"

#include <QFileInfo>

namespace Classroom {

namespace {

const QString kErrorCaption = QStringLiteral("错误");

bool PagePrompt(Host &form)
{
    return form.dialogs().pagePrompt(QStringLiteral("下一屏"));
}

} // namespace

QString LessonFilePath(const Host &form)
{
    return form.ExeDir + QStringLiteral("classdata/import.txt");
}

void ChooseFont(Host &form)
{
    FontChoice chosen = form.FontDialog1;
    if (form.dialogs().chooseFont(chosen))
        form.FontDialog1 = chosen;
}

void Stamp(Host &form)
{
    Canvas &canvas = form.canvas();
    canvas.Font.Charset = GB2312_CHARSET;
    canvas.Font.Name = form.FontDialog1.Name;
    canvas.Font.Color = form.FontDialog1.Color;
    canvas.Font.Size = form.FontDialog1.Size;
    canvas.TextOut(form.LastX, form.LastY, QStringLiteral("重点"));
}

void PlayKeyPoints(Host &form)
{
    Canvas &canvas = form.canvas();
    const int step = Player::BeginPage(canvas, form.FontDialog1);
    const QString path = LessonFilePath(form);
    ListFile::Lines lines;
    if (QFileInfo::exists(path)) {
        QString message;
        if (ListFile::load(path, lines, message) != ListFile::LoadResult::Ok) {
            form.dialogs().messageBox(message, kErrorCaption);
            return;
        }
    } else {
        form.dialogs().showMessage(QStringLiteral("展播数据还未建立！"));
    }
    Player::PlayLines(canvas, lines, step, form.FontDialog1.Color, [&form] { return PagePrompt(form); });
}

void PlayFile(Host &form)
{
    QString path;
    if (!form.dialogs().openFile(QStringLiteral("文本文件|*.txt"), QStringLiteral("txt"), path)) {
        form.dialogs().showMessage(QStringLiteral("没有选定展播文件！"));
        return;
    }
    // Loaded before anything is drawn, so a file that cannot be read leaves the screen alone.
    ListFile::Lines lines;
    QString message;
    if (ListFile::load(path, lines, message) != ListFile::LoadResult::Ok) {
        form.dialogs().messageBox(message, kErrorCaption);
        return;
    }
    Canvas &canvas = form.canvas();
    const int step = Player::BeginPage(canvas, form.FontDialog1);
    Player::PlayLines(canvas, lines, step, clRed, [&form] { return PagePrompt(form); });
}

} // namespace Classroom
