// The program's own words in the session's language. Chinese is the language they are
// written in; any other session gets the English translation, made with Qt Linguist
// from translations/quorvel_en.ts and built into the program. A session that names no
// language (the C or POSIX locale) keeps the Chinese.
#pragma once

#include <QString>

class QLocale;
class QTranslator;

namespace Translation {

// The translation for `locale`: none for a Chinese or C session (or when none is built in),
// English for any other. Loaded once, for the locale of the first call.
const QTranslator *forLocale(const QLocale &locale);
// The system locale's translation.
const QTranslator *programTranslator();
// `source` (marked with QT_TRANSLATE_NOOP(context, …)) in the session's language. Works
// before the application object exists, as the command line needs.
QString text(const char *context, const char *source);

} // namespace Translation
