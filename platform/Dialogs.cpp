// Qt implementations of the dialog seam.
#include "Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

QString toQtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                   QLatin1Char(')');
    return out.join(QStringLiteral(";;"));
}

bool QtDialogs::chooseColor(TColor &color)
{
    const QColor c = QColorDialog::getColor(toQColor(color), m_parent);
    if (!c.isValid())
        return false;
    color = fromQColor(c);
    return true;
}

bool QtDialogs::chooseFont(FontChoice &font)
{
    QFont start(font.Name);
    start.setPointSize(font.Size);
    start.setBold(font.Style & fsBold);
    start.setItalic(font.Style & fsItalic);
    start.setUnderline(font.Style & fsUnderline);
    start.setStrikeOut(font.Style & fsStrikeOut);
    // The dialog lists installed families only, and the presentation font's name ("黑体")
    // may be just a substitution for one: it opens on the face the name stands for.
    QFont shown = start;
    shown.setFamily(QFontInfo(start).family());
    QFontDialog dialog(shown, m_parent);
    // Qt's own dialog, so it opens on exactly that face and reports exactly what was picked.
    dialog.setOption(QFontDialog::DontUseNativeDialog, true);
    const QFont opened = dialog.currentFont();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QFont f = dialog.selectedFont();
    // Qt's font dialog has no colour; it is asked for right after, and cancelling it
    // cancels the whole change.
    const QColor c = QColorDialog::getColor(toQColor(font.Color), m_parent, QObject::tr("字体颜色"));
    if (!c.isValid())
        return false;
    font.Color = fromQColor(c);
    const bool sameFace = f.family() == opened.family();
    const bool sameStyle = f.bold() == opened.bold() && f.italic() == opened.italic() &&
                           f.underline() == opened.underline() && f.strikeOut() == opened.strikeOut();
    // What the teacher left alone keeps its old value, the face's name above all: the
    // substitution's name stays, not the face found for it.
    if (!sameFace)
        font.Name = f.family();
    if (f.pointSize() > 0 && f.pointSize() != opened.pointSize())
        font.Size = f.pointSize();
    if (!sameStyle)
        font.Style = (f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) | (f.underline() ? fsUnderline : 0) |
                     (f.strikeOut() ? fsStrikeOut : 0);
    return true;
}

namespace {
QString withDefaultExt(QString name, const QString &ext)
{
    if (!name.isEmpty() && !ext.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + ext;
    return name;
}
} // namespace

QString openedFileName(const QString &chosen, const QString &defaultExt)
{
    if (QFileInfo::exists(chosen) || QFileInfo(chosen).isSymLink())
        return chosen;
    return withDefaultExt(chosen, defaultExt);
}

bool QtDialogs::openFile(const QString &filter, const QString &defaultExt, QString &fileName)
{
    const QString f = QFileDialog::getOpenFileName(m_parent, QString(), fileName, toQtFilter(filter));
    if (f.isEmpty())
        return false;
    fileName = openedFileName(f, defaultExt);
    return true;
}

bool QtDialogs::saveFile(const QString &filter, const QString &defaultExt, QString &fileName)
{
    QFileDialog dlg(m_parent, QString(), fileName, toQtFilter(filter));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(defaultExt);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    fileName = withDefaultExt(dlg.selectedFiles().first(), defaultExt);
    return true;
}

void QtDialogs::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, m_parent);
    box.exec();
}

void QtDialogs::messageBox(const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtDialogs::pagePrompt(const QString &text)
{
    // A plain message box treats Esc as its only button; here Esc and the close
    // button mean "stop", so the OK button alone goes on.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::NoButton,
                    m_parent);
    QPushButton *ok = box.addButton(QMessageBox::Ok);
    QPushButton *stop = box.addButton(QMessageBox::Cancel);
    stop->hide();
    box.setEscapeButton(stop);
    box.exec();
    return box.clickedButton() == ok;
}
