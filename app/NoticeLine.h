// The overlay's notice line: one short sentence at the top centre of the screen for a
// few seconds. It never takes the keyboard or the pointer, and it is never part of a
// picture the program saves or captures.
#pragma once

#include <QLabel>
#include <QTimer>

class NoticeLine : public QLabel {
    Q_OBJECT
public:
    static constexpr int DefaultDurationMs = 5000;

    explicit NoticeLine(QWidget *overlay);

    // Shows `text` in place of any notice on show, for durationMs from now.
    void say(const QString &text);
    // How long a notice stays; tests shorten it.
    void setDuration(int ms) { m_durationMs = ms; }
    int duration() const { return m_durationMs; }
    // The display size: the text and its margins grow with it.
    void setScale(qreal scale);

private:
    void place();

    QTimer m_timer;
    qreal m_scale = 1.0;
    int m_durationMs = DefaultDurationMs;
};
