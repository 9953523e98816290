// The Qt side of the dialog seam, driven for real on the offscreen platform: a timer
// answers each modal dialog as it opens, the way a teacher would.
#include "ModalAnswers.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The presentation font as the program starts with it.
const FontChoice kStart{QStringLiteral("黑体"), 28, clRed, 0};

void expectSameChoice(const FontChoice &a, const FontChoice &b)
{
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Size, b.Size);
    EXPECT_EQ(a.Color, b.Color);
    EXPECT_EQ(a.Style, b.Style);
}

// "黑体" names no installed family, only a substitution; the dialog must open on the
// face it stands for, and OK without a change must keep the choice exactly as it was.
TEST(QtFontDialog, ConfirmedUnchangedKeepsTheFontExactly)
{
    const QString face = QFontInfo(QFont(kStart.Name)).family();
    ASSERT_FALSE(QFontDatabase::families().contains(kStart.Name)) << "the name must be a substitution here";
    QFont opened;
    ModalAnswers answers({[&](QDialog *d) {
                              auto *fonts = qobject_cast<QFontDialog *>(d);
                              ASSERT_NE(fonts, nullptr);
                              opened = fonts->currentFont();
                              d->accept();
                          },
                          [](QDialog *d) {
                              ASSERT_NE(qobject_cast<QColorDialog *>(d), nullptr);
                              d->accept();
                          }});
    QtDialogs dialogs;
    FontChoice font = kStart;
    EXPECT_TRUE(dialogs.chooseFont(font));
    EXPECT_EQ(answers.answered(), 2);
    EXPECT_EQ(opened.family(), face);
    EXPECT_EQ(opened.pointSize(), kStart.Size);
    expectSameChoice(font, kStart);
}

// Cancelling either step leaves everything as it was, even what the font step chose.
TEST(QtFontDialog, CancellingEitherStepCancelsTheWholeChange)
{
    // A plain face of another family, at another size.
    const QFont other = QFontDatabase::font(QStringLiteral("DejaVu Sans"), QStringLiteral("Book"), 14);
    const std::function<void(QDialog *)> pickOther = [&](QDialog *d) {
        qobject_cast<QFontDialog *>(d)->setCurrentFont(other);
        d->accept();
    };
    const std::function<void(QDialog *)> pickBlue = [](QDialog *d) {
        qobject_cast<QColorDialog *>(d)->setCurrentColor(Qt::blue);
        d->accept();
    };
    const std::function<void(QDialog *)> cancel = [](QDialog *d) { d->reject(); };
    struct Case {
        const char *name;
        std::deque<std::function<void(QDialog *)>> steps;
    };
    const Case cases[] = {
        {"font dialog cancelled", {cancel}},
        {"colour step cancelled", {pickOther, cancel}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModalAnswers answers(c.steps);
        QtDialogs dialogs;
        FontChoice font = kStart;
        EXPECT_FALSE(dialogs.chooseFont(font));
        EXPECT_TRUE(answers.finished());
        expectSameChoice(font, kStart);
    }

    // Both confirmed: the new face, size and colour are kept.
    ModalAnswers answers({pickOther, pickBlue});
    QtDialogs dialogs;
    FontChoice font = kStart;
    EXPECT_TRUE(dialogs.chooseFont(font));
    EXPECT_EQ(font.Name, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(font.Size, 14);
    EXPECT_EQ(font.Color, clBlue);
    EXPECT_EQ(font.Style, 0);
}

} // namespace
