// The application object: a QApplication that catches any exception escaping an event
// handler, shows it in a message box and keeps the program running.
#pragma once

#include <QApplication>
#include <functional>

class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Who shows the message of an exception that escaped a handler; the overlay routes
    // it through its dialog seam. Without one it goes to stderr.
    static void setExceptionReporter(std::function<void(const QString &)> reporter);
    static void reportException(const QString &message);
};
