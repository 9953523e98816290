// The one line that offers the last lesson back: its question, a button, and a close
// mark. It never blocks the overlay; Ctrl+R accepts while it shows.
#pragma once

#include <QFrame>

class QPushButton;

class LessonOffer : public QFrame {
    Q_OBJECT
public:
    explicit LessonOffer(QWidget *overlay);
    // Shows the line at the top centre of the overlay.
    void offer();
    QPushButton *acceptButton() const { return m_accept; }

signals:
    void accepted();
    // Put away without accepting (its close mark).
    void dismissed();

private:
    QPushButton *m_accept = nullptr;
};
