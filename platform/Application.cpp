// Exceptions never cross the event loop: the handler that threw is abandoned, the
// teacher sees the message, and the next event is handled as usual.
#include "Application.h"

#include "Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <cstdio>
#include <exception>

namespace {
std::function<void(const QString &)> &reporter()
{
    static std::function<void(const QString &)> r;
    return r;
}
} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    installQtTranslations(QLocale::system());
    // Our own words: Chinese as written, English in any other session.
    if (const QTranslator *ours = Translation::programTranslator())
        installTranslator(const_cast<QTranslator *>(ours));
}

bool Application::installQtTranslations(const QLocale &locale)
{
    // Qt's own dialogs and buttons (file, colour and font dialogs, message boxes) speak
    // the teacher's language from Debian's qt6-translations-l10n. Without that package,
    // or in an English session, they stay English.
    static QTranslator *installed = nullptr;
    if (installed) {
        removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (locale.language() == QLocale::English || locale.language() == QLocale::C)
        return false;
    auto *translator = new QTranslator;
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    installTranslator(translator);
    installed = translator;
    return true;
}

void Application::setExceptionReporter(std::function<void(const QString &)> r)
{
    reporter() = std::move(r);
}

void Application::reportException(const QString &message)
{
    std::fprintf(stderr, "quorvel: %s\n", qPrintable(message));
    if (reporter())
        reporter()(message);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportException(QCoreApplication::translate("Application", "未知错误"));
    }
    return false;
}

int Application::runToEnd(const std::function<int()> &body)
{
    QString message;
    try {
        return body();
    } catch (const std::exception &e) {
        message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        message = QCoreApplication::translate("Application", "未知错误");
    }
    // Whoever was set to report errors went with the window; the box stands alone.
    setExceptionReporter(nullptr);
    reportException(message);
    QMessageBox box(QMessageBox::Critical, QCoreApplication::translate("Application", "错误"), message, QMessageBox::Ok);
    box.exec();
    return 1;
}
