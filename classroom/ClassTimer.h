// The classroom timer: a countdown (or a stopwatch) in large digits over the ink. The
// counting is a plain model on a clock the caller gives, so tests move time by hand;
// the widget only shows it.
#pragma once

#include <QFrame>
#include <QString>
#include <QTimer>
#include <functional>

class QLabel;
class QPushButton;
class QSpinBox;
class QStackedLayout;

// What the timer shows at a moment, counted from the clock's milliseconds.
class CountdownModel {
public:
    enum class Mode { Idle, Down, Up };

    void startDown(long long now, long long durationMs);
    void startUp(long long now);
    void pause(long long now);
    void resume(long long now);
    void reset() { *this = CountdownModel(); }

    Mode mode() const { return m_mode; }
    bool paused() const { return m_paused; }
    // Milliseconds left (counting down) or gone by (counting up), never below zero.
    long long valueMs(long long now) const;
    // "05:00", "00:09", "1:02:03": whole seconds, a countdown rounded up so it shows
    // 05:00 at its start and 00:00 only at its end.
    QString text(long long now) const;
    // The last ten seconds of a countdown, before its end.
    bool warning(long long now) const;
    bool finished(long long now) const;
    // When the text next changes; -1 when it never will (idle, paused, finished).
    long long nextChange(long long now) const;

    static constexpr long long kWarningMs = 10000;

private:
    long long elapsed(long long now) const;

    Mode m_mode = Mode::Idle;
    long long m_durationMs = 0;
    long long m_startedAt = 0;
    long long m_pausedAt = 0;
    long long m_pausedFor = 0;
    bool m_paused = false;
};

// The timer over the overlay: first a chooser with large buttons (1, 3, 5, 10 minutes,
// any minutes and seconds, or counting up), then the digits, which can be dragged
// anywhere. At zero it flashes, rings once and stays until it is closed. It is a child
// of the overlay, so it is never part of a saved, copied or captured picture, and it
// goes on counting while the overlay is hidden.
class ClassTimer : public QFrame {
    Q_OBJECT
public:
    ClassTimer(QWidget *overlay, std::function<long long()> now, std::function<void()> ring);

    const CountdownModel &model() const { return m_model; }
    // Brings the digits up to the clock; the widget's own timer calls it, tests may too.
    void refresh();
    // The chooser again, for a new time.
    void showChooser();
    void startDown(long long durationMs);
    void startUp();

    QString digits() const;
    bool showingChooser() const;
    bool flashing() const { return m_flashOn; }
    QLabel *digitsLabel() const { return m_digits; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPushButton *bigButton(const QString &text, const char *name);
    void buildChooser(QWidget *page);
    void buildRunning(QWidget *page);
    void showDigits();
    void schedule();
    void fitToContents();

    std::function<long long()> m_now;
    std::function<void()> m_ring;
    CountdownModel m_model;
    QTimer m_tick;
    QStackedLayout *m_pages = nullptr;
    QLabel *m_digits = nullptr;
    QPushButton *m_pause = nullptr;
    QSpinBox *m_minutes = nullptr;
    QSpinBox *m_seconds = nullptr;
    bool m_rang = false;
    bool m_flashOn = false;
    QPoint m_grab;
    bool m_dragging = false;
};
