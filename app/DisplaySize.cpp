// "显示大小": one display size for the window's own text and controls (the menu, the
// toolbar, the notice line, the help page) and the classroom's text, remembered in the
// settings file.
#include "DisplaySize.h"

#include "Form1.h"
#include "HelpPage.h"
#include "NoticeLine.h"
#include "Toolbar.h"

#include "platform/SettingsFile.h"

#include <QAction>
#include <QCoreApplication>
#include <cmath>

namespace {

// The menu row of a display size.
const char *rowFor(qreal scale)
{
    if (std::abs(scale - 1.5) < 0.01)
        return "DisplaySize15";
    if (std::abs(scale - 2.0) < 0.01)
        return "DisplaySize20";
    if (std::abs(scale - 1.0) < 0.01)
        return "DisplaySize10";
    return nullptr;
}

} // namespace

void TForm1::DisplaySize10Click() { setUiScale(1.0); }
void TForm1::DisplaySize15Click() { setUiScale(1.5); }
void TForm1::DisplaySize20Click() { setUiScale(2.0); }

void TForm1::setUiScale(qreal scale)
{
    applyUiScale(scale);
    const QString path = settingsPath();
    if (path.isEmpty())
        return;
    QString error;
    if (!SettingsFile::setValue(path, QLatin1String(DisplaySize::kSettingKey), scale, error))
        showNotice(QCoreApplication::translate("DisplaySize", "显示大小没能记下，下次启动时不会保持：%1").arg(error));
}

void TForm1::applyUiScale(qreal scale)
{
    UiScale = scale;
    scaleMenu(scale);
    if (m_toolbar)
        m_toolbar->setScale(scale);
    if (m_notice)
        m_notice->setScale(scale);
    if (auto *help = findChild<HelpPage *>(QString(), Qt::FindDirectChildrenOnly))
        help->setScale(scale);
    const char *row = rowFor(scale);
    if (QAction *a = row ? menuAction(row) : nullptr)
        a->setChecked(true);
}

void TForm1::loadUiScale()
{
    const QString path = settingsPath();
    if (path.isEmpty())
        return;
    bool ok = false;
    const qreal saved = SettingsFile::value(path, QLatin1String(DisplaySize::kSettingKey)).toDouble(&ok);
    // Only the sizes offered: a value edited by hand to something else could make the
    // menu too large to use or too small to read.
    if (ok && rowFor(saved))
        applyUiScale(saved);
}
