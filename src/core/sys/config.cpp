/*
 * Stores typed settings as text in an INI file and turns them back into values on reading. Reads
 * and writes meet in Text and SetText, which build the path and handle the file, while ValueKindOf
 * picks the text format from the type of the value or of the default. The flow unit and the
 * feature switches are cached in members when the store is created, so a changed file does not
 * alter them by itself. Factory seeding and the company identity are built on the same reads and
 * writes.
 */
#include "sys/config.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/translate.h"
#include "solvo_version.h"

#include <QFileInfo>
#include <QStringList>

// When reading, the default's type decides how the text is parsed, so 0 and 0.0 as defaults behave
// differently. Types not listed, such as 64-bit integers, are handled as text.
TValueKind ValueKindOf(const QVariant &value) {
  switch (value.typeId()) {
  case QMetaType::Int:
  case QMetaType::Short:
  case QMetaType::Char:
  case QMetaType::SChar:
  case QMetaType::UChar:
  case QMetaType::UShort: return TValueKind::Integer;
  case QMetaType::Double:
  case QMetaType::Float:
  case QMetaType::UInt: return TValueKind::Float;
  case QMetaType::Bool: return TValueKind::Boolean;
  default: return TValueKind::String;
  }
}

TConfig::TConfig()
    : FRegIniFile(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Solvo", "Solvo Designer")) {
  // Anything but 1, including a missing or unreadable value, means per second.
  FFlowUnit = Read("CONFIG", "FLOWUNIT", 0).toInt() == 1 ? fuPerHour : fuPerSecond;
  ReadFeatureSwitches();
}

// The default "0" is a string, so the raw text is compared: " 1 " switches a feature on, while
// "true" or "01" leaves it off.
void TConfig::ReadFeatureSwitches() {
  // A company switches these on by hand in the settings file; the program never writes them.
  FPriceMode = Read("CONFIG", "PriceMode", "0").toString().trimmed() == "1";
  FLccEnabled = Read("CONFIG", "LccEnabled", "0").toString().trimmed() == "1";
  FEnergyEnabled = Read("CONFIG", "EnergyEnabled", "0").toString().trimmed() == "1";
}

// Only the stored values are refreshed. The cached switches follow after ReadFeatureSwitches; the
// cached flow unit stays as it is.
void TConfig::Reload() { FRegIniFile->sync(); }

// Tells a missing key from an empty value through found, which must not be null; both return an
// empty text.
QString TConfig::Text(const QString &section, const QString &key, bool *found) const {
  const QString path = section.isEmpty() ? key : section + "/" + key;
  const QVariant v = FRegIniFile->value(path);
  *found = v.isValid();
  // An unquoted "0,75" in a hand-edited file reads as a list: it is one value.
  if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(',');
  return v.toString();
}

// The file is written only when a value changes: reading commands leave it as it was.
void TConfig::SetText(const QString &section, const QString &key, const QString &text) {
  bool found = false;
  // A missing key also reads as empty, so found is needed for an empty text to be stored the first
  // time. Text has set it by the time it is tested.
  if (Text(section, key, &found) == text && found) return;
  FRegIniFile->setValue(section.isEmpty() ? key : section + "/" + key, text);
  // During seeding the sync is left to SeedFactoryDefaults, which does it once at the end.
  if (!FSeeding) FRegIniFile->sync();
}

// A missing key gives the default untouched, and so does text that does not parse as the default's
// kind, apart from a float default, which comes back as a double.
QVariant TConfig::Read(const QString &section, const QString &key, const QVariant &def) const {
  bool found = false;
  const QString text = Text(section, key, &found);
  if (!found) return def;
  switch (ValueKindOf(def)) {
  case TValueKind::Integer: {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? QVariant(v) : def;
  }
  case TValueKind::Float: {
    double v;
    QString t = text;
    // Stored floats carry a comma, so it is turned into the current separator before parsing:
    // "0,75" becomes "0.75" where a point is in use.
    t.replace(',', FormatSettings().DecimalSeparator);
    return TryStrToFloat(t, v) ? QVariant(v) : QVariant(def.toDouble());
  }
  case TValueKind::Boolean: {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? QVariant(v != 0) : def;
  }
  case TValueKind::String: return text;
  }
  return def;
}

QVariant TConfig::ReadDataType(const QString &section, const QString &key, TValueKind kind) const {
  switch (kind) {
  case TValueKind::Integer: return Read(section, key, 0);
  case TValueKind::Float: return Read(section, key, 0.0);
  case TValueKind::Boolean: return Read(section, key, false);
  case TValueKind::String: return Read(section, key, QString());
  }
  return QVariant();
}

void TConfig::Write(const QString &section, const QString &key, const QVariant &value) {
  switch (ValueKindOf(value)) {
  case TValueKind::Integer: SetText(section, key, QString::number(value.toInt())); break;
  case TValueKind::Float: WriteFloatValue(section, key, value.toDouble()); break;
  case TValueKind::Boolean: SetText(section, key, value.toBool() ? "1" : "0"); break;
  case TValueKind::String: SetText(section, key, value.toString()); break;
  }
}

// A key stored with an empty value counts as not existing, which lets seeding fill it.
bool TConfig::ValueExists(const QString &section, const QString &key) const {
  bool found = false;
  return !Text(section, key, &found).isEmpty();
}

void TConfig::RemoveValue(const QString &section, const QString &key) {
  const QString path = section.isEmpty() ? key : section + "/" + key;
  // A missing key returns here without touching the file.
  if (!FRegIniFile->contains(path)) return;
  FRegIniFile->remove(path);
  FRegIniFile->sync();
}

double TConfig::ReadFloatValue(const QString &section, const QString &key, double def) const {
  return Read(section, key, def).toDouble();
}

void TConfig::WriteFloatValue(const QString &section, const QString &key, double value) {
  // "0.######" written with a decimal comma, whatever the current formats.
  const QChar sep = FormatSettings().DecimalSeparator;
  QString text = FormatFloat("0.######", value);
  text.replace(sep, ',');
  SetText(section, key, text);
}

// Updates the cached value as well as the file, so FlowUnit() answers with the new unit at once.
void TConfig::SetFlowUnit(TFlowUnit unit) {
  FFlowUnit = unit;
  Write("CONFIG", "FLOWUNIT", int(unit));
}

QString TConfig::GetApplicationName() { return QStringLiteral("Solvo Designer"); }

QString TConfig::GetApplicationVersion() { return GetVersionString("FileVersion"); }

// An unknown name gives an empty string, not an error.
QString TConfig::GetVersionString(const QString &name) {
  if (name == "FileVersion" || name == "ProductVersion") return QStringLiteral(SOLVO_VERSION);
  if (name == "ProductName") return GetApplicationName();
  if (name == "CompanyName") return QStringLiteral("Solvo");
  if (name == "FileDescription") return QStringLiteral("Solvo Designer");
  return QString();
}

TConfig &Config() {
  static TConfig config;
  return config;
}

int TConfig::SeedFactoryDefaults(const QString &fileName) {
  if (!QFileInfo::exists(fileName)) return 0;
  const QSettings factory(fileName, QSettings::IniFormat);
  int written = 0;
  // One write of the file for all seeded values.
  FSeeding = true;
  // Clears the flag on every way out, an exception included; if it stayed set, later writes would
  // no longer sync the file.
  struct TSeedingEnd {
    bool &Flag;
    ~TSeedingEnd() { Flag = false; }
  } seedingEnd{FSeeding};
  for (const QString &group : factory.childGroups()) {
    const QString section = group.toUpper();
    const QStringList keys = [&] {
      QStringList list;
      // Takes the keys of this group and cuts off the group name with its slash, so "Group/Key"
      // gives "Key".
      for (const QString &k : factory.allKeys())
        if (k.startsWith(group + "/")) list << k.mid(group.size() + 1);
      return list;
    }();
    bool userHasSection = false;
    // One non-empty value is enough to count the section as the user's, and then none of its
    // defaults are added. CONFIG is exempt and is decided key by key below.
    if (section != "CONFIG")
      for (const QString &k : FRegIniFile->allKeys())
        if (k.startsWith(section + "/") && !FRegIniFile->value(k).toString().isEmpty()) userHasSection = true;
    if (userHasSection) continue;
    for (const QString &key : keys) {
      if (ValueExists(section, key)) continue;
      const QString text = factory.value(group + "/" + key).toString().trimmed();
      // Integer is tried first because whole numbers also parse as floats. "5" is stored as "5",
      // "0.75" goes through WriteFloatValue and becomes "0,75", and anything else is kept as text.
      bool isInt = false, isFloat = false;
      const int i = text.toInt(&isInt);
      const double d = text.toDouble(&isFloat);
      if (isInt)
        Write(section, key, i);
      else if (isFloat)
        WriteFloatValue(section, key, d);
      else
        Write(section, key, text);
      ++written;
    }
  }
  if (written > 0) FRegIniFile->sync();
  return written;
}

namespace {
const char *const CompanySection = "COMPANY";
}

// Blank lines and empty fields are skipped, so no separator stands alone: an address of "A", an
// empty line and "B" with the phone "1" gives "A · B · 1".
QString TCompanyIdentity::ContactLine() const {
  QStringList parts;
  for (const QString &line : Address.split('\n'))
    if (!line.trimmed().isEmpty()) parts << line.trimmed();
  for (const QString &way : {Phone, Email, Web})
    if (!way.trimmed().isEmpty()) parts << way.trimmed();
  return parts.join(QString::fromUtf8(" · "));
}

TCompanyIdentity ReadCompanyIdentity() {
  const TConfig &c = Config();
  const auto text = [&](const char *key) { return c.Read(CompanySection, key, QString()).toString().trimmed(); };
  TCompanyIdentity company;
  company.Name = text("Name");
  company.Address = c.Read(CompanySection, "Address", QString()).toString().trimmed();
  company.Phone = text("Phone");
  company.Email = text("Email");
  company.Web = text("Web");
  company.Logo = text("Logo");
  return company;
}

// An empty name is accepted as no logo. The suffix is tested first, in any letter case, so a
// missing .jpg file is reported for its type; the content is not read.
void CheckCompanyLogo(const QString &fileName) {
  if (fileName.trimmed().isEmpty()) return;
  const QFileInfo info(fileName);
  const QString suffix = info.suffix().toLower();
  if (suffix != "svg" && suffix != "png")
    throw EError(Format(Tr("Logotypen %s är ingen SVG- eller PNG-fil."), {fileName}));
  if (!info.isFile() || !info.isReadable()) throw EError(Format(Tr("Logotypen %s finns inte."), {fileName}));
}

void WriteCompanyIdentity(const TCompanyIdentity &company) {
  // Comes before the first write, so a refused logo leaves the stored identity unchanged.
  CheckCompanyLogo(company.Logo);
  // One line each: a line feed in a name or a telephone number would break the header.
  const auto line = [](const QString &v) { return QString(v).replace('\n', ' ').trimmed(); };
  TConfig &c = Config();
  c.Write(CompanySection, "Name", line(company.Name));
  // The address keeps its line breaks, brought to plain line feeds because ContactLine splits on
  // them.
  c.Write(CompanySection, "Address", QString(company.Address).replace("\r\n", "\n").trimmed());
  c.Write(CompanySection, "Phone", line(company.Phone));
  c.Write(CompanySection, "Email", line(company.Email));
  c.Write(CompanySection, "Web", line(company.Web));
  c.Write(CompanySection, "Logo", line(company.Logo));
}
