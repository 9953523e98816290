// The commands that act on the whole overlay: clear, the boards, save and About.
#include "ScreenCommands.h"

#include "Form1.h"
#include "scene/Scene.h"
#include "platform/Canvas.h"
#include "platform/Clipboard.h"
#include "platform/SaveFile.h"
#include "platform/SystemError.h"
#include "resources/Icons.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace ScreenCommands {

QString aboutTitle() { return QStringLiteral("Quorvel1.0"); }
QString aboutCredit() { return QCoreApplication::translate("ScreenCommands", "Quorvel 课堂屏幕批注项目"); }
QString aboutContact() { return QCoreApplication::translate("ScreenCommands", "问题请通过项目的问题跟踪系统反馈 · 2026年12月发布"); }

void DrawAbout(Canvas &c, int W, int H, const QImage &picture)
{
    // Every halving truncates on its own, so the layout matches pixel for pixel
    // whatever the parity of the window and the text widths.
    c.Font.Charset = GB2312_CHARSET;
    c.Font.Name = QStringLiteral("黑体");
    c.Font.Size = 20;
    c.Font.Color = clRed;
    const QString title = aboutTitle();
    const int tw1 = c.TextWidth(title);
    c.Draw(W / 2 - tw1 / 2 + 60, H / 2, picture);
    const int th1 = c.TextHeight(title);
    c.TextOut(W / 2 - tw1 / 2, H / 2 + 85, title);

    c.Font.Size = 10;
    c.Font.Name = QStringLiteral("宋体");
    c.Font.Color = clBlue;
    c.Font.Style &= ~fsUnderline;
    const QString credit = aboutCredit();
    const int tw2 = c.TextWidth(credit);
    const int th2 = c.TextHeight(credit);
    c.TextOut(W / 2 - tw2 / 2, H / 2 + th1 + 90, credit);

    c.Font.Size = 8;
    c.Font.Color = clBlue;
    c.Font.Style &= ~fsUnderline;
    const QString contact = aboutContact();
    const int tw3 = c.TextWidth(contact);
    c.TextOut(W / 2 - tw3 / 2, H / 2 + th1 + th2 + 94, contact);
}

} // namespace ScreenCommands

namespace {

void showBoard(TForm1 &form, TColor surface, TColor ink)
{
    form.Tool = ToolPen;
    form.scene().openBoard(surface);
    RasterCanvas &c = form.canvas();
    c.Brush.SetColor(surface);
    c.Pen.Color = ink;
}

} // namespace

void TForm1::N4Click()
{
    ShapeToolChosen = false;
    Tool = ToolPen;
    canvas().Pen.Color = ColorDialog1Color;
    // Every item of the page goes, as one step (text boxes hide with their shapes and
    // come back with their text on undo). A board ends and the desktop page returns.
    m_scene->clearPage();
    if (BoardMode) {
        m_scene->showDesktop();
    } else {
        m_scene->invalidate();
        m_scene->Repaint();
    }
}

void TForm1::N15Click()
{
    showBoard(*this, clWhite, clBlack);
    // A board of several pages says which one shows.
    if (m_scene->boardPageCount() > 1)
        sayBoardPage();
}

void TForm1::N20Click()
{
    showBoard(*this, clBlack, clWhite);
    if (m_scene->boardPageCount() > 1)
        sayBoardPage();
}

void TForm1::N12Click()
{
    // What the teacher sees, text boxes and picture panels included, in device pixels.
    const QImage bitmap = composedScreen();
    QString fileName;
    if (!m_dialogs->saveFile(QStringLiteral("Bitmap images|*.bmp|PNG images|*.png"), QStringLiteral("bmp"), fileName))
        return;
    int errnum = 0;
    if (!saveImageAtomically(bitmap, fileName, imageFormatFor(fileName), &errnum)) {
        // The system's reason, in the teacher's language, under the message itself.
        const QString reason = errnum != 0 ? QStringLiteral("\n") + systemErrorText(errnum) : QString();
        m_dialogs->messageBox(QStringLiteral("Error saving ") + fileName + reason, QStringLiteral("Error"));
    }
}

void TForm1::CopyScreenClick()
{
    // The same picture the save command writes.
    if (copyImageToClipboard(composedScreen()))
        showNotice(QCoreApplication::translate("ScreenCommands", "屏幕已复制到剪贴板"));
    else
        showNotice(QCoreApplication::translate("ScreenCommands", "无法使用剪贴板，屏幕未复制"));
}

void TForm1::N26Click()
{
    ScreenCommands::DrawAbout(canvas(), width(), height(), Icons::aboutPicture(canvasImage().devicePixelRatio()));
}
