// Answers the modal dialogs a test opens through real Qt code: a timer hands each new
// modal dialog to the next scripted action, the way a teacher would click it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>

// Answers the modal dialogs that open while it lives, one action each, in order.
class ModalAnswers {
public:
    using Action = std::function<void(QDialog *)>;
    explicit ModalAnswers(std::deque<Action> actions) : m_actions(std::move(actions))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    int answered() const { return m_answered; }
    bool finished() const { return m_actions.empty(); }

private:
    void poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog == m_last || m_actions.empty())
            return;
        m_last = dialog;
        const Action action = std::move(m_actions.front());
        m_actions.pop_front();
        ++m_answered;
        action(dialog);
    }

    QTimer m_timer;
    std::deque<Action> m_actions;
    QPointer<QDialog> m_last;
    int m_answered = 0;
};
