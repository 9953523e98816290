// The roll call on a real X server: called through the menu again and again, it
// goes round the class before anyone comes twice.
#include "E2E.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <map>
#include <set>

namespace {

constexpr unsigned kRed = 0xFFFF0000;
const std::vector<const char *> kRollCall{"课堂管理", "随机提问"};

// One past the rightmost red pixel in the corner where names are shown; 0 for none.
int redWidth(const QImage &img)
{
    const QRect corner(0, 0, 600, 70);
    for (int x = corner.right(); x >= 0; --x)
        for (int y = 0; y <= corner.bottom(); ++y)
            if (near(img.pixel(x, y), kRed, 40))
                return x + 1;
    return 0;
}

QStringList historyRows(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList rows = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (!rows.isEmpty())
        rows.removeFirst(); // the header
    return rows;
}

using RollCallE2E = E2E;

// Five students whose names are one to five characters long: five roll calls in a
// row leave five names of five different widths in the corner.
TEST_F(RollCallE2E, FiveCallsShowFiveDifferentStudents)
{
    const QStringList names = {QStringLiteral("甲"), QStringLiteral("乙丙"), QStringLiteral("丁戊己"),
                               QStringLiteral("庚辛壬癸"), QStringLiteral("子丑寅卯辰")};
    QDir().mkpath(dataDir() + QStringLiteral("/classdata"));
    {
        QFile f(dataDir() + QStringLiteral("/classdata/kq.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((QStringLiteral("姓名\n") + names.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    const QString history = dataDir() + QStringLiteral("/classdata/history.csv");
    start();
    // A CJK character of the 40-point roll-call font is one em, 40 × 96 / 72 pixels, wide.
    const double em = 40.0 * 96 / 72;
    std::map<int, int> widthByLength;
    for (int call = 1; call <= 5; ++call) {
        chooseFromMenu(700, 500, kRollCall);
        // The call is written to the history as it starts; the flash then ends on that name.
        ASSERT_TRUE(waitFor([&](const QImage &) { return historyRows(history).size() == call; }))
            << "call " << call << " is not in the history";
        const QString name = historyRows(history).last().section(QLatin1Char(','), 2, 2);
        ASSERT_TRUE(names.contains(name)) << name.toStdString();
        const int length = int(name.size());
        int width = 0;
        ASSERT_TRUE(waitFor([&](const QImage &img) {
            width = redWidth(img);
            return width > (length - 0.5) * em && width < (length + 0.5) * em;
        })) << "call " << call << ": the corner does not show a name of " << length << " characters (width "
            << width << ")";
        EXPECT_TRUE(widthByLength.emplace(length, width).second) << name.toStdString() << " was called twice";
    }
    std::set<int> widths;
    for (const auto &[length, width] : widthByLength)
        widths.insert(width);
    EXPECT_EQ(widths.size(), 5u);
}

} // namespace
