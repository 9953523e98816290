// Qt implementations of the dialog seam.
#include "Dialogs.h"
#include "WindowHints.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QAbstractListModel>
#include <QListView>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

namespace {
// When a dialog closes, some window managers give the keyboard to the window that was
// active before the overlay, and a bare X server leaves it on the root window; the
// overlay asks for it back whatever the dialog's outcome.
class GiveFocusBack {
public:
    explicit GiveFocusBack(QWidget *window) : m_window(window) {}
    ~GiveFocusBack() { WindowHints::activate(m_window); }
    GiveFocusBack(const GiveFocusBack &) = delete;
    GiveFocusBack &operator=(const GiveFocusBack &) = delete;

private:
    QPointer<QWidget> m_window;
};

// The names with their absence ticks, as a model the list view asks only for the rows
// it shows: a class list of any length opens at once, where a widget item per name
// would cost time and memory for every one of them.
class AbsentModel : public QAbstractListModel {
public:
    AbsentModel(const QStringList &names, const std::vector<bool> &absent, QObject *parent)
        : QAbstractListModel(parent), m_names(names), m_marks(std::size_t(names.size()), false)
    {
        for (std::size_t i = 0; i < m_marks.size() && i < absent.size(); ++i)
            m_marks[i] = absent[i];
    }
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(m_names.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_names.size())
            return {};
        if (role == Qt::DisplayRole)
            return m_names[index.row()];
        if (role == Qt::CheckStateRole)
            return m_marks[std::size_t(index.row())] ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || role != Qt::CheckStateRole || index.row() >= m_names.size())
            return false;
        m_marks[std::size_t(index.row())] = value.toInt() == Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &) const override { return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable; }
    const std::vector<bool> &marks() const { return m_marks; }

private:
    const QStringList &m_names;
    std::vector<bool> m_marks;
};
} // namespace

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
    const GiveFocusBack focus(m_parent);
    const QColor c = QColorDialog::getColor(toQColor(color), m_parent);
    if (!c.isValid())
        return false;
    color = fromQColor(c);
    return true;
}

bool QtDialogs::chooseFont(FontChoice &font)
{
    const GiveFocusBack focus(m_parent);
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
    const GiveFocusBack focus(m_parent);
    const QString f = QFileDialog::getOpenFileName(m_parent, QString(), fileName, toQtFilter(filter));
    if (f.isEmpty())
        return false;
    fileName = openedFileName(f, defaultExt);
    return true;
}

bool QtDialogs::saveFile(const QString &filter, const QString &defaultExt, QString &fileName)
{
    const GiveFocusBack focus(m_parent);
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
    const GiveFocusBack focus(m_parent);
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, m_parent);
    box.exec();
}

void QtDialogs::messageBox(const QString &text, const QString &caption)
{
    const GiveFocusBack focus(m_parent);
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtDialogs::pagePrompt(const QString &text)
{
    const GiveFocusBack focus(m_parent);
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

bool QtDialogs::chooseAbsent(const QStringList &names, std::vector<bool> &absent)
{
    QDialog dlg(m_parent);
    dlg.setWindowTitle(QCoreApplication::translate("Dialogs", "缺席设置"));
    auto *layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QLabel(QCoreApplication::translate("Dialogs", "勾选今天缺席的学生（到午夜为止）："), &dlg));
    auto *model = new AbsentModel(names, absent, &dlg);
    auto *list = new QListView(&dlg);
    // Every row one line high: the view never measures the rows it does not show.
    list->setUniformItemSizes(true);
    list->setModel(model);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QPushButton *allPresent = buttons->addButton(QCoreApplication::translate("Dialogs", "全部出席"), QDialogButtonBox::ResetRole);
    bool cleared = false;
    QObject::connect(allPresent, &QPushButton::clicked, &dlg, [&] {
        cleared = true;
        dlg.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);
    dlg.resize(360, 480);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (cleared)
        absent.assign(std::size_t(names.size()), false);
    else
        absent = model->marks();
    return true;
}
