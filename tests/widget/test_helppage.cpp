// The help page: it describes every menu row and every key the program takes, it opens
// over the overlay and goes with Esc, and it is never part of a saved picture.
#include "FormFixture.h"

#include "app/HelpPage.h"
#include "app/MenuTable.h"
#include "app/PageTurn.h"

#include <QKeyEvent>
#include <QTest>
#include <QTextDocument>

namespace {

// Goes through QTextDocument so that tests match the words a reader sees, with tags gone and
// entities decoded. The one folder handed in is looked for again in ListsEveryKeyTheProgramTakes.
QString pageText()
{
    QTextDocument doc;
    doc.setHtml(helpPageHtml({QStringLiteral("/home/teacher/.local/share/quorvel")}));
    return doc.toPlainText();
}

} // namespace

TEST(HelpPageText, DescribesEveryMenuRowOfTheTable)
{
    const QString text = pageText();
    for (std::size_t i = 0; i < kMenuTableSize; ++i) {
        const MenuEntry &e = kMenuTable[i];
        if (QString::fromUtf8(e.caption) == QLatin1String("-"))
            continue;
        const QString help = helpForMenuItem(e.name);
        // Checked apart from the search below, because contains() is true for an empty string and
        // would pass a row that has no help.
        EXPECT_FALSE(help.isEmpty()) << "no help for the menu row " << e.name;
        EXPECT_TRUE(text.contains(QString::fromUtf8(e.caption))) << e.name;
        EXPECT_TRUE(text.contains(help)) << e.name;
    }
}

TEST(HelpPageText, ListsEveryKeyTheProgramTakes)
{
    const QString text = pageText();
    for (std::size_t i = 0; i < kMenuTableSize; ++i) {
        const QString shortcut = QString::fromLatin1(kMenuTable[i].shortcut);
        if (shortcut.isEmpty())
            continue;
        // One shortcut cell can hold several keys joined by "; ", and each must be on the page. A
        // cell with a single key comes out of the split as that key.
        for (const QString &key : shortcut.split(QStringLiteral("; ")))
            EXPECT_TRUE(text.contains(key)) << qPrintable(key);
    }
    for (const PageTurner::PageKey &k : PageTurner::pageKeys())
        EXPECT_TRUE(text.contains(helpKeyLabel(k.key, k.modifiers))) << qPrintable(helpKeyLabel(k.key, k.modifiers));
    EXPECT_TRUE(text.contains(QStringLiteral("Esc")));
    EXPECT_TRUE(text.contains(QStringLiteral("/home/teacher/.local/share/quorvel")));
}

TEST(HelpPageText, PageKeysAreExactlyTheListedOnes)
{
    // The list the page shows is the one the overlay acts on.
    for (const PageTurner::PageKey &k : PageTurner::pageKeys())
        EXPECT_TRUE(PageTurner::isPageKey(k.key, k.modifiers));
    EXPECT_FALSE(PageTurner::isPageKey(Qt::Key_Escape, Qt::NoModifier));
    // Ctrl makes PageDown a different key, while the keypad flag does not: PageDown on the number
    // pad still counts.
    EXPECT_FALSE(PageTurner::isPageKey(Qt::Key_PageDown, Qt::ControlModifier));
    EXPECT_TRUE(PageTurner::isPageKey(Qt::Key_PageDown, Qt::KeypadModifier));
}

class HelpPageTest : public FormTest {
protected:
    void SetUp() override
    {
        makeForm(QString(), true);
        form->activateWindow();
        // QApplication::focusWidget() answers for the active window, so the form is made active
        // before it takes the focus the tests read.
        QApplication::setActiveWindow(form.get());
        form->setFocus();
    }
    HelpPage *page() const { return form->findChild<HelpPage *>(QString(), Qt::FindDirectChildrenOnly); }
};

TEST_F(HelpPageTest, OpensOverTheOverlayOnceAndEscTakesItAway)
{
    const QImage saved = form->composedScreen();
    form->menuAction("N25")->trigger();
    ASSERT_NE(page(), nullptr);
    EXPECT_TRUE(page()->isVisible());
    EXPECT_TRUE(form->rect().contains(page()->geometry()));
    EXPECT_TRUE(page()->text().contains(QStringLiteral("使用说明")));
    // Not in what the save and copy commands take.
    EXPECT_EQ(form->composedScreen(), saved);
    // Choosing it again keeps one page.
    form->menuAction("N25")->trigger();
    // Counted with findChildren, since page() gives the first match and would hide a second page.
    EXPECT_EQ(form->findChildren<HelpPage *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);

    // Esc goes to whatever holds the focus, as a real key would, so this also shows that the
    // opened help took the keyboard.
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Escape);
    // A widget given to deleteLater() lives until its DeferredDelete event is handled. The test
    // handles those events itself here, before page() looks again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), form.get());
}

TEST_F(HelpPageTest, PageKeysScrollTheHelpInsteadOfTurningSlides)
{
    form->menuAction("N25")->trigger();
    ASSERT_NE(page(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    // PageDown must neither start a slide turn on the form nor close the help.
    EXPECT_FALSE(form->turningPage());
    EXPECT_NE(page(), nullptr);
}
