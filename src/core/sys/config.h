#pragma once
// The user's settings: named values in sections, stored as text in an INI file under the
// user's config folder (organisation "Solvo", application "Solvo Designer"). Floats are
// written with a decimal comma whatever the interface language, and read back under any.
#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>

enum TFlowUnit { fuPerSecond = 0, fuPerHour = 1 };

// How a value is stored and read back.
enum class TValueKind { Integer, Float, Boolean, String };
TValueKind ValueKindOf(const QVariant &value);

class TConfig {
public:
  TConfig();

  QVariant Read(const QString &section, const QString &key, const QVariant &def) const;
  QVariant ReadDataType(const QString &section, const QString &key, TValueKind kind) const;
  void Write(const QString &section, const QString &key, const QVariant &value);
  bool ValueExists(const QString &section, const QString &key) const;
  void RemoveValue(const QString &section, const QString &key);
  double ReadFloatValue(const QString &section, const QString &key, double def) const;
  void WriteFloatValue(const QString &section, const QString &key, double value);

  TFlowUnit FlowUnit() const { return FFlowUnit; }
  void SetFlowUnit(TFlowUnit unit);
  // Feature switches: off in the delivered configuration; read from [CONFIG] PriceMode,
  // LccEnabled and EnergyEnabled ("1" on), never written by the program.
  bool PriceMode() const { return FPriceMode; }
  bool LccEnabled() const { return FLccEnabled; }
  bool EnergyEnabled() const { return FEnergyEnabled; }
  void SetPriceMode(bool on) { FPriceMode = on; }
  void SetLccEnabled(bool on) { FLccEnabled = on; }
  void SetEnergyEnabled(bool on) { FEnergyEnabled = on; }
  void ReadFeatureSwitches();

  static QString GetApplicationName();
  static QString GetApplicationVersion();
  static QString GetVersionString(const QString &name); // "FileVersion", "ProductName", ...

  // Fills the user's default sections from the factory defaults shipped with the program
  // (an INI file, "." as decimal separator): a section in which the user has no value yet
  // gets all of the file's values of that section; a section the user has filled stays as
  // it is. The CONFIG section is seeded key by key. Returns how many values were written.
  int SeedFactoryDefaults(const QString &fileName);

  QString FileName() const { return FRegIniFile->fileName(); }
  // Re-reads the file (another process may have written it).
  void Reload();

private:
  QString Text(const QString &section, const QString &key, bool *found) const;
  void SetText(const QString &section, const QString &key, const QString &text);

  std::unique_ptr<QSettings> FRegIniFile;
  TFlowUnit FFlowUnit = fuPerSecond;
  bool FPriceMode = false;
  bool FLccEnabled = false;
  bool FEnergyEnabled = false;
  bool FSeeding = false; // values are being seeded: the file is written once at the end
};

// The process's configuration store, created on first use.
TConfig &Config();

// The company that hands out the documents, from the settings' [COMPANY] section (Name,
// Address, Phone, Email, Web, Logo): every page's header names it. Empty fields print nothing.
struct TCompanyIdentity {
  QString Name;
  QString Address; // lines parted by line feeds
  QString Phone, Email, Web;
  QString Logo; // an SVG or PNG file; empty for none
  // Address and contact ways on one line, parted by " · ".
  QString ContactLine() const;
};
TCompanyIdentity ReadCompanyIdentity();
// Checks the fields (EError naming the field) and stores them.
void WriteCompanyIdentity(const TCompanyIdentity &company);
// EError when the logo is named but is no SVG or PNG file that can be read.
void CheckCompanyLogo(const QString &fileName);
