#pragma once
// Run-time translation of the Swedish source texts through the gettext catalogue of the
// interface language (locale/<code>/LC_MESSAGES/default.mo beside the program).
// Without a catalogue the source text is returned.
#include <QString>
#include <QStringList>
#include <shared_mutex>

// Marks a text for the catalogue where it is translated later, from a table.
#define N_(text) text

QString Tr(const char *source);
QString Tr(const QString &source);

namespace Translation {
// Loads the catalogue of a language code ("da", "en", "sv", "xx").
void SetLanguage(const QString &code);
QString CurrentLanguage(); // the code set last, empty before the first call
// The system's language as gettext would pick it (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
QString SystemLanguage();
// Work on another thread that translates or formats numbers (a live calculation) holds this
// shared for its length; a language change (texts, number formats, Qt's default locale) takes
// it alone, so neither changes under such work.
std::shared_mutex &LanguageMutex();
} // namespace Translation

// Fills the "%s" and "%d" placeholders of a (translated) text in order, as the source texts
// write them: Format(Tr("Kopia av %s"), {name}).
QString Format(const QString &fmt, const QStringList &args);
