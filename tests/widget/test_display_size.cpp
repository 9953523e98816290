// "显示大小" on a real overlay: what it makes larger, measured from the widgets at the
// usual size and at another, and that the choice is kept for the next start.
#include "FormFixture.h"

#include "app/HelpPage.h"
#include "app/NoticeLine.h"
#include "app/Toolbar.h"
#include "platform/SettingsFile.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextBrowser>

namespace {

// What the display size reaches, as the teacher sees it.
struct Sizes {
    qreal menuPoints;      // the menu's font
    qreal submenuPoints;   // a submenu's font
    int iconRow, textRow;  // a row with an icon (top level), one without (in a submenu)
    QSize button;          // a toolbar button
    qreal noticePoints;    // the notice line's font
    int noticeHeight;      // the notice line with a sentence on it
    int stampPoints;       // the font "标注重点" stamps in
    qreal helpPoints;      // the help page's text, on a page opened at this size
};

class DisplaySizeTest : public FormTest {
protected:
    Sizes measure()
    {
        Sizes s;
        QMenu *menu = form->PopupMenu1;
        QMenu *classroom = form->menuAction("N3")->menu();
        s.menuPoints = menu->font().pointSizeF();
        s.submenuPoints = classroom->font().pointSizeF();
        s.iconRow = menu->actionGeometry(form->menuAction("N4")).height();
        s.textRow = classroom->actionGeometry(form->menuAction("N33")).height();
        s.button = form->toolbar()->button("Pen")->size();
        form->showNotice(QStringLiteral("白板 第 1/1 页"));
        s.noticePoints = form->noticeLine()->font().pointSizeF();
        s.noticeHeight = form->noticeLine()->height();
        form->menuAction("N27")->trigger();
        s.stampPoints = form->canvas().Font.Size;
        delete form->findChild<HelpPage *>();
        form->menuAction("N25")->trigger();
        s.helpPoints = helpPoints();
        return s;
    }

    qreal helpPoints() const
    {
        const auto *page = form->findChild<HelpPage *>();
        return page ? page->findChild<QTextBrowser *>()->font().pointSizeF() : 0;
    }
};

} // namespace

TEST_F(DisplaySizeTest, TwiceTheSizeDoublesMenuToolbarNoticeAndStamp)
{
    ASSERT_TRUE(form->menuAction("DisplaySize10")->isChecked());
    const Sizes usual = measure();
    form->menuAction("DisplaySize20")->trigger();
    EXPECT_TRUE(form->menuAction("DisplaySize20")->isChecked());
    EXPECT_FALSE(form->menuAction("DisplaySize10")->isChecked());
    const Sizes large = measure();

    EXPECT_DOUBLE_EQ(large.menuPoints, 2 * usual.menuPoints);
    EXPECT_DOUBLE_EQ(large.submenuPoints, 2 * usual.submenuPoints);
    EXPECT_EQ(large.iconRow, 2 * usual.iconRow);
    // A text row's height follows the font's line height, which may round a pixel off.
    EXPECT_NEAR(large.textRow, 2 * usual.textRow, 2);
    EXPECT_EQ(large.button, 2 * usual.button);
    EXPECT_DOUBLE_EQ(large.noticePoints, 2 * usual.noticePoints);
    EXPECT_NEAR(large.noticeHeight, 2 * usual.noticeHeight, 2);
    EXPECT_EQ(large.stampPoints, 2 * usual.stampPoints);
    EXPECT_GT(usual.helpPoints, 0);
    EXPECT_DOUBLE_EQ(large.helpPoints, 2 * usual.helpPoints);
    // The toolbar still docks inside the overlay with every button on it.
    const QRect bar = form->toolbar()->geometry();
    EXPECT_TRUE(form->rect().contains(bar));
    for (QAbstractButton *b : form->toolbar()->findChildren<QAbstractButton *>())
        EXPECT_TRUE(form->toolbar()->rect().contains(b->geometry())) << b->objectName().toStdString();

    // And back; a help page on show follows at once.
    form->menuAction("DisplaySize10")->trigger();
    EXPECT_DOUBLE_EQ(helpPoints(), usual.helpPoints);
    const Sizes again = measure();
    EXPECT_EQ(again.iconRow, usual.iconRow);
    EXPECT_EQ(again.button, usual.button);
    EXPECT_DOUBLE_EQ(again.noticePoints, usual.noticePoints);
}

// The choice is the settings file's [ui] scale, and the next window starts with it.
TEST_F(DisplaySizeTest, TheChoiceIsKeptForTheNextStart)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString dir = data.path() + QLatin1Char('/');
    makeForm(dir);
    const QSize usual = form->toolbar()->button("Pen")->size();
    form->menuAction("DisplaySize15")->trigger();
    EXPECT_EQ(SettingsFile::value(SettingsFile::pathFor(dir), QStringLiteral("ui/scale")).toDouble(), 1.5);

    makeForm(dir);
    EXPECT_TRUE(form->menuAction("DisplaySize15")->isChecked());
    EXPECT_EQ(form->toolbar()->button("Pen")->size(), usual * 1.5);
    EXPECT_DOUBLE_EQ(form->UiScale, 1.5);

    // A size that is not offered is passed over: the window starts at the usual size.
    QString error;
    ASSERT_TRUE(SettingsFile::setValue(SettingsFile::pathFor(dir), QStringLiteral("ui/scale"), 40, error));
    makeForm(dir);
    EXPECT_TRUE(form->menuAction("DisplaySize10")->isChecked());
    EXPECT_EQ(form->toolbar()->button("Pen")->size(), usual);
}
