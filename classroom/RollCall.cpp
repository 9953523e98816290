// The random roll call. It runs on a clock, one name per tick, so the window stays
// responsive and any command can end it; each name gives its area back to the
// pixels from before the roll call when the next one comes. Who is called comes
// from the class's rounds, kept in the data folder.
#include "RollCall.h"

#include "ListReader.h"
#include "Player.h"
#include "ClassroomHost.h"
#include "platform/Canvas.h"
#include "platform/DevicePixels.h"
#include "scene/Scene.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>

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

namespace {
constexpr int kFlashMs = 2500;

// The pixels of an area given in logical pixels, at the image's own resolution.
QImage crop(const QImage &image, const TRect &r)
{
    const qreal dpr = image.devicePixelRatio();
    QImage out = image.copy(scaledToDevice(QRect(r.Left, r.Top, r.Width(), r.Height()), dpr));
    out.setDevicePixelRatio(dpr);
    return out;
}

// The called name's size in points: 40, and on a screen of 1080 rows or more as large as
// it takes for a full-height character to stand a tenth of the screen tall, since 40
// points are lost at the back of a room facing a projector; then times the display
// size. Measured on the canvas's own font (its face and its point-to-pixel rule).
int NameFontSize(RasterCanvas &canvas, int screenHeight, qreal scale)
{
    constexpr int kUsual = 40;
    int size = kUsual;
    if (screenHeight >= 1080) {
        const int want = (screenHeight + 9) / 10;
        const int saved = canvas.Font.Size;
        canvas.Font.Size = std::max(kUsual, want * 72 / 96);
        const auto ink = [&canvas] {
            return QFontMetrics(canvas.qfont()).tightBoundingRect(QStringLiteral("国")).height();
        };
        for (int tries = 0; tries < 200 && ink() < want; ++tries)
            ++canvas.Font.Size;
        size = canvas.Font.Size;
        canvas.Font.Size = saved;
    }
    return std::max(1, qRound(size * scale));
}

constexpr int kShortestMs = 30;
// Lists up to this many lines are worked out in place, in a few milliseconds.
constexpr std::size_t kPrepareInPlace = 50000;
const QString kErrorCaption = QCoreApplication::translate("RollCall", "错误");
} // namespace

int FlashInterval(std::size_t names)
{
    if (names == 0)
        return 300;
    return int(std::clamp<std::size_t>(kFlashMs / names, kShortestMs, 300));
}

std::vector<std::size_t> FlashSelection(std::size_t names)
{
    // At the shortest interval, this many names fill the flash.
    const std::size_t most = 1 + kFlashMs / kShortestMs;
    const std::size_t shown = std::min(names, most);
    std::vector<std::size_t> out;
    out.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i)
        out.push_back(shown == 1 ? names - 1 : i * (names - 1) / (shown - 1));
    return out;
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

void RollCall::notify(const QString &text)
{
    if (m_notice)
        m_notice(text);
    else if (m_host)
        m_host->showNotice(text);
    else
        std::fprintf(stderr, "quorvel: %s\n", text.toLocal8Bit().constData());
}

RollSession &RollCall::session(const ClassroomHost &form)
{
    if (!m_session || m_session->dataDir() != form.dataDir()) {
        m_session = std::make_unique<RollSession>(
            form.dataDir(), *m_random, [this] { return m_now ? m_now() : QDateTime::currentDateTime(); },
            [this](const QString &text) { notify(text); });
    }
    return *m_session;
}

void RollCall::withClass(ClassroomHost &form, const QString &command, const UseClass &use)
{
    QString chosen = m_unsavedChoice;
    if (chosen.isEmpty())
        chosen = RollFiles::ChosenClassList(form.dataDir());
    const QString path = chosen.isEmpty() ? RollFiles::DefaultClassList(form.dataDir()) : chosen;
    if (!QFileInfo::exists(path)) {
        if (chosen.isEmpty())
            form.dialogs().showMessage(QCoreApplication::translate("RollCall", "考勤数据还未建立！"));
        else
            form.dialogs().messageBox(
                QCoreApplication::translate("RollCall", "找不到班级名单“%1”。请用“选择班级…”重新选择。").arg(path), kErrorCaption);
        return;
    }
    // The list may come later than asked for; by then this roll call may be gone.
    const std::weak_ptr<int> alive = m_alive;
    form.listReader().read(command, path, [alive, &form, path, use](ListReader::Result r) {
        if (alive.expired())
            return;
        if (r.result != ListFile::LoadResult::Ok) {
            form.dialogs().messageBox(r.message, kErrorCaption);
            return;
        }
        use(path, std::move(r.lines));
    });
}

void RollCall::start(ClassroomHost &form)
{
    if (m_running)
        return;
    m_host = &form;
    Canvas &canvas = form.canvas();
    canvas.Font.Charset = GB2312_CHARSET;
    canvas.Font.Name = QStringLiteral("黑体");
    canvas.Font.Size = NameFontSize(form.canvas(), form.ScreenRect.Height(), form.UiScale);
    canvas.Font.Color = clRed;

    withClass(form, QStringLiteral("N28"),
              [this, &form](const QString &path, ListFile::Lines lines) { begin(form, path, std::move(lines)); });
}

void RollCall::begin(ClassroomHost &form, const QString &path, ListFile::Lines lines)
{
    if (m_running)
        return;
    RollSession &rounds = session(form);
    if (m_preparing)
        return;
    if (lines.size() > kPrepareInPlace && !rounds.isPrepared(path, lines)) {
        // A long list the first time: its students are worked out on a thread of their
        // own (most of a second for a million names) and the call goes on once they
        // are, so the window never waits for them.
        m_preparing = true;
        auto promise = std::make_shared<QPromise<std::shared_ptr<RollSession::Prepared>>>();
        auto *watcher = new QFutureWatcher<std::shared_ptr<RollSession::Prepared>>(m_waiting.get());
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [this, watcher, &form, path, lines] {
            m_preparing = false;
            watcher->deleteLater();
            if (watcher->future().resultCount() > 0)
                session(form).adopt(watcher->future().result());
            begin(form, path, lines);
        });
        watcher->setFuture(promise->future());
        QThreadPool::globalInstance()->start([promise, path, lines] {
            promise->start();
            promise->addResult(RollSession::prepare(path, lines));
            promise->finish();
        });
        return;
    }
    const ClassStudents &students = rounds.students(path, lines);
    if (students.size() == 0)
        return;
    const std::size_t called = rounds.call(path, lines);
    if (called == RollSession::NoLine) {
        form.dialogs().showMessage(
            QCoreApplication::translate("RollCall", "全班同学今天都标为缺席，没有可以提问的人。可以在“缺席设置…”里修改。"));
        return;
    }
    m_called = called;
    // A notice that the call could not be saved stays up instead of this one.
    if (!rounds.toldJustNow())
        notify(QCoreApplication::translate("RollCall", "随机提问：%1，第 %2 轮").arg(QFileInfo(path).fileName()).arg(rounds.round()));

    // The names of the students up to the called one, as they come in the list; a long
    // list gives an even selection of them so the flash stays short. The students are
    // the session's, worked out once per list, so a call costs little at any length.
    const std::size_t upTo =
        std::size_t(std::upper_bound(students.lines.begin(), students.lines.end(), called) - students.lines.begin());
    std::size_t total = 0;
    for (std::size_t s = 0; s < upTo; ++s)
        total += std::size_t(students.items[s].size());
    const std::vector<std::size_t> shown = FlashSelection(total);
    m_names.clear();
    m_names.reserve(qsizetype(shown.size()));
    std::size_t n = 0;
    auto next = shown.begin();
    for (std::size_t s = 0; s < upTo && next != shown.end(); ++s) {
        const QStringList &items = students.items[s];
        // Whole students are passed over without looking at their names.
        if (*next >= n + std::size_t(items.size())) {
            n += std::size_t(items.size());
            continue;
        }
        for (const QString &item : items) {
            if (next != shown.end() && *next == n) {
                m_names.push_back(item);
                ++next;
            }
            ++n;
        }
    }
    m_interval = FlashInterval(std::size_t(m_names.size()));

    // The name the last roll call left in the corner goes first, unless something
    // was drawn over it since: a short name must not sit on the tail of a long one.
    if (m_left.Right > m_left.Left && m_leftOn == &form && crop(form.canvasImage(), m_left) == m_leftDrawn)
        form.canvas().CopyRect(m_left, m_leftUnder, {0, 0, m_left.Width(), m_left.Height()});
    m_left = {};
    m_leftDrawn = m_leftUnder = QImage();

    m_form = &form;
    m_next = 0;
    m_before = form.canvasImage(); // shared until the canvas is next painted
    m_shown = {};
    m_running = true;
    showNext();
}

void RollCall::showNext()
{
    if (m_next >= m_names.size()) {
        finish();
        return;
    }
    Canvas &canvas = m_form->canvas();
    const QString name = Player::VisiblePart(m_names[m_next++], canvas);
    if (m_shown.Right > m_shown.Left)
        canvas.CopyRect(m_shown, m_before, m_shown);
    canvas.TextOut(0, 0, name);
    if (name.isEmpty()) {
        m_shown = {};
    } else {
        // Some glyphs reach a little past their advance.
        const int h = canvas.TextHeight(name);
        m_shown = {0, 0, canvas.TextWidth(name) + h / 4 + 2, h};
    }
    if (m_next >= m_names.size())
        finish();
    else
        m_clock->schedule(m_interval, [this] { showNext(); });
}

void RollCall::finish()
{
    if (m_form && m_shown.Right > m_shown.Left) {
        m_left = m_shown;
        m_leftOn = m_form;
        m_leftDrawn = crop(m_form->canvasImage(), m_shown);
        m_leftUnder = crop(m_before, m_shown);
    }
    m_running = false;
    m_clock->cancel();
    m_names.clear();
    m_before = QImage();
}

void RollCall::stop()
{
    if (m_clock)
        m_clock->cancel();
    if (m_running)
        finish();
}

void RollCall::chooseClass(ClassroomHost &form)
{
    m_host = &form;
    QString current = m_unsavedChoice;
    if (current.isEmpty())
        current = RollFiles::ClassList(form.dataDir());
    QString path = current;
    if (!form.dialogs().openFile(QCoreApplication::translate("RollCall", "班级名单|*.txt;*.csv|所有文件|*"), QString(), path))
        return;
    // The same checks as a roll call makes, so a list that cannot be used is never chosen.
    const std::weak_ptr<int> alive = m_alive;
    form.listReader().read(QStringLiteral("ChooseClass"), path, [this, alive, &form, path](ListReader::Result r) {
        if (alive.expired())
            return;
        if (r.result != ListFile::LoadResult::Ok) {
            form.dialogs().messageBox(r.message, kErrorCaption);
            return;
        }
        rememberClass(form, path, r.lines);
    });
}

void RollCall::rememberClass(ClassroomHost &form, const QString &path, const ListFile::Lines &lines)
{
    QString error;
    if (RollFiles::RememberClassList(form.dataDir(), path, error)) {
        m_unsavedChoice.clear();
    } else {
        m_unsavedChoice = RollFiles::ListKey(path);
        form.dialogs().messageBox(
            QCoreApplication::translate("RollCall", "%1。这个班级只在本次使用，下次启动时不会记住。").arg(error), kErrorCaption);
    }
    const std::size_t students = CallableLineCount(lines);
    if (students == 0)
        notify(QCoreApplication::translate("RollCall", "班级：%1，名单里还没有学生（第一行是标题）").arg(QFileInfo(path).fileName()));
    else
        notify(QCoreApplication::translate("RollCall", "班级：%1，%2 名学生").arg(QFileInfo(path).fileName()).arg(students));
}

void RollCall::editAbsent(ClassroomHost &form)
{
    m_host = &form;
    withClass(form, QStringLiteral("Absence"),
              [this, &form](const QString &path, ListFile::Lines lines) { askAbsent(form, path, lines); });
}

void RollCall::askAbsent(ClassroomHost &form, const QString &path, const ListFile::Lines &lines)
{
    RollSession &rounds = session(form);
    const ClassStudents &students = rounds.students(path, lines);
    if (students.size() == 0) {
        form.dialogs().showMessage(QCoreApplication::translate("RollCall", "班级名单里还没有学生。"));
        return;
    }
    QStringList names;
    names.reserve(qsizetype(students.size()));
    for (const QStringList &items : students.items) {
        // A line with several items shows them all, so equal names can be told apart.
        QString name = items.join(QLatin1Char(' '));
        if (name.size() > 100)
            name = name.left(100) + QStringLiteral("…");
        names << name;
    }
    std::vector<bool> marks = rounds.absentMarks(path, lines);
    if (!form.dialogs().chooseAbsent(names, marks))
        return;
    marks.resize(students.size(), false);
    rounds.setAbsent(path, lines, marks);
    const auto absent = std::count(marks.begin(), marks.end(), true);
    if (!rounds.toldJustNow())
        notify(absent == 0 ? QCoreApplication::translate("RollCall", "全部出席")
                           : QCoreApplication::translate("RollCall", "今天缺席 %1 人，随机提问不会叫到他们").arg(absent));
}

void RollCall::restartRound(ClassroomHost &form)
{
    m_host = &form;
    withClass(form, QStringLiteral("RestartRound"), [this, &form](const QString &path, ListFile::Lines lines) {
        if (CallableLineCount(lines) == 0)
            return;
        RollSession &rounds = session(form);
        const int round = rounds.restartRound(path, lines);
        if (!rounds.toldJustNow())
            notify(QCoreApplication::translate("RollCall", "%1：第 %2 轮开始，每人都可能被叫到").arg(QFileInfo(path).fileName()).arg(round));
    });
}
