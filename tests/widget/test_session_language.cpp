// The whole program in the session's language, as the application object sets it up from
// LANG: ctest runs SessionEnglish.* with LANG=en_US.UTF-8 and SessionChinese.* with
// LANG=zh_CN.UTF-8 (each in a process of its own, tests/CMakeLists.txt); the other widget
// tests run in the C locale, which keeps the Chinese.
#include "FormFixture.h"
#include "ModalAnswers.h"
#include "app/HelpPage.h"
#include "app/MenuTable.h"
#include "app/Toolbar.h"
#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QTextBrowser>

namespace {

// Checks that menus, toolbar tips, notices, windows and dialogs appear in the language of the
// session. Two fixtures skip their tests unless the system locale matches, so one binary serves
// both languages in separate runs. Menu checks flatten the menu and pair it by index with the menu
// table; dialog checks open the real dialog, note its title and buttons, and reject it. English
// texts are searched with this pattern, which covers CJK punctuation, ideographs and full-width
// forms, while Chinese ones are compared with their source strings.
const QRegularExpression kChinese(QStringLiteral("[\\x{3000}-\\x{303f}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));

// Every action of the menu and its submenus, in order.
void walk(QMenu *menu, QList<QAction *> &out)
{
    // A submenu's own action comes before its children, and separators are kept; the tests rely on
    // this order to match position i with row i of the menu table.
    for (QAction *a : menu->actions()) {
        out << a;
        if (a->menu())
            walk(a->menu(), out);
    }
}

struct DialogSeen {
    QString title;
    QStringList buttons;
};

// The real dialog's title and button texts (mnemonics dropped); `open` runs it.
DialogSeen seeDialog(const std::function<void()> &open)
{
    DialogSeen seen;
    // open() blocks in the dialog's own event loop, so the texts are read from this callback while
    // the dialog is up. Rejecting it comes last and is what lets open() return.
    ModalAnswers answers({[&](QDialog *d) {
        seen.title = d->windowTitle();
        // The search goes through nested widgets, so hidden buttons and those without text are
        // filtered out.
        for (auto *b : d->findChildren<QAbstractButton *>())
            if (b->isVisible() && !b->text().isEmpty())
                seen.buttons << b->text().remove(QLatin1Char('&'));
        d->reject();
    }});
    open();
    EXPECT_TRUE(answers.finished());
    return seen;
}

bool sessionIs(QLocale::Language language) { return QLocale::system().language() == language; }

class SessionEnglish : public FormTest {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp before the base class builds a form, and the test body is
        // then not run.
        if (!sessionIs(QLocale::English))
            GTEST_SKIP() << "needs LANG=en_US.UTF-8, as ctest gives it";
        FormTest::SetUp();
    }
};

class SessionChinese : public FormTest {
protected:
    void SetUp() override
    {
        // Only the language is compared, not the territory, so other Chinese locales pass this
        // check as well.
        if (!sessionIs(QLocale::Chinese))
            GTEST_SKIP() << "needs LANG=zh_CN.UTF-8, as ctest gives it";
        FormTest::SetUp();
    }
};

} // namespace

TEST_F(SessionEnglish, EveryMenuCaptionIsItsEnglish)
{
    QList<QAction *> actions;
    walk(form->PopupMenu1, actions);
    // Fatal on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(std::size_t(actions.size()), kMenuTableSize);
    for (std::size_t i = 0; i < kMenuTableSize; ++i) {
        const MenuEntry &e = kMenuTable[i];
        SCOPED_TRACE(e.name);
        if (actions[i]->isSeparator())
            continue;
        EXPECT_EQ(actions[i]->text(), QCoreApplication::translate("Menu", e.caption));
        // translate() returns the source text when it finds no translation, so the equality above
        // would also hold for an untranslated caption; this line catches that.
        EXPECT_NE(actions[i]->text(), QString::fromUtf8(e.caption)) << "no English for it";
        EXPECT_FALSE(actions[i]->text().contains(kChinese)) << actions[i]->text().toStdString();
    }
}

TEST_F(SessionEnglish, ToolbarHelpPageAndNoticesAreEnglish)
{
    for (std::size_t i = 0; i < kToolbarTableSize; ++i) {
        // A tip with no translation comes back in its Chinese source form and fails the pattern
        // check.
        const QString tip = QCoreApplication::translate("Toolbar", kToolbarTable[i].tooltip);
        EXPECT_FALSE(tip.isEmpty() || tip.contains(kChinese)) << kToolbarTable[i].name << " " << tip.toStdString();
    }
    const QString help = helpPageHtml(HelpFacts{QStringLiteral("/tmp/quorvel")});
    EXPECT_TRUE(help.contains(QStringLiteral("Clear screen")));
    EXPECT_FALSE(help.contains(kChinese)) << help.toStdString();

    form->menuAction("NewBoardPage")->trigger();
    EXPECT_EQ(form->lastNotice(), QStringLiteral("New pages are for the whiteboard and blackboard only"));
    // The first trigger ran off a board and was refused with a notice. On the whiteboard the same
    // item adds a page, giving page 2 of 2.
    form->N15Click();
    form->menuAction("NewBoardPage")->trigger();
    EXPECT_EQ(form->lastNotice(), QStringLiteral("Whiteboard page 2/2"));

    form->N30Click();
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("There are no key points to show yet!")});
}

TEST_F(SessionEnglish, EveryWordOfTheTimerAndHelpWindowsIsEnglish)
{
    form->TimerClick();
    form->N25Click();
    int seen = 0;
    // Covers every widget in the process, so the two windows need no handles, and child labels and
    // buttons are included.
    for (QWidget *w : QApplication::allWidgets()) {
        QString words = w->windowTitle() + w->toolTip();
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            words += b->text();
        if (auto *l = qobject_cast<QLabel *>(w))
            words += l->text();
        if (auto *t = qobject_cast<QTextBrowser *>(w))
            words += t->toPlainText();
        if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
            words += s->text();
        // Counts widgets that have any text, so that the loop cannot pass merely because the
        // windows stayed closed.
        seen += words.isEmpty() ? 0 : 1;
        EXPECT_FALSE(words.contains(kChinese)) << w->metaObject()->className() << " " << words.toStdString();
    }
    EXPECT_GT(seen, 10) << "the timer and help windows did not open";
}

TEST_F(SessionEnglish, OurDialogsAndQtsAreEnglish)
{
    // The fixture's scripted dialogs show nothing on screen; the real ones are needed to read
    // titles and buttons.
    QtDialogs real;
    // One mark for the one name in the list passed below.
    std::vector<bool> marks{false};
    const DialogSeen absent = seeDialog([&] { real.chooseAbsent({QStringLiteral("1 Ann")}, marks); });
    EXPECT_EQ(absent.title, QStringLiteral("Absences"));
    EXPECT_TRUE(absent.buttons.contains(QStringLiteral("All present"))) << absent.buttons.join(',').toStdString();
    EXPECT_TRUE(absent.buttons.contains(QStringLiteral("Cancel"))) << absent.buttons.join(',').toStdString();

    QString name;
    const DialogSeen save = seeDialog([&] { real.saveFile(QStringLiteral("PNG images|*.png"), QStringLiteral("png"), name); });
    EXPECT_EQ(save.title, QStringLiteral("Save As"));
    EXPECT_TRUE(save.buttons.contains(QStringLiteral("Cancel"))) << save.buttons.join(',').toStdString();
}

TEST_F(SessionChinese, EveryMenuCaptionIsAsWritten)
{
    QList<QAction *> actions;
    walk(form->PopupMenu1, actions);
    ASSERT_EQ(std::size_t(actions.size()), kMenuTableSize);
    for (std::size_t i = 0; i < kMenuTableSize; ++i) {
        if (!actions[i]->isSeparator()) {
            EXPECT_EQ(actions[i]->text(), QString::fromUtf8(kMenuTable[i].caption)) << kMenuTable[i].name;
        }
    }
    form->N30Click();
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("展播数据还未建立！")});
}

TEST_F(SessionChinese, QtsSaveDialogIsChinese)
{
    // The button texts come from Qt's own catalogue, so without this file they would not be
    // Chinese whatever the session.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm")))
        GTEST_SKIP() << "qt6-translations-l10n is not installed";
    QtDialogs real;
    QString name;
    const DialogSeen save =
        seeDialog([&] { real.saveFile(QStringLiteral("Bitmap images|*.bmp"), QStringLiteral("bmp"), name); });
    EXPECT_EQ(save.title, QStringLiteral("另存为"));
    EXPECT_TRUE(save.buttons.contains(QStringLiteral("取消"))) << save.buttons.join(',').toStdString();
    // Matches the start only, since the text may carry its shortcut letter, as in 保存(S) once the
    // ampersand is dropped.
    EXPECT_FALSE(save.buttons.filter(QRegularExpression(QStringLiteral("^保存"))).isEmpty())
        << save.buttons.join(',').toStdString();
}
