// Roll-call selection without a window: which lines can be called, how long each
// name stays, and the seeded random source.
#include "classroom/RollCall.h"

#include <gtest/gtest.h>
#include <set>

namespace {

TEST(RollCallPick, CallableLinesAreTheLinesAfterTheFirstWithAVisibleItem)
{
    struct Case { QString text; std::vector<std::size_t> callable; };
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("header only"), {}},
        {QStringLiteral("h\na\nb\nc"), {1, 2, 3}},
        {QStringLiteral("h\n\na\n  \nb\n"), {2, 4}},
        {QStringLiteral("\na"), {1}},            // an empty first line is still the first
        // Lines that give items but none anyone could read are not called: a lone
        // comma, an empty quoted item, full-width and no-break spaces, a stray
        // byte-order mark or zero-width space.
        {QStringLiteral("h\n,\n\t"), {}},
        {QStringLiteral("h\n\"\"\n\u3000\u3000\n\u00a0,\u00a0\n\ufeff\n\u200b\n甲"), {6}},
        // One visible item is enough, wherever it is on the line.
        {QStringLiteral("h\n\u3000,乙\n\"\",\"丙\"\nA\ufeff"), {1, 2, 3}},
    };
    for (const Case &c : cases) {
        const ListFile::Lines lines(c.text);
        ASSERT_EQ(CallableLineCount(lines), c.callable.size()) << c.text.toStdString();
        for (std::size_t k = 0; k < c.callable.size(); ++k)
            EXPECT_EQ(CallableLine(lines, k), c.callable[k]) << c.text.toStdString() << " k=" << k;
        EXPECT_EQ(CallableLine(lines, c.callable.size()), RollCall::NoLine);
    }
}

TEST(RollCallPick, FlashIntervalSharesTwoAndAHalfSecondsWithinLimits)
{
    struct Case { std::size_t names; int ms; };
    const Case cases[] = {{1, 300}, {8, 300}, {9, 277}, {10, 250}, {25, 100}, {83, 30}, {84, 30}, {100000, 30}};
    for (const Case &c : cases)
        EXPECT_EQ(FlashInterval(c.names), c.ms) << c.names;
}

TEST(RollCallPick, SeededSourceRepeatsAndCoversEveryValue)
{
    SeededRandom a(7), b(7);
    std::set<std::size_t> seen;
    for (int i = 0; i < 500; ++i) {
        const std::size_t x = a.below(5);
        EXPECT_EQ(x, b.below(5));
        ASSERT_LT(x, 5u);
        seen.insert(x);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(a.below(1), 0u);
}

} // namespace
