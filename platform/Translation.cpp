// Loading the built-in translation and looking words up in it.
#include "Translation.h"

#include <QLocale>
#include <QTranslator>
#include <memory>

namespace Translation {

const QTranslator *forLocale(const QLocale &locale)
{
    static std::unique_ptr<QTranslator> loaded;
    static bool tried = false;
    if (!tried) {
        tried = true;
        // The C and POSIX locales name no language (CI, cron, a bare `env -i`): the
        // program then speaks as written.
        if (locale.language() != QLocale::Chinese && locale.language() != QLocale::C) {
            auto t = std::make_unique<QTranslator>();
            if (t->load(QStringLiteral(":/i18n/quorvel_en.qm")))
                loaded = std::move(t);
        }
    }
    return loaded.get();
}

const QTranslator *programTranslator() { return forLocale(QLocale::system()); }

QString text(const char *context, const char *source)
{
    if (const QTranslator *t = programTranslator()) {
        const QString translated = t->translate(context, source);
        if (!translated.isEmpty())
            return translated;
    }
    return QString::fromUtf8(source);
}

} // namespace Translation
