// The check mark of a checkable menu item without an icon ("采集存储"), drawn by the
// menu's own style: it must fit the item's row, which is lower than the icon rows.
#include "FormFixture.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>

namespace {

// QMenu builds an item's style option in a protected function; this reaches it the way
// the menu's own painting does.
struct MenuOption : QMenu {
    static QStyleOptionMenuItem of(const QMenu *menu, const QAction *action)
    {
        QStyleOptionMenuItem option;
        const auto init = &MenuOption::initStyleOption;
        (menu->*init)(&option, action);
        option.rect = menu->actionGeometry(const_cast<QAction *>(action));
        return option;
    }
};

QMenu *menuHolding(QMenu *top, QAction *action)
{
    for (QMenu *m : top->findChildren<QMenu *>())
        if (m->actions().contains(action))
            return m;
    return top->actions().contains(action) ? top : nullptr;
}

// The item drawn by the menu's style with no clipping, on a sheet with room above and
// below the row, so whatever reaches past the row can be seen.
QImage drawItem(const QMenu *menu, QStyleOptionMenuItem option, int margin)
{
    QImage sheet(menu->width(), menu->height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::transparent);
    QPainter p(&sheet);
    p.translate(0, margin);
    menu->style()->drawControl(QStyle::CE_MenuItem, &option, &p, menu);
    return sheet;
}

QRect differingPixels(const QImage &a, const QImage &b)
{
    QRect r;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                r |= QRect(x, y, 1, 1);
    return r;
}

TEST_F(FormTest, CaptureStorageCheckMarkFitsItsRow)
{
    QAction *item = form->menuAction("N35");
    ASSERT_NE(item, nullptr);
    QMenu *menu = menuHolding(form->PopupMenu1, item);
    ASSERT_NE(menu, nullptr);
    menu->ensurePolished();
    menu->adjustSize();
    const QRect row = menu->actionGeometry(item);
    ASSERT_FALSE(row.isEmpty());
    // Lower than the icon rows: the check column is as wide as an icon.
    EXPECT_LT(row.height(), menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu) + 8);

    const int margin = row.height();
    for (const bool checked : {true, false}) {
        SCOPED_TRACE(checked ? "checked" : "not checked");
        item->setChecked(checked);
        const QStyleOptionMenuItem option = MenuOption::of(menu, item);
        ASSERT_NE(option.checkType, QStyleOptionMenuItem::NotCheckable);
        QStyleOptionMenuItem plain = option;
        plain.checkType = QStyleOptionMenuItem::NotCheckable;
        plain.checked = false;
        // What the check indicator adds to the plain item.
        const QRect mark = differingPixels(drawItem(menu, option, margin), drawItem(menu, plain, margin))
                               .translated(0, -margin);
        ASSERT_FALSE(mark.isEmpty());
        EXPECT_TRUE(row.contains(mark)) << "indicator " << mark.top() << ".." << mark.bottom() << ", row "
                                        << row.top() << ".." << row.bottom();
        // Drawn at the size of its row, not shrunk to a dot.
        EXPECT_GE(mark.height(), row.height() / 2);
        // Left of the caption, in the check column.
        EXPECT_LT(mark.right(), row.left() + option.maxIconWidth + 8);
    }
}

} // namespace
