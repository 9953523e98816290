// The help page's words and its widget. The rows are taken from the menu table and
// the page keys themselves, so an item or key added there and not described here is
// caught by the help page's test instead of going missing from the page.
#include "HelpPage.h"

#include "DisplaySize.h"
#include "MenuTable.h"
#include "PageTurn.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <cstring>

namespace {

// Ties a menu row, by its MenuEntry name, to its sentence on the page. The text stays an
// untranslated literal here, and helpForMenuItem translates it at each lookup.
struct ItemHelp {
    const char *name;
    const char *text;
};

// The order here is free: helpPageHtml walks kMenuTable and looks each row up by name, and on a
// duplicate name the first entry wins. QT_TRANSLATE_NOOP only marks the text for the translation
// tools, so its context "HelpPage" must stay the same as the one helpForMenuItem passes to
// translate.
const ItemHelp kItemHelp[] = {
    {"N4", QT_TRANSLATE_NOOP("HelpPage", "擦去本页的全部笔迹和图形（可以撤销）；在白板、黑板上还会回到桌面。")},
    {"N6", QT_TRANSLATE_NOOP("HelpPage", "选择笔的粗细。")},
    {"N7", QT_TRANSLATE_NOOP("HelpPage", "笔宽 10 像素。")},
    {"N8", QT_TRANSLATE_NOOP("HelpPage", "笔宽 5 像素。")},
    {"N9", QT_TRANSLATE_NOOP("HelpPage", "笔宽 3 像素（开始时的粗细）。")},
    {"N10", QT_TRANSLATE_NOOP("HelpPage", "笔宽 2 像素。")},
    {"N11", QT_TRANSLATE_NOOP("HelpPage", "笔宽 1 像素。")},
    {"N5", QT_TRANSLATE_NOOP("HelpPage", "选择笔的颜色。")},
    {"N13", QT_TRANSLATE_NOOP("HelpPage", "选择画什么：曲线、闭线、直线、矩形、圆形或箭头。")},
    {"N16", QT_TRANSLATE_NOOP("HelpPage", "自由书写（开始时的笔）。")},
    {"N23", QT_TRANSLATE_NOOP("HelpPage", "连续的折线：每按一下就从上一点画到这里；双击回到曲线。")},
    {"Line", QT_TRANSLATE_NOOP("HelpPage", "按住拖动，画一条直线。")},
    {"Rectt", QT_TRANSLATE_NOOP("HelpPage", "按住拖动，画一个矩形。")},
    {"N18", QT_TRANSLATE_NOOP("HelpPage", "按住拖动，画一个椭圆或圆。")},
    {"N24", QT_TRANSLATE_NOOP("HelpPage", "按住拖动，画一个箭头。")},
    {"N19", QT_TRANSLATE_NOOP("HelpPage", "点一下放一个文字框，直接打字（可以用输入法）；Esc 或点框外结束。")},
    {"N15", QT_TRANSLATE_NOOP("HelpPage", "用白板盖住屏幕；桌面上的笔迹保留，不画在白板上。")},
    {"N20", QT_TRANSLATE_NOOP("HelpPage", "用黑板盖住屏幕。")},
    {"N34", QT_TRANSLATE_NOOP("HelpPage", "拖出一个矩形：框住的画面成为左上角的图片框，可以拖动，拉边或角放大。")},
    {"N12", QT_TRANSLATE_NOOP("HelpPage", "把看到的画面保存为 BMP 或 PNG 图片。")},
    {"N3", QT_TRANSLATE_NOOP("HelpPage", "课堂工具：标注重点、播放、随机提问、班级和缺席。")},
    {"N27", QT_TRANSLATE_NOOP("HelpPage", "在最后指点的位置盖上“重点”二字。")},
    {"N30", QT_TRANSLATE_NOOP("HelpPage", "在白色页面上逐页播放 classdata/import.txt 中的要点。")},
    {"N31", QT_TRANSLATE_NOOP("HelpPage", "选择一个文本文件，逐页播放其中的各项；“下一屏”时按确定继续，Esc 结束。")},
    {"N28", QT_TRANSLATE_NOOP("HelpPage", "从班级名单中随机点名；一轮之内每人只点一次。")},
    {"N33", QT_TRANSLATE_NOOP("HelpPage", "选择标注重点和播放所用的字体。")},
    {"N35", QT_TRANSLATE_NOOP("HelpPage", "勾选后，每次采集的画面还另存为编号的 BMP 文件。")},
    {"ChooseClass", QT_TRANSLATE_NOOP("HelpPage", "选择一个名单文件作为班级名单（会记住）。")},
    {"Absence", QT_TRANSLATE_NOOP("HelpPage", "勾选今天缺席的学生，点名时跳过（到午夜为止）。")},
    {"RestartRound", QT_TRANSLATE_NOOP("HelpPage", "立即开始新的一轮点名。")},
    {"Timer", QT_TRANSLATE_NOOP("HelpPage", "倒计时（1、3、5、10 分钟或任意时长）或正计时；大号数字可以拖动，最后 10 秒变红，到时闪烁并响铃。")},
    {"N14", QT_TRANSLATE_NOOP("HelpPage", "选中并拖动一个笔迹或图形。")},
    {"Delete", QT_TRANSLATE_NOOP("HelpPage", "撤销本页最近的一步。")},
    {"N22", QT_TRANSLATE_NOOP("HelpPage", "使用说明和关于。")},
    {"N25", QT_TRANSLATE_NOOP("HelpPage", "打开这一页。")},
    {"N26", QT_TRANSLATE_NOOP("HelpPage", "显示关于画面。")},
    {"More", QT_TRANSLATE_NOOP("HelpPage", "更多命令。")},
    {"Redo", QT_TRANSLATE_NOOP("HelpPage", "重做刚才撤销的一步。")},
    {"Eraser", QT_TRANSLATE_NOOP("HelpPage", "拖动擦去笔迹；图形和文字框一碰到就整个擦去。")},
    {"Highlighter", QT_TRANSLATE_NOOP("HelpPage", "半透明的荧光笔，下面的文字仍然清楚。")},
    {"Laser", QT_TRANSLATE_NOOP("HelpPage", "红点跟着指针，轨迹很快消失，不留笔迹。")},
    {"CopyScreen", QT_TRANSLATE_NOOP("HelpPage", "把看到的画面复制到剪贴板。")},
    {"PrevPage", QT_TRANSLATE_NOOP("HelpPage", "让下面的幻灯片翻到上一页。")},
    {"NextPage", QT_TRANSLATE_NOOP("HelpPage", "让下面的幻灯片翻到下一页。")},
    {"DesktopMode", QT_TRANSLATE_NOOP("HelpPage", "暂时让开，回到桌面；再次启动 Quorvel 就回来，笔迹保留。")},
    {"SwitchScreen", QT_TRANSLATE_NOOP("HelpPage", "移到下一个屏幕；每个屏幕的笔迹各自保留。")},
    {"Toolbar", QT_TRANSLATE_NOOP("HelpPage", "显示或隐藏有大按钮的工具栏。")},
    {"Spotlight", QT_TRANSLATE_NOOP("HelpPage", "除指针周围的圆圈外，屏幕都变暗；滚轮或 [ 和 ] 调大小，再按一次或 Esc 关闭。圈里照常书写。")},
    {"Curtain", QT_TRANSLATE_NOOP("HelpPage", "用幕布盖住屏幕，拖动它的边缘一点点露出下面的内容；再按一次或 Esc 收起。")},
    {"InkToShape", QT_TRANSLATE_NOOP("HelpPage", "打开后，画得像直线、三角形、矩形、椭圆或箭头的笔画自动变成规整的图形（撤销可还原笔画）；不打开时，画完在终点停住半秒也会识别。")},
    {"NewBoardPage", QT_TRANSLATE_NOOP("HelpPage", "在白板或黑板上，在当前页后面加一张空白板页（每页有自己的笔迹和撤销）。")},
    {"PrevBoardPage", QT_TRANSLATE_NOOP("HelpPage", "白板或黑板的上一页。")},
    {"NextBoardPage", QT_TRANSLATE_NOOP("HelpPage", "白板或黑板的下一页。")},
    {"BrushTip", QT_TRANSLATE_NOOP("HelpPage", "打开后，用鼠标或手指书写也有笔锋：写得快笔画细，写得慢笔画粗，收笔处渐渐变尖。用有压感的手写笔时，粗细总是跟着压力变化。")},
    {"ExportLesson", QT_TRANSLATE_NOOP("HelpPage", "把这节课导出为一个 PDF（每张幻灯片一页，按第一次显示的顺序，然后是板页）和一个图片文件夹。")},
    {"DisplaySize", QT_TRANSLATE_NOOP("HelpPage", "菜单、工具栏、提示行、这一页和随机提问、标注重点、播放的文字放大，适合投影（会记住）。")},
    {"DisplaySize10", QT_TRANSLATE_NOOP("HelpPage", "平常的大小。")},
    {"DisplaySize15", QT_TRANSLATE_NOOP("HelpPage", "放大到 1.5 倍。")},
    {"DisplaySize20", QT_TRANSLATE_NOOP("HelpPage", "放大到 2 倍。")},
    {"MultiWriter", QT_TRANSLATE_NOOP("HelpPage", "打开后，触摸屏上每根手指各写一笔（最多 10 根），几位同学可以同时在板上书写；此时双指撤销、三指重做不起作用，长按仍打开菜单。再选一次关闭。")},
    {"Magnifier", QT_TRANSLATE_NOOP("HelpPage", "跟着指针的圆形放大镜，放大 2 倍；滚轮或 + 和 − 在 1.5 到 4 倍之间调整，Esc 关闭。")},
    {"N1", QT_TRANSLATE_NOOP("HelpPage", "结束程序。")},
};

// Captions, key labels and the data folder are plain text put into rich text, where a folder named
// "A&B" or a "<" in a caption would be read as markup.
QString escaped(const QString &s) { return s.toHtmlEscaped(); }

// Both cells are escaped here, so callers pass plain text; text escaped beforehand would show its
// entities as letters on the page.
QString row(const QString &left, const QString &right)
{
    // The two-argument arg fills both places in one pass. With two chained calls, a "%2" inside
    // the left text would be taken for the second place.
    return QStringLiteral("<tr><td style=\"padding-right:24px\"><b>%1</b></td><td>%2</td></tr>")
        .arg(escaped(left), escaped(right));
}

} // namespace

// Compares the letters of the names, not the pointers, so name must be a real string and not null.
QString helpForMenuItem(const char *name)
{
    for (const ItemHelp &h : kItemHelp)
        if (std::strcmp(h.name, name) == 0)
            return QCoreApplication::translate("HelpPage", h.text);
    // helpPageHtml still writes the row for an empty result, so an item without a description
    // shows its caption beside an empty cell.
    return QString();
}

QString helpKeyLabel(int key, Qt::KeyboardModifiers modifiers)
{
    // PortableText keeps the same spelling on each platform and in each language, in the form of
    // the table's own shortcuts such as "Ctrl+M", which the page prints beside these labels.
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key))).toString(QKeySequence::PortableText);
}

// Builds the page in four parts: menu, keys, touch and files, each with its own table opened and
// closed here. The headings carry their markup through translate unescaped, so a translation must
// keep the tags, while what goes through row() is plain text. It needs no widget; N25Click hands
// the result to HelpPage.
QString helpPageHtml(const HelpFacts &facts)
{
    QString html = QCoreApplication::translate("HelpPage", "<h1>Quorvel 使用说明</h1>"
                                  "<p>右键（或手指按住不动）打开命令菜单。Esc 关闭菜单、文字框和这一页。</p>");

    html += QCoreApplication::translate("HelpPage", "<h2>菜单</h2><table>");
    // Depths run from 0 to 2, as in buildMenu's array of menus. A fourth menu level needs both
    // arrays made larger.
    QString path[3]; // the row's way through the menus, one caption per depth
    for (std::size_t i = 0; i < kMenuTableSize; ++i) {
        const MenuEntry &e = kMenuTable[i];
        const QString caption = menuCaption(e);
        // Separators are told by their caption, the same test as in buildMenu, since their names
        // follow no pattern (N17, RollCallSeparator).
        if (caption == QLatin1String("-"))
            continue;
        // This relies on the table listing a submenu's opener before its items. For DisplaySize15,
        // at depth 2, the slots hold 更多, 显示大小 and 1.5倍, which gives "更多 → 显示大小 → 1.5倍". Deeper
        // slots may still hold captions of an earlier branch, but the loop below stops at the
        // row's own depth.
        path[e.depth] = caption;
        QString where = path[0];
        for (int d = 1; d <= e.depth; ++d)
            where += QStringLiteral(" → ") + path[d];
        html += row(where, helpForMenuItem(e.name));
    }
    html += QStringLiteral("</table>");

    html += QCoreApplication::translate("HelpPage", "<h2>按键</h2><p>菜单关着时也有效；文字框在输入时，按键都归文字框。</p><table>");
    for (std::size_t i = 0; i < kMenuTableSize; ++i) {
        const MenuEntry &e = kMenuTable[i];
        // A row without keys has an empty string here, not null, so looking at the first character
        // is enough. A null shortcut in the table would crash both here and in buildMenu.
        if (!*e.shortcut)
            continue;
        // "Ctrl+Y; Ctrl+Shift+Z" becomes "Ctrl+Y、Ctrl+Shift+Z". Several keys in one table row must
        // be parted by a semicolon and one space, or they stay unsplit on the page.
        const QString keys = QString::fromLatin1(e.shortcut).replace(QStringLiteral("; "), QCoreApplication::translate("HelpPage", "、"));
        html += row(keys, menuCaption(e));
    }
    // The page-turning keys come from PageTurner, not from the menu table, and share one row
    // because they have one description.
    QStringList pageKeys;
    for (const PageTurner::PageKey &k : PageTurner::pageKeys())
        pageKeys << helpKeyLabel(k.key, k.modifiers);
    html += row(pageKeys.join(QCoreApplication::translate("HelpPage", "、")),
                QCoreApplication::translate("HelpPage", "翻页键：交给下面的幻灯片（翻页器发出的也是这些键），批注随后回到新的一页上。"));
    // Esc is no shortcut in the menu table, so its row is written by hand.
    html += row(QStringLiteral("Esc"), QCoreApplication::translate("HelpPage", "关闭菜单、文字框或这一页；从不交给幻灯片。"));
    html += QStringLiteral("</table>");

    // The touch rows have no table behind them. Figures such as 0.6 seconds or 10 fingers are
    // plain words here, so a change to a gesture must be repeated in this text, and so must a new
    // caption for 多人书写.
    html += QCoreApplication::translate("HelpPage", "<h2>触摸</h2><table>");
    html += row(QCoreApplication::translate("HelpPage", "一个手指"), QCoreApplication::translate("HelpPage", "像鼠标左键一样书写或使用当前工具。"));
    html += row(QCoreApplication::translate("HelpPage", "按住不动 0.6 秒"), QCoreApplication::translate("HelpPage", "在手指处打开菜单；抬起手指不选任何项，再点要的项。"));
    html += row(QCoreApplication::translate("HelpPage", "两指轻点"), QCoreApplication::translate("HelpPage", "撤销一步。"));
    html += row(QCoreApplication::translate("HelpPage", "三指轻点"), QCoreApplication::translate("HelpPage", "重做一步。"));
    html += row(QCoreApplication::translate("HelpPage", "触控笔"), QCoreApplication::translate("HelpPage", "笔尖书写，笔尾（橡皮端）擦除。"));
    html += row(QCoreApplication::translate("HelpPage", "手掌"), QCoreApplication::translate("HelpPage", "手掌或手侧贴在屏上（约 3 厘米以上，触摸屏报告接触大小时）像橡皮一样擦除，别的手指正在写的笔画照常。"));
    html += row(QCoreApplication::translate("HelpPage", "多人书写"), QCoreApplication::translate("HelpPage", "“更多 → 多人书写”打开后，每根手指各写一笔，最多 10 根。"));
    html += QStringLiteral("</table>");

    // The folder is escaped before it goes in, because this line does not pass through row(). A
    // translation must keep the %1, or the folder is missing from the page.
    html += QCoreApplication::translate("HelpPage", "<h2>文件</h2><p>数据文件夹：%1</p><table>").arg(escaped(facts.dataDir));
    html += row(QStringLiteral("classdata/import.txt"), QCoreApplication::translate("HelpPage", "“播放重点”的要点，一行一条。"));
    html += row(QStringLiteral("classdata/kq.txt"), QCoreApplication::translate("HelpPage", "班级名单（第一行是表头，不会点到）。"));
    html += row(QStringLiteral("classdata/history.csv"), QCoreApplication::translate("HelpPage", "每次点名记一行：时间、班级、姓名、轮次。"));
    html += row(QStringLiteral("rollcall/"), QCoreApplication::translate("HelpPage", "各班本轮点名的进度。"));
    html += row(QCoreApplication::translate("HelpPage", "0001.bmp、0002.bmp …"), QCoreApplication::translate("HelpPage", "勾选“采集存储”后自动保存的采集画面。"));
    html += row(QStringLiteral("quorvel.ini"), QCoreApplication::translate("HelpPage", "设置：选定的班级名单、工具栏的位置等。"));
    html += QStringLiteral("</table>");
    return html;
}

// Builds the page and shows it at once. The caller need not keep the pointer: the overlay owns the
// page as its parent, and closing it deletes it. N25Click finds an open page among the overlay's
// children and raises it instead of making a second one.
HelpPage::HelpPage(QWidget *overlay, const QString &html, qreal scale)
    : QFrame(overlay), m_view(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpPage"));
    setFrameShape(QFrame::Box);
    // The selector names the class, so the border and background go to this frame and not to the
    // text view or button inside it.
    setStyleSheet(QStringLiteral("HelpPage { background: white; border: 2px solid #404040; }"));
    m_view->setFrameShape(QFrame::NoFrame);
    // Otherwise a click on a link would make the browser load its target in place of the help
    // text.
    m_view->setOpenLinks(false);
    m_view->setHtml(html);
    auto *close = new QPushButton(QCoreApplication::translate("HelpPage", "关闭"), this);
    close->setObjectName(QStringLiteral("HelpClose"));
    // A click on the button leaves the keyboard with the text view.
    close->setFocusPolicy(Qt::NoFocus);
    // Must come after the button has its object name, because setScale finds it by that name; any
    // earlier, only the text would get the font.
    setScale(scale);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addWidget(close, 0, Qt::AlignRight);
    // Esc and the button both end in close(), so either way the page is deleted and the next
    // N25Click builds a new one with the current scale and folder.
    setAttribute(Qt::WA_DeleteOnClose);
    place();
    show();
    raise();
    // With the focus in the text, the arrow and page keys scroll it, and keys it does not use,
    // such as Esc, pass up to keyPressEvent.
    m_view->setFocus();
}

QString HelpPage::text() const { return m_view->toPlainText(); }

void HelpPage::setScale(qreal scale)
{
    QFont f(QStringLiteral("黑体"));
    f.setPointSize(18);
    f = DisplaySize::scaled(f, scale);
    m_view->setFont(f);
    if (auto *close = findChild<QPushButton *>(QStringLiteral("HelpClose"))) {
        close->setFont(f);
        close->setMinimumHeight(qRound(48 * scale));
    }
}

// Receives the keys the text view leaves unused. Esc stops here, as the event stays accepted;
// other keys go to the base class, which lets them pass on to the overlay.
void HelpPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void HelpPage::closeEvent(QCloseEvent *event)
{
    // The overlay gets the keyboard back, so its keys work again without a click.
    if (QWidget *overlay = parentWidget())
        overlay->setFocus();
    QFrame::closeEvent(event);
}

// Centres the page in the overlay at 4/5 of its width and 17/20 of its height, in the overlay's
// own coordinates. For 1920 by 1080 that is 1536 by 918 at (192, 81). The multiplication comes
// first because 4 / 5 in integers is 0.
void HelpPage::place()
{
    const QWidget *overlay = parentWidget();
    if (!overlay)
        return;
    const QSize size(overlay->width() * 4 / 5, overlay->height() * 17 / 20);
    setGeometry(QRect(QPoint((overlay->width() - size.width()) / 2, (overlay->height() - size.height()) / 2), size));
}
