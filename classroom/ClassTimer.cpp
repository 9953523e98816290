// The timer's counting and its widget: the chooser, the digits, the drag and the end.
#include "ClassTimer.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

// A negative duration is taken as 0, and a countdown of 0 is finished from its first moment:
// started from the chooser with both boxes at 0, it rings at the first refresh.
void CountdownModel::startDown(long long now, long long durationMs)
{
    reset();
    m_mode = Mode::Down;
    m_durationMs = std::max(0LL, durationMs);
    m_startedAt = now;
}

void CountdownModel::startUp(long long now)
{
    reset();
    m_mode = Mode::Up;
    m_startedAt = now;
}

// Ignored when already paused, since a second pause would move m_pausedAt forward and count the
// time between the two as running time. A finished countdown can't be paused either.
void CountdownModel::pause(long long now)
{
    if (m_mode == Mode::Idle || m_paused || finished(now))
        return;
    m_paused = true;
    m_pausedAt = now;
}

// The start time stays as it was and the length of the pause is added up instead. Started at 0,
// paused at 4000 and resumed at 10000, m_pausedFor grows by 6000, so at 11000 the elapsed time is
// 5000.
void CountdownModel::resume(long long now)
{
    if (!m_paused)
        return;
    m_paused = false;
    m_pausedFor += now - m_pausedAt;
}

long long CountdownModel::elapsed(long long now) const
{
    // During a pause the clock is read as standing at m_pausedAt, which freezes every value
    // derived from here.
    const long long until = m_paused ? m_pausedAt : now;
    return std::max(0LL, until - m_startedAt - m_pausedFor);
}

// Time left for a countdown, time run for a stopwatch, 0 when idle. The time left stops at exactly
// 0, which finished() compares against.
long long CountdownModel::valueMs(long long now) const
{
    switch (m_mode) {
    case Mode::Down:
        return std::max(0LL, m_durationMs - elapsed(now));
    case Mode::Up:
        return elapsed(now);
    case Mode::Idle:
        break;
    }
    return 0;
}

QString CountdownModel::text(long long now) const
{
    const long long ms = valueMs(now);
    // A countdown shows the second it is in (4.2 s left reads 00:05), a stopwatch the
    // seconds it has completed.
    const long long seconds = m_mode == Mode::Down ? (ms + 999) / 1000 : ms / 1000;
    // 3725 seconds split into 1, 2 and 5 and read 1:02:05; below one hour the hour part is left
    // out, so 125 seconds read 02:05.
    const long long h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

// True in the last kWarningMs of a countdown, paused or not, but no longer at 0, where finished()
// takes over.
bool CountdownModel::warning(long long now) const
{
    if (m_mode != Mode::Down)
        return false;
    const long long left = valueMs(now);
    return left > 0 && left <= kWarningMs;
}

bool CountdownModel::finished(long long now) const { return m_mode == Mode::Down && valueMs(now) == 0; }

// Gives the moment when text() will next differ, on the same clock as now, or -1 when nothing will
// change by itself: idle, paused or finished. A stopwatch at 2300 ms answers now + 700.
long long CountdownModel::nextChange(long long now) const
{
    if (m_mode == Mode::Idle || m_paused || finished(now))
        return -1;
    const long long e = elapsed(now);
    if (m_mode == Mode::Up)
        return now + (1000 - e % 1000);
    // Down: the shown second changes when the time left crosses a whole second.
    const long long left = m_durationMs - e;
    // Must match the rounding up in text(). With 4200 ms left the display reads 00:05 and turns to
    // 00:04 after 200 ms; with exactly 4000 left it already reads 00:04 and holds for a full 1000.
    const long long intoSecond = left % 1000;
    return now + (intoSecond == 0 ? 1000 : intoSecond);
}

namespace {

// Time between two flips of the flash after the end, so a full cycle takes twice this.
constexpr int kFlashMs = 500;

QFont bigFont(int pixels)
{
    QFont f(QStringLiteral("黑体"));
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}

} // namespace

ClassTimer::ClassTimer(QWidget *overlay, std::function<long long()> now, std::function<void()> ring)
    : QFrame(overlay), m_now(std::move(now)), m_ring(std::move(ring))
{
    setObjectName(QStringLiteral("ClassTimer"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    // The selector limits the border and background to the frame itself; without it the labels and
    // buttons inside would inherit them.
    setStyleSheet(QStringLiteral("ClassTimer { background: rgba(250, 250, 250, 235); border: 2px solid #505050;"
                                 " border-radius: 10px; }"));
    auto *chooser = new QWidget(this);
    auto *running = new QWidget(this);
    buildChooser(chooser);
    buildRunning(running);
    // The order of adding fixes the page numbers used elsewhere: 0 is the chooser, 1 the running
    // digits.
    m_pages = new QStackedLayout(this);
    m_pages->addWidget(chooser);
    m_pages->addWidget(running);
    // Each shot leads to refresh(), which works out the next delay and arms the timer again, so
    // the waits follow the clock and small delays don't add up.
    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &ClassTimer::refresh);
    // Needs both pages and m_pages in place, as it switches the page and sizes the frame.
    showChooser();
    show();
    raise();
}

// The button is made without a parent; the layout it is added to hands it to the page, which then
// owns it. It takes no focus, so a tap leaves the keyboard where it was.
QPushButton *ClassTimer::bigButton(const QString &text, const char *name)
{
    auto *b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setFont(bigFont(24));
    // Large enough for a finger on a classroom panel.
    b->setMinimumSize(96, 56);
    return b;
}

void ClassTimer::buildChooser(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *title = new QLabel(QCoreApplication::translate("ClassTimer", "计时器"));
    title->setFont(bigFont(24));
    layout->addWidget(title);
    auto *presets = new QHBoxLayout;
    for (int minutes : {1, 3, 5, 10}) {
        QPushButton *b = bigButton(QCoreApplication::translate("ClassTimer", "%1 分钟").arg(minutes), "TimerPreset");
        b->setProperty("minutes", minutes);
        connect(b, &QPushButton::clicked, this, [this, minutes] { startDown(minutes * 60000LL); });
        presets->addWidget(b);
    }
    layout->addLayout(presets);
    auto *custom = new QHBoxLayout;
    m_minutes = new QSpinBox;
    m_minutes->setObjectName(QStringLiteral("TimerMinutes"));
    m_minutes->setRange(0, 180);
    m_minutes->setValue(2);
    m_minutes->setSuffix(QCoreApplication::translate("ClassTimer", " 分"));
    m_seconds = new QSpinBox;
    m_seconds->setObjectName(QStringLiteral("TimerSeconds"));
    m_seconds->setRange(0, 59);
    m_seconds->setSingleStep(5);
    m_seconds->setSuffix(QCoreApplication::translate("ClassTimer", " 秒"));
    // A spin box's own arrows are too small for a finger: large minus and plus buttons
    // on either side step it instead.
    for (QSpinBox *s : {m_minutes, m_seconds}) {
        s->setFont(bigFont(24));
        s->setMinimumHeight(56);
        s->setAlignment(Qt::AlignCenter);
        s->setButtonSymbols(QAbstractSpinBox::NoButtons);
        // Names the step buttons after their box, such as TimerMinutesDown. The joined bytes live
        // only until the end of each call, which is enough because bigButton copies them into a
        // QString.
        const QByteArray base = s->objectName().toLatin1();
        QPushButton *down = bigButton(QStringLiteral("−"), (base + "Down").constData());
        QPushButton *up = bigButton(QStringLiteral("+"), (base + "Up").constData());
        for (QPushButton *b : {down, up})
            b->setMinimumWidth(56);
        // Stepping stops at the ends of the range: with a step of 5, plus at 58 seconds gives 59
        // and then stays there.
        connect(down, &QPushButton::clicked, s, &QSpinBox::stepDown);
        connect(up, &QPushButton::clicked, s, &QSpinBox::stepUp);
        custom->addWidget(down);
        custom->addWidget(s);
        custom->addWidget(up);
    }
    QPushButton *start = bigButton(QCoreApplication::translate("ClassTimer", "开始"), "TimerStart");
    connect(start, &QPushButton::clicked, this,
            [this] { startDown((m_minutes->value() * 60LL + m_seconds->value()) * 1000); });
    custom->addWidget(start);
    layout->addLayout(custom);
    auto *bottom = new QHBoxLayout;
    QPushButton *up = bigButton(QCoreApplication::translate("ClassTimer", "正计时"), "TimerCountUp");
    connect(up, &QPushButton::clicked, this, &ClassTimer::startUp);
    QPushButton *close = bigButton(QCoreApplication::translate("ClassTimer", "关闭"), "TimerClose");
    // Deletion waits for the event loop, because the button sending this signal is itself a child
    // of the timer being deleted.
    connect(close, &QPushButton::clicked, this, &QWidget::deleteLater);
    bottom->addWidget(up);
    bottom->addStretch();
    bottom->addWidget(close);
    layout->addLayout(bottom);
}

void ClassTimer::buildRunning(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    m_digits = new QLabel;
    m_digits->setObjectName(QStringLiteral("TimerDigits"));
    m_digits->setAlignment(Qt::AlignCenter);
    // Readable from the back of a classroom: at least an eighth of the screen's height.
    const int height = parentWidget() ? parentWidget()->height() : 800;
    // An overlay 1080 high gives digits of 154 pixels; the floor of 48 applies below a height of
    // 336. The size is set once, from the overlay's height at construction.
    m_digits->setFont(bigFont(std::max(48, height / 7)));
    m_digits->setAttribute(Qt::WA_TransparentForMouseEvents); // drags go to the frame
    layout->addWidget(m_digits);
    auto *buttons = new QHBoxLayout;
    m_pause = bigButton(QCoreApplication::translate("ClassTimer", "暂停"), "TimerPause");
    // One button for both directions. The refresh afterwards changes its caption and stops or
    // restarts the tick to match the model.
    connect(m_pause, &QPushButton::clicked, this, [this] {
        const long long t = m_now();
        if (m_model.paused())
            m_model.resume(t);
        else
            m_model.pause(t);
        refresh();
    });
    QPushButton *again = bigButton(QCoreApplication::translate("ClassTimer", "重设"), "TimerAgain");
    connect(again, &QPushButton::clicked, this, &ClassTimer::showChooser);
    QPushButton *close = bigButton(QCoreApplication::translate("ClassTimer", "关闭"), "TimerCloseRunning");
    connect(close, &QPushButton::clicked, this, &QWidget::deleteLater);
    buttons->addWidget(m_pause);
    buttons->addWidget(again);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

// Drops any run under way and clears the ring and flash marks, so the next countdown can ring
// again.
void ClassTimer::showChooser()
{
    m_tick.stop();
    m_model.reset();
    m_rang = false;
    m_flashOn = false;
    m_pages->setCurrentIndex(0);
    fitToContents();
}

bool ClassTimer::showingChooser() const { return m_pages->currentIndex() == 0; }

void ClassTimer::startDown(long long durationMs)
{
    m_model.startDown(m_now(), durationMs);
    showDigits();
}

void ClassTimer::startUp()
{
    m_model.startUp(m_now());
    showDigits();
}

// The model must already be started, since refresh() reads it. The frame is fitted after the
// refresh, so that its size suits the new text.
void ClassTimer::showDigits()
{
    // A typed time leaves the keyboard with the overlay again, for its keys.
    if (parentWidget() && isAncestorOf(QApplication::focusWidget()))
        parentWidget()->setFocus();
    m_rang = false;
    m_flashOn = false;
    m_pages->setCurrentIndex(1);
    refresh();
    fitToContents();
}

QString ClassTimer::digits() const { return m_digits->text(); }

// The single place where the display follows the model; it runs at each tick, at the start of a
// run and at pause or resume, and ends by arming the next tick.
void ClassTimer::refresh()
{
    const long long t = m_now();
    const bool done = m_model.finished(t);
    if (done && !m_rang) {
        // Marked before the call, so a refresh set off by the ring itself could not ring a second
        // time.
        m_rang = true;
        if (m_ring)
            m_ring();
    }
    // Each refresh after the end flips the colours. The mark starts out false, so the first one
    // shows white on red.
    if (done)
        m_flashOn = !m_flashOn;
    const bool red = m_model.warning(t) || done;
    // Only the digits repaint at a tick; the label itself asks for that when its text
    // or colours change.
    m_digits->setText(m_model.text(t));
    const QString colours = done && m_flashOn ? QStringLiteral("color: white; background: #d01010;")
                            : red             ? QStringLiteral("color: #d01010; background: transparent;")
                                              : QStringLiteral("color: #202020; background: transparent;");
    // Setting a style sheet makes the label work out its style again even when the text is equal,
    // hence the comparison.
    if (m_digits->styleSheet() != colours)
        m_digits->setStyleSheet(colours);
    m_pause->setText(m_model.paused() ? QCoreApplication::translate("ClassTimer", "继续") : QCoreApplication::translate("ClassTimer", "暂停"));
    m_pause->setEnabled(!done);
    schedule();
}

void ClassTimer::schedule()
{
    // The clock is read afresh, so time spent ringing or updating the label is already taken off
    // the delay.
    const long long t = m_now();
    if (m_model.finished(t)) {
        m_tick.start(kFlashMs);
        return;
    }
    // A tick that comes a little early finds the same second still showing and simply waits for
    // the rest, at least 1 ms.
    const long long next = m_model.nextChange(t);
    if (next < 0)
        m_tick.stop();
    else
        m_tick.start(int(std::clamp(next - t, 1LL, 1000LL)));
}

void ClassTimer::fitToContents()
{
    adjustSize();
    QWidget *overlay = parentWidget();
    if (!overlay)
        return;
    // Keep the whole timer on the overlay; a new one starts at the top right.
    QPoint at = pos();
    // Only the first call picks the corner; later ones keep the place the timer was dragged to. On
    // an overlay 1920 wide a timer of 600 starts at x = 1296.
    if (!property("placed").toBool()) {
        at = QPoint(overlay->width() - width() - 24, 24);
        setProperty("placed", true);
    }
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
    // timer larger than the overlay then sits at 0.
    at.setX(std::clamp(at.x(), 0, std::max(0, overlay->width() - width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, overlay->height() - height())));
    move(at);
}

void ClassTimer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_grab = event->position().toPoint();
    event->accept();
}

void ClassTimer::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !parentWidget())
        return;
    // The pointer in overlay coordinates less the grab point gives the new top left corner. A
    // timer at (100, 50) grabbed at (10, 10), with the pointer now at (30, 15), moves to (120,
    // 55).
    const QPoint to = mapToParent(event->position().toPoint()) - m_grab;
    move(std::clamp(to.x(), 0, std::max(0, parentWidget()->width() - width())),
         std::clamp(to.y(), 0, std::max(0, parentWidget()->height() - height())));
    event->accept();
}

// The release of any button ends the drag.
void ClassTimer::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    event->accept();
}
