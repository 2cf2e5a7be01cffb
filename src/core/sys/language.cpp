#include "sys/language.h"
#include "sys/config.h"
#include "sys/debuglog.h"
#include "sys/formats.h"
#include "sys/translate.h"

#include <QLocale>

const TLanguage LanguageTable[LanguageCount] = {
    {"da", 0x0406, N_("Danska")},
    {"en", 0x0409, N_("Engelska")},
    {"sv", 0x041D, N_("Svenska")},
    {"xx", 0x041D, N_("Översättningsindex")}, // translators' index; formats like Swedish
};

namespace {

struct TLocaleFormats {
  unsigned LocaleId;
  QChar Decimal;
  QString Thousands;
  QString ShortDate;
  QLocale::Language QtLanguage;
  QLocale::Territory QtTerritory;
};

// The formats of the locale ids the table uses.
const TLocaleFormats LocaleFormats[] = {
    {0x0406, ',', ".", "dd-MM-yyyy", QLocale::Danish, QLocale::Denmark},
    // English documents go to European customers: ISO dates, not the American order.
    {0x0409, '.', ",", "yyyy-MM-dd", QLocale::English, QLocale::UnitedStates},
    {0x041D, ',', QString(QChar(0x00A0)), "yyyy-MM-dd", QLocale::Swedish, QLocale::Sweden},
};

void ApplyFormats(const TLocaleFormats &f) {
  const std::unique_lock lock(Translation::LanguageMutex());
  TFormatSettings &s = FormatSettings();
  s.DecimalSeparator = f.Decimal;
  s.ThousandSeparator = f.Thousands;
  s.ShortDateFormat = f.ShortDate;
  QLocale::setDefault(QLocale(f.QtLanguage, f.QtTerritory));
}

} // namespace

int IndexOfLanguage(const QString &code) {
  for (int i = 0; i < LanguageCount; ++i)
    if (code == QLatin1String(LanguageTable[i].Code)) return i;
  return -1;
}

void ApplyLanguageFormats(const QString &code) {
  const int index = IndexOfLanguage(code);
  if (index >= 0) {
    for (const TLocaleFormats &f : LocaleFormats)
      if (f.LocaleId == LanguageTable[index].LocaleId) return ApplyFormats(f);
  }
  // Not in the table: the system's own formats.
  const QLocale system = QLocale::system();
  TLocaleFormats f{0,
                   system.decimalPoint().at(0),
                   system.groupSeparator(),
                   system.dateFormat(QLocale::ShortFormat),
                   system.language(),
                   system.territory()};
  ApplyFormats(f);
}

void SetLanguage(int index) {
  if (index < 0 || index >= LanguageCount) index = 0;
  const QString code = QLatin1String(LanguageTable[index].Code);
  Translation::SetLanguage(code);
  ApplyLanguageFormats(code);
  Config().Write(QString(), "LangCode", code);
}

void SelectStartupLanguage(const QString &code) {
  QString wanted = code.isEmpty() ? Config().Read(QString(), "LangCode", QString()).toString() : code;
  int index = IndexOfLanguage(wanted);
  if (index < 0) index = IndexOfLanguage(Translation::SystemLanguage().left(2).toLower());
  if (index < 0) index = IndexOfLanguage("en");
  SetLanguage(index);
}

void GetLanguageNames(QStringList &list) {
  list.clear();
  for (const TLanguage &l : LanguageTable) list << Tr(l.DisplayName);
}

QString GetLanguageName(int index) { return Tr(LanguageTable[index].DisplayName); }

bool LanguageOffered(int index) { return index != IndexOfLanguage("xx") || Debug().IsDebugMode(); }
