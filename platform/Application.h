// The application object: a QApplication that catches any exception escaping an event
// handler, shows it in a message box and keeps the program running.
#pragma once

#include <QApplication>
#include <functional>

class QLocale;

class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    // Loads Qt's own translations for `locale` in place of any loaded before; false
    // when there are none for it (an English session, or the package is missing).
    static bool installQtTranslations(const QLocale &locale);

    // Who shows the message of an exception that escaped a handler; the overlay routes
    // it through its dialog seam. Without one it goes to stderr.
    static void setExceptionReporter(std::function<void(const QString &)> reporter);
    static void reportException(const QString &message);

    // Runs the program's start and its event loop. An exception that escapes them (the
    // window failing to be built, say) is shown in a message box, with the same line on
    // stderr, and the program ends with status 1.
    static int runToEnd(const std::function<int()> &body);
};
