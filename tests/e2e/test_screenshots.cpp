// Not a test: takes the README's screenshots on Xvfb when QUORVEL_SCREENSHOTS names a
// folder (scripts/screenshots.sh does this); skipped otherwise.
#include "E2E.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdlib>

namespace {

using P = std::vector<const char *>;

class Screenshots : public E2E {
protected:
    void SetUp() override
    {
        const char *dir = std::getenv("QUORVEL_SCREENSHOTS");
        if (!dir || !*dir)
            GTEST_SKIP() << "set QUORVEL_SCREENSHOTS to a folder to take the screenshots";
        m_out = QString::fromLocal8Bit(dir);
        QDir().mkpath(m_out);
        E2E::SetUp();
    }
    void save(const char *name, const QRect &area = QRect())
    {
        QImage s = screen();
        if (!area.isNull())
            s = s.copy(area);
        ASSERT_TRUE(s.save(m_out + QLatin1Char('/') + QLatin1String(name)));
    }
    QString m_out;
};

TEST_F(Screenshots, Take)
{
    // The sample class lists, as the build puts them beside the program.
    QDir().mkpath(dataDir() + QStringLiteral("/classdata"));
    for (const char *name : {"import.txt", "kq.txt"})
        QFile::copy(QStringLiteral(QUORVEL_SOURCE_DIR "/classdata/") + QLatin1String(name),
                    dataDir() + QStringLiteral("/classdata/") + QLatin1String(name));
    start();
    // The menu, opened with the pen-type submenu showing.
    openMenuPath(200, 60, P{"画笔类型"});
    key("Right");
    settle(400);
    save("menu.png", QRect(150, 20, 700, 760));
    key("Escape");
    key("Escape");
    settle(300);

    // A blackboard with shapes.
    chooseFromMenu(900, 500, P{"黑板"});
    chooseFromMenu(900, 500, P{"画笔类型", "矩形"});
    drag(120, 120, 420, 300);
    chooseFromMenu(900, 500, P{"画笔类型", "圆形"});
    drag(480, 140, 760, 320);
    chooseFromMenu(900, 500, P{"画笔类型", "方向"});
    drag(150, 500, 600, 420);
    chooseFromMenu(900, 500, P{"画笔类型", "曲线"});
    // A freehand wave under the shapes.
    moveTo(650, 520);
    press(1);
    for (int i = 0; i <= 60; ++i) {
        const double t = i / 60.0;
        moveTo(650 + int(t * 300), 520 + int(40 * std::sin(t * 3.14159 * 3)));
        settle(10);
    }
    release(1);
    settle(200);
    save("board.png");

    // A player page.
    chooseFromMenu(900, 500, P{"清除屏幕"});
    chooseFromMenu(900, 500, P{"课堂管理", "播放重点"});
    settle(500);
    save("player.png");

    // A magnified panel.
    chooseFromMenu(900, 500, P{"清除屏幕"});
    chooseFromMenu(900, 500, P{"采集/放大"});
    drag(500, 300, 620, 380);
    moveTo(116, 76);
    settle(100);
    drag(117, 77, 417, 277);
    save("magnifier.png");
}

} // namespace
