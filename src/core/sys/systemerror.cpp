#include "sys/systemerror.h"
#include "sys/translate.h"

#include <QDir>

QString FileProblem(const QString &systemText) {
  static const struct {
    const char *System, *Reason;
  } reasons[] = {
      {"No such file or directory", N_("mappen eller filen finns inte")},
      {"Permission denied", N_("behörighet saknas")},
      {"Operation not permitted", N_("behörighet saknas")},
      {"No space left on device", N_("disken är full")},
      {"Disk quota exceeded", N_("diskkvoten är slut")},
      {"Read-only file system", N_("filsystemet är skrivskyddat")},
      {"Is a directory", N_("namnet är en mapp")},
      {"Not a directory", N_("en del av sökvägen är ingen mapp")},
      {"File name too long", N_("namnet är för långt")},
      {"Input/output error", N_("läs- eller skrivfel på disken")},
  };
  for (const auto &r : reasons)
    if (systemText.trimmed().compare(QLatin1String(r.System), Qt::CaseInsensitive) == 0) return Tr(r.Reason);
  // The program's own reasons are translated already.
  if (systemText == Tr(NotARegularFileText) || systemText == Tr(NotAPictureText)) return systemText;
  return QString();
}

QString CannotWriteFile(const QString &path, const QString &systemText) {
  const QString shown = QDir::toNativeSeparators(path);
  const QString reason = FileProblem(systemText);
  return reason.isEmpty() ? Format(Tr("Filen %s kan inte skrivas."), {shown})
                          : Format(Tr("Filen %s kan inte skrivas: %s"), {shown, reason});
}

QString CannotReadPicture(const QString &path, const QString &systemText) {
  const QString shown = QDir::toNativeSeparators(path);
  const QString reason = FileProblem(systemText);
  return reason.isEmpty() ? Format(Tr("Kan inte läsa bilden %s."), {shown})
                          : Format(Tr("Kan inte läsa bilden %s: %s"), {shown, reason});
}
