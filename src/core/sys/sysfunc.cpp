#include "sys/sysfunc.h"
#include "data/datamgr.h"
#include "data/datamodule.h"
#include "sys/config.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/translate.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

const char *const AggregatePartTables[9] = {"calc_fan", "calc_filter", "calc_kspjall",
                                            "calc_kyl", "calc_varm",   "calc_vvx",
                                            "fan_type_data", "kyl_data", "varm_data"};
const char *const AggregateTables[10] = {"acc_data", "AGG",      "AGG_INFO",      "AGG_PART",
                                         "dim_data", "calc_agg", "energi_data",   "lcc_data",
                                         "ECODESIGN_DATA", "FREEROWS"};

namespace {
void DeleteRows(const char *const *tables, int count, int aggId) {
  IDBQuery qHandle = dmData().GetProjQuery();
  QSqlQuery &q = qHandle->Query();
  for (int i = 0; i < count; ++i)
    Exec(q, QString("delete from %1 where AGG_ID=?").arg(tables[i]), {aggId});
}
} // namespace

void DeleteAggregatePartRows(int aggId) { DeleteRows(AggregatePartTables, 9, aggId); }
void DeleteAggregateRows(int aggId) { DeleteRows(AggregateTables, 10, aggId); }

QString AirStreamCode(TAirStream airStream) {
  switch (airStream) {
  case AsIn: return "T";
  case AsOut: return "F";
  default: return QString();
  }
}

QString AirStreamName(TAirStream airStream) {
  switch (airStream) {
  case AsIn: return Tr("Tilluft");
  case AsOut: return Tr("Frånluft");
  default: return QString();
  }
}

QString AirStreamExtCode(TAirStreamExt ext) {
  switch (ext) {
  case aseOutdoor: return "UL";
  case aseSupply: return "TL";
  case aseExtract: return "FL";
  case aseExhaust: return "AL";
  default: return QString();
  }
}

QString AirStreamExtName(TAirStreamExt ext) {
  switch (ext) {
  case aseOutdoor: return Tr("Uteluft");
  case aseSupply: return Tr("Tilluft");
  case aseExtract: return Tr("Frånluft");
  case aseExhaust: return Tr("Avluft");
  default: return QString();
  }
}

TSide InspSideFromDb(int value) { return value == 1 ? sLeft : sRight; }
int InspSideToDb(TSide side) { return side == sLeft ? 1 : 0; }
TSide SaPlacementFromDb(int value) { return value == 0 ? sTop : sBottom; }
int SaPlacementToDb(TSide side) { return side == sBottom ? 1 : 0; }

namespace {
QString QueryText(const QString &sql, const QVariantList &params) {
  IDBQuery qHandle = dmData().GetSysQuery();
  QSqlQuery &q = qHandle->Query();
  Exec(q, sql, params);
  return q.next() ? q.value(0).toString() : QString();
}
} // namespace

QString GetFanTypeText(const TDataList &techData, const TDataList &calcData) {
  const QString name = Tr(QueryText("select fan_type_name from fan_type where fan_type_id = ?",
                                    {techData["FAN_TYPE_ID"].AsInteger()}));
  const int count = calcData["FAN_COUNT"].AsInteger();
  return count > 1 ? QString::number(count) + " x " + name : name;
}

QString GetFanMotorType(const TDataList &techData) {
  const QVariant v = dmData().SysLookup("FAN_TYPE", "FAN_TYPE_ID", techData["FAN_TYPE_ID"].AsInteger(),
                                        "FAN_MOTOR_TYPE");
  return v.isNull() ? QString("0") : v.toString();
}

QString GetHeaterTypeName(int heaterTypeId) {
  return Tr(dmData().SysLookup("HEATER_TYPE", "HEATER_TYPE_ID", heaterTypeId, "HEATER_TYPE").toString());
}

QString GetVVXName(int serieId, int vvxTypeId) {
  return Tr(QueryText("select vvx_name from vvx_type where agg_serie_id=? and vvx_type_id=?",
                      {serieId, vvxTypeId}));
}

QString GetFrostskyddName(int index) {
  return Tr(QueryText("select frostskydd from frostskydd where frostskydd_id = ?", {index + 1}));
}

QString GetFKlassName(int fklassId) {
  return dmData().SysLookup("FKLASS", "FKLASS_ID", fklassId, "FKLASS_NAMN").toString();
}

double FlowToDisplay(double flow) { return Config().FlowUnit() == fuPerHour ? flow * 3600 : flow; }

double FlowFromDisplay(const QString &text) {
  const double v = StrToFloatDef(text, 0);
  return Config().FlowUnit() == fuPerHour ? v / 3600 : v;
}

QString FormatFlow(double flow) {
  const double shown = FlowToDisplay(flow);
  return Config().FlowUnit() == fuPerHour || flow == 0 ? FormatFixed(shown, 0) : FormatFixed(shown, 2);
}

QString FlowUnitText() { return Config().FlowUnit() == fuPerHour ? "m³/h" : "m³/s"; }

QString GetTempFolder() {
  const QString t = QDir::tempPath();
  return t.isEmpty() ? QString() : QDir(t).canonicalPath() + "/";
}

QString MakeValidFileName(const QString &text) {
  QString s = text;
  for (QChar &c : s)
    if (c.unicode() < 32 || QStringLiteral("\"*/:<>?\\|").contains(c)) c = '_';
  if (!s.isEmpty() && (s.front() == ' ' || s.front() == '.')) s.front() = '_';
  if (!s.isEmpty() && (s.back() == ' ' || s.back() == '.')) s.back() = '_';
  return s;
}

bool ShellOpen(const QString &operation, const QString &file, const QString &parameters) {
  // "open" is the only verb the program uses; xdg-open picks the user's default program.
  Q_UNUSED(operation);
  Q_UNUSED(parameters);
  const QUrl url = QFileInfo::exists(file) ? QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath())
                                           : QUrl(file);
  return QProcess::startDetached("xdg-open", {url.toString()});
}

bool ShowInExplorer(const QString &path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QDBusInterface fileManager("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                             "org.freedesktop.FileManager1");
  if (fileManager.isValid()) {
    const QDBusMessage reply = fileManager.call(
        "ShowItems", QStringList{QUrl::fromLocalFile(absolute).toString()}, QString());
    if (reply.type() != QDBusMessage::ErrorMessage) return true;
  }
  return ShellOpen("open", QFileInfo(absolute).absolutePath());
}

namespace {
// Attachments handed to the mail program; it may read them after xdg-email has returned
// (a running Thunderbird opens the compose window on its own time), so they go at the end.
struct TFilesRemovedAtExit {
  QStringList Files;
  ~TFilesRemovedAtExit() {
    for (const QString &f : Files) QFile::remove(f);
  }
};
TFilesRemovedAtExit &MailAttachments() {
  static TFilesRemovedAtExit files;
  return files;
}
} // namespace

void SendFileByMail(const QString &fileName) {
  QProcess mail;
  mail.start("xdg-email", {"--subject", " ", "--body", " ", "--attach", fileName});
  if (!mail.waitForStarted()) { // no mail support on this desktop: nothing happens
    QFile::remove(fileName);
    return;
  }
  mail.waitForFinished(-1);
  // xdg-email: 0 sent to the mail program; anything else is the mail program's failure.
  if (mail.exitStatus() != QProcess::NormalExit || mail.exitCode() != 0) {
    QFile::remove(fileName);
    throw EError(QString("Unable to send mail, MapiSendMail failed. Error code: %1").arg(mail.exitCode()));
  }
  MailAttachments().Files << fileName;
}
