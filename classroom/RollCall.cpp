// The random roll call. It runs on a clock, one name per tick, so the window stays
// responsive and any command can end it; each name gives its area back to the
// pixels from before the roll call when the next one comes.
#include "RollCall.h"

#include "Classroom.h"
#include "ListReader.h"
#include "Player.h"
#include "scene/Host.h"
#include "scene/Scene.h"

#include <QFileInfo>
#include <algorithm>
#include <chrono>

TimerClock::TimerClock()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // The step may schedule the next one, replacing m_fire while it runs.
        std::function<void()> fire = std::move(m_fire);
        // Emptied before the call, because a moved-from function's state is unspecified and
        // clearing it afterwards would wipe out what the step scheduled.
        m_fire = nullptr;
        if (fire)
            fire();
    });
}

void TimerClock::schedule(int ms, std::function<void()> fire)
{
    m_fire = std::move(fire);
    m_timer.start(std::max(0, ms));
}

void TimerClock::cancel()
{
    m_timer.stop();
    m_fire = nullptr;
}

SeededRandom::SeededRandom()
{
    std::random_device device;
    const auto now = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    // seed_seq keeps 32 bits of each value, so the clock goes in as two halves.
    std::seed_seq seq{device(), device(), unsigned(now), unsigned(now >> 32)};
    m_engine.seed(seq);
}

std::size_t SeededRandom::below(std::size_t n)
{
    // With n = 0 the upper bound would wrap to the largest size_t; begin() returns before asking
    // when no line can be called.
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_engine);
}

std::size_t CallableLineCount(const ListFile::Lines &lines)
{
    std::size_t count = 0;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (ListFile::hasVisibleItem(lines[i]))
            ++count;
    return count;
}

std::size_t CallableLine(const ListFile::Lines &lines, std::size_t k)
{
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (ListFile::hasVisibleItem(lines[i]) && k-- == 0)
            return i;
    return RollCall::NoLine;
}

int FlashInterval(std::size_t names)
{
    if (names == 0)
        return 300;
    // Whole-number division: 10 names get 250 ms each, 5 would get 500 and are held to 300, 100
    // would get 25 and are raised to 30.
    return int(std::clamp<std::size_t>(2500 / names, 30, 300));
}

RollCall::RollCall() : RollCall(std::make_unique<TimerClock>(), std::make_unique<SeededRandom>()) {}

RollCall::RollCall(std::unique_ptr<RollCallClock> clock, std::unique_ptr<RandomSource> random)
    : m_clock(std::move(clock)), m_random(std::move(random))
{
}

RollCall::~RollCall()
{
    stop();
}

void RollCall::start(Host &form)
{
    if (m_running)
        return;
    Canvas &canvas = form.canvas();
    canvas.Font.Charset = GB2312_CHARSET;
    canvas.Font.Name = QStringLiteral("黑体");
    canvas.Font.Size = 40;
    canvas.Font.Color = clRed;

    const QString path = Classroom::ClassListPath(form);
    if (!QFileInfo::exists(path)) {
        form.dialogs().showMessage(QStringLiteral("考勤数据还未建立！"));
        return;
    }
    // The list may come later than asked for; by then this roll call may be gone.
    const std::weak_ptr<int> alive = m_alive;
    form.listReader().read(QStringLiteral("N28"), path, [this, alive, &form](ListReader::Result r) {
        if (alive.expired())
            return;
        if (r.result != ListFile::LoadResult::Ok) {
            form.dialogs().messageBox(r.message, QStringLiteral("错误"));
            return;
        }
        begin(form, std::move(r.lines));
    });
}

void RollCall::begin(Host &form, ListFile::Lines lines)
{
    if (m_running)
        return;
    const std::size_t callable = CallableLineCount(lines);
    if (callable == 0)
        return;
    // Chosen before the first name shows, since the interval depends on how many names lead up to
    // the end of this line.
    m_called = CallableLine(lines, m_random->below(callable));

    std::size_t names = 0;
    // Empty items count too, since showNext() spends a tick on each.
    for (std::size_t i = 1; i <= m_called; ++i)
        ListFile::forEachItem(lines[i], [&names](const QString &) { ++names; });
    m_interval = FlashInterval(names);

    m_form = &form;
    m_lines = std::move(lines);
    m_line = 0;
    m_items.clear();
    m_next = 0;
    m_before = form.canvasImage(); // shared until the canvas is next painted
    m_shown = {};
    m_running = true;
    showNext();
}

void RollCall::showNext()
{
    // A loop, since a blank line gives no items and must not take a tick.
    while (m_next >= m_items.size()) {
        if (++m_line > m_called) {
            finish();
            return;
        }
        m_items = ListFile::splitItems(m_lines[m_line]);
        m_next = 0;
    }
    Canvas &canvas = m_form->canvas();
    const QString name = Player::VisiblePart(m_items[m_next++], canvas);
    // Restored before drawing, or the end of a longer name would stick out from behind a shorter
    // one.
    if (m_shown.Right > m_shown.Left)
        canvas.CopyRect(m_shown, m_before, m_shown);
    canvas.TextOut(0, 0, name);
    if (name.isEmpty()) {
        m_shown = {};
    } else {
        // Some glyphs reach a little past their advance.
        const int h = canvas.TextHeight(name);
        // A name 120 wide and 60 high gives a rectangle reaching to x = 137.
        m_shown = {0, 0, canvas.TextWidth(name) + h / 4 + 2, h};
    }
    // The last item gets no further tick, so nothing restores the pixels beneath it and it stays
    // on show.
    if (m_line == m_called && m_next >= m_items.size())
        finish();
    else
        m_clock->schedule(m_interval, [this] { showNext(); });
}

void RollCall::finish()
{
    m_running = false;
    // This may run inside a clock step; TimerClock has already moved that step out of m_fire, so
    // cancelling does not destroy it while it runs.
    m_clock->cancel();
    m_lines = ListFile::Lines();
    m_items.clear();
    m_before = QImage();
}

void RollCall::stop()
{
    if (m_clock)
        m_clock->cancel();
    if (m_running)
        finish();
}
