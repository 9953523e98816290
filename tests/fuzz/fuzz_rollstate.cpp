// Any bytes as a roll call's saved round: reading must never crash, and whatever it
// gives must leave a list whose rounds still work (each present student once a round).
#include "classroom/RollRounds.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace {
// Numbers in turn from a fixed sequence: the fuzzer drives only the file's bytes.
struct Counter : RandomSource {
    std::size_t n = 0;
    std::size_t below(std::size_t k) override { return (n++ * 7) % k; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString list = QStringLiteral("/classes/kq.txt");
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    RollState state;
    RollState::fromJson(bytes, list, state);
    // Some students share items, as two students of one name do.
    RollBook book(StudentKeys({{"张三"}, {"李四"}, {"张三"}, {"1", "王五"}, {""}, {"赵六"}}));
    book.restore(state);
    const QDate today(2026, 3, 2);
    Counter random;
    const std::size_t present = book.presentCount(today);
    if (present == 0) {
        if (book.pick(random, today) != RollBook::NoStudent)
            std::abort();
        return 0;
    }
    // A whole new round calls each present student once.
    book.newRound();
    std::set<std::size_t> called;
    for (std::size_t i = 0; i < present; ++i) {
        const std::size_t k = book.pick(random, today);
        if (k >= book.size() || book.absent(k, today) || !called.insert(k).second)
            std::abort();
    }
    // What it saves reads back the same.
    RollState again;
    if (!RollState::fromJson(book.state().toJson(list), list, again) || again.round != book.round() ||
        again.called.size() != book.calledCount())
        std::abort();
    return 0;
}
