// The absence dialog the program shows: one check box per name starting from the
// marks given, OK keeps the ticks, "全部出席" clears them all, Cancel changes nothing.
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the dialog once it is up, from the dialog's own event loop; a dialog
// that `act` failed to close is cancelled, so a failure never hangs the test.
void whenShown(const std::function<void(QDialog &)> &act)
{
    QTimer::singleShot(0, [act] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        act(*dlg);
        if (dlg->isVisible())
            dlg->reject();
    });
}

// The list's row `i`: its text and tick.
QModelIndex row(QDialog &dlg, int i)
{
    auto *list = dlg.findChild<QListView *>();
    return list && list->model() ? list->model()->index(i, 0) : QModelIndex();
}
Qt::CheckState tick(QDialog &dlg, int i)
{
    return Qt::CheckState(row(dlg, i).data(Qt::CheckStateRole).toInt());
}
void setTick(QDialog &dlg, int i)
{
    auto *list = dlg.findChild<QListView *>();
    ASSERT_TRUE(list->model()->setData(row(dlg, i), Qt::Checked, Qt::CheckStateRole));
}

QPushButton *button(QDialog &dlg, const QString &text)
{
    for (QPushButton *b : dlg.findChildren<QPushButton *>())
        if (b->text().remove(QLatin1Char('&')) == text)
            return b;
    return nullptr;
}

TEST(AbsentDialog, TicksAreKeptClearedOrLeftAlone)
{
    QtDialogs dialogs;
    const QStringList names = {QStringLiteral("1 张三"), QStringLiteral("2 李四"), QStringLiteral("3 张三")};

    std::vector<bool> marks{true, false, false};
    whenShown([](QDialog &dlg) {
        auto *list = dlg.findChild<QListView *>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->model()->rowCount(), 3);
        EXPECT_EQ(row(dlg, 2).data().toString(), QStringLiteral("3 张三"));
        EXPECT_EQ(tick(dlg, 0), Qt::Checked);
        EXPECT_EQ(tick(dlg, 1), Qt::Unchecked);
        setTick(dlg, 1);
        dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(dialogs.chooseAbsent(names, marks));
    EXPECT_EQ(marks, (std::vector<bool>{true, true, false}));

    whenShown([](QDialog &dlg) {
        setTick(dlg, 2);
        dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_FALSE(dialogs.chooseAbsent(names, marks));
    EXPECT_EQ(marks, (std::vector<bool>{true, true, false}));

    whenShown([](QDialog &dlg) {
        QPushButton *all = button(dlg, QStringLiteral("全部出席"));
        ASSERT_NE(all, nullptr);
        all->click();
    });
    ASSERT_TRUE(dialogs.chooseAbsent(names, marks));
    EXPECT_EQ(marks, std::vector<bool>(3, false));
}

} // namespace
