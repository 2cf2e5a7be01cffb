#include "sys/translate.h"
#include "sys/paths.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <boost/locale.hpp>
#include <locale>
#include <memory>
#include <mutex>

namespace {
struct TCatalogue {
  QString Code;
  std::locale Locale = std::locale::classic();
  bool Loaded = false;
};
TCatalogue &Catalogue() {
  static TCatalogue c;
  return c;
}
} // namespace

QString Tr(const char *source) {
  const TCatalogue &c = Catalogue();
  if (!c.Loaded || !source || !*source) return QString::fromUtf8(source);
  return QString::fromStdString(boost::locale::gettext(source, c.Locale));
}

QString Tr(const QString &source) {
  if (source.isEmpty()) return source;
  return Tr(source.toUtf8().constData());
}

namespace Translation {

namespace {
// Qt's own texts (the file and print dialogs' buttons and labels) from Qt's catalogues in the
// same language; the translators' index language has none, so Qt's English shows there.
void UseQtTranslations(const QString &code) {
  static QTranslator *qt = nullptr;
  QCoreApplication *app = QCoreApplication::instance();
  if (!app) return;
  if (qt) {
    QCoreApplication::removeTranslator(qt);
    delete qt;
    qt = nullptr;
  }
  auto translator = std::make_unique<QTranslator>();
  if (code.isEmpty() || code == "xx" ||
      !translator->load("qt_" + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return;
  qt = translator.release();
  QCoreApplication::installTranslator(qt);
}
} // namespace

std::shared_mutex &LanguageMutex() {
  static std::shared_mutex mutex;
  return mutex;
}

void SetLanguage(const QString &code) {
  TCatalogue loaded;
  loaded.Code = code;
  try {
    boost::locale::generator gen;
    gen.categories(boost::locale::message_facet);
    gen.add_messages_path(Paths::LocaleFolder().toStdString());
    gen.add_messages_domain("default");
    loaded.Locale = gen((code.isEmpty() ? QString("C") : code).toStdString() + ".UTF-8");
    loaded.Loaded = true;
  } catch (const std::exception &) {
    loaded.Locale = std::locale::classic(); // no usable catalogue: the source texts are shown
    loaded.Loaded = false;
  }
  {
    const std::unique_lock lock(LanguageMutex());
    Catalogue() = loaded;
  }
  UseQtTranslations(code);
}

QString CurrentLanguage() { return Catalogue().Code; }

QString SystemLanguage() {
  for (const char *var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString v = qEnvironmentVariable(var);
    if (!v.isEmpty()) return v.split(':').first();
  }
  return QString();
}

} // namespace Translation

QString Format(const QString &fmt, const QStringList &args) {
  QString out;
  int next = 0;
  for (qsizetype i = 0; i < fmt.size(); ++i) {
    if (fmt[i] == '%' && i + 1 < fmt.size()) {
      const QChar c = fmt[i + 1];
      if ((c == 's' || c == 'd') && next < args.size()) {
        out += args[next++];
        ++i;
        continue;
      }
      if (c == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += fmt[i];
  }
  return out;
}
