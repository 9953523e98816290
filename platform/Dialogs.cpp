// Qt implementations of the dialog seam.
#include "Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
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
    // Qt's font dialog has no colour; the colour is asked for right after it.
    bool ok = false;
    QFont start(font.Name);
    start.setPointSize(font.Size);
    start.setBold(font.Style & fsBold);
    start.setItalic(font.Style & fsItalic);
    const QFont f = QFontDialog::getFont(&ok, start, m_parent);
    if (!ok)
        return false;
    TColor color = font.Color;
    const QColor c = QColorDialog::getColor(toQColor(color), m_parent, QObject::tr("字体颜色"));
    font.Name = f.family();
    font.Size = f.pointSize() > 0 ? f.pointSize() : font.Size;
    font.Style = (f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) | (f.underline() ? fsUnderline : 0) |
                 (f.strikeOut() ? fsStrikeOut : 0);
    if (c.isValid())
        font.Color = fromQColor(c);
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

bool QtDialogs::openFile(const QString &filter, const QString &defaultExt, QString &fileName)
{
    const QString f = QFileDialog::getOpenFileName(m_parent, QString(), fileName, toQtFilter(filter));
    if (f.isEmpty())
        return false;
    fileName = withDefaultExt(f, defaultExt);
    return true;
}

bool QtDialogs::saveFile(const QString &filter, const QString &defaultExt, QString &fileName)
{
    // The extensions the filters offer, in the order of the filters' names.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList names, exts;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        names << toQtFilter(parts[i] + QLatin1Char('|') + parts[i + 1]);
        exts << QString(parts[i + 1]).remove(QStringLiteral("*.")).section(QLatin1Char(';'), 0, 0);
    }
    QFileDialog dlg(m_parent, QString(), fileName, toQtFilter(filter));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(defaultExt);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // The dialog adds the chosen filter's extension to a bare name (and asks about
    // overwriting under that full name).
    QString chosenExt = defaultExt;
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&](const QString &name) {
        const int i = int(names.indexOf(name));
        if (i >= 0) {
            chosenExt = exts[i];
            dlg.setDefaultSuffix(chosenExt);
        }
    });
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    QString f = dlg.selectedFiles().first();
    const QString suffix = QFileInfo(f).suffix().toLower();
    if (exts.size() > 1 && !suffix.isEmpty() && !exts.contains(suffix))
        f += QLatin1Char('.') + chosenExt;
    fileName = withDefaultExt(f, chosenExt);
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
