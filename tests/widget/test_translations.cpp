// Qt's own dialogs speak the teacher's language: in a Chinese session the save dialog's
// title and buttons come from Qt's Chinese translation, while the file filters keep
// the program's own words; an English session keeps Qt's English.
#include "ModalAnswers.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QFile>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct SaveDialogSeen {
    QString title;
    QStringList buttons;
    QStringList filters;
};

SaveDialogSeen openSaveDialog()
{
    SaveDialogSeen seen;
    ModalAnswers answers({[&](QDialog *d) {
        seen.title = d->windowTitle();
        for (auto *box : d->findChildren<QDialogButtonBox *>())
            for (QAbstractButton *b : box->buttons())
                seen.buttons << b->text().remove(QLatin1Char('&'));
        for (auto *combo : d->findChildren<QComboBox *>())
            if (combo->objectName() == QLatin1String("fileTypeCombo"))
                for (int i = 0; i < combo->count(); ++i)
                    seen.filters << combo->itemText(i);
        d->reject();
    }});
    QtDialogs dialogs;
    QString name;
    EXPECT_FALSE(dialogs.saveFile(QStringLiteral("Bitmap images|*.bmp|PNG images|*.png"), QStringLiteral("bmp"), name));
    EXPECT_TRUE(answers.finished());
    return seen;
}

class QtTranslations : public ::testing::Test {
protected:
    void TearDown() override { Application::installQtTranslations(QLocale(QLocale::English)); }
};

} // namespace

TEST_F(QtTranslations, ChineseSessionGetsQtsChineseDialogs)
{
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm")))
        GTEST_SKIP() << "qt6-translations-l10n is not installed";
    ASSERT_TRUE(Application::installQtTranslations(QLocale(QStringLiteral("zh_CN"))));
    const SaveDialogSeen seen = openSaveDialog();
    EXPECT_EQ(seen.title, QStringLiteral("另存为"));
    EXPECT_TRUE(seen.buttons.contains(QStringLiteral("取消"))) << qPrintable(seen.buttons.join(QLatin1Char(',')));
    // Chinese labels keep their mnemonic in brackets: "保存(S)".
    EXPECT_FALSE(seen.buttons.filter(QRegularExpression(QStringLiteral("^保存"))).isEmpty())
        << qPrintable(seen.buttons.join(QLatin1Char(',')));
    // The program's own filter names stay as they are.
    EXPECT_EQ(seen.filters, (QStringList{QStringLiteral("Bitmap images (*.bmp)"), QStringLiteral("PNG images (*.png)")}));
}

TEST_F(QtTranslations, EnglishSessionKeepsQtsEnglish)
{
    EXPECT_FALSE(Application::installQtTranslations(QLocale(QLocale::English)));
    const SaveDialogSeen seen = openSaveDialog();
    EXPECT_EQ(seen.title, QStringLiteral("Save As"));
    EXPECT_TRUE(seen.buttons.contains(QStringLiteral("Cancel")));
}
