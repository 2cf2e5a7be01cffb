#include "report/unitsummary.h"

#include "calc/airstates.h"
#include "calc/ecodesign.h"
#include "calc/electrical.h"
#include "calc/unitclasses.h"
#include "data/datamodule.h"
#include "model/aggregate.h"
#include "report/techreport.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QSqlQuery>

namespace {

QString Field(const TDataList *list, const char *name) {
  if (!list || !list->CurrentRow() || !list->HasItem(name)) return QString();
  const TDataField &f = list->Items(name);
  return f.IsEmpty() || f.Value().isNull() ? QString() : f.FormatOutput();
}

} // namespace

void WriteUnitSummary(TAggregate &a, const TCoverUnit &cover) {
  IDBQuery temp = dmData().GetTempQuery();
  TTempTransaction transaction(temp->Connection());
  QSqlQuery &q = temp->Query();
  if (temp->TableExists("summary_data")) Exec(q, "drop table summary_data");
  Exec(q, "create table summary_data (RepId integer primary key autoincrement, TITLE varchar(120), "
          "VALUE varchar(60), UNIT varchar(20), STYLE varchar(5))");
  temp->Connection().ForgetSchema("summary_data");
  const auto row = [&](const QString &title, const QString &value, const QString &unit = QString()) {
    // A figure the results lack says so rather than leaving a gap.
    Exec(q, "insert into summary_data (TITLE, VALUE, UNIT, STYLE) values (?, ?, ?, 'R')",
         {title, value.trimmed().isEmpty() ? QString("-") : value, unit});
  };
  const auto head = [&](const QString &title) {
    Exec(q, "insert into summary_data (TITLE, VALUE, UNIT, STYLE) values (?, '', '', 'H')", {title});
  };

  head(Tr("Aggregat"));
  row(Tr("Beteckning"), cover.Name);
  row(Tr("Aggregatstorlek"), cover.Size);
  row(Tr("Mått L × B × H"),
      FormatNumber(a.GetWidth(false, false), 0) + " × " + FormatNumber(a.GetDepth(), 0) + " × " +
          FormatNumber(a.GetHeight(), 0),
      "mm");
  row(Tr("Totalvikt"), FormatNumber(a.GetWeight(), 0), Tr("kg"));
  for (const auto &p : a.Parts())
    if (p->Internal_Id != -1 && p->Weight > 0)
      row(Format(Tr("Vikt, %s"), {Tr(p->Agg_Part_Name)}), FormatNumber(p->Weight, 0), Tr("kg"));

  head(Tr("Luftflöden och tryck"));
  row(Tr("Flöde tilluft"), FormatFlow(a.FlowSa()), FlowUnitText());
  row(Tr("Externt tryck tilluft"), QString::number(a.ExPressSa()), "Pa");
  if (!a.IsSupplyOnly()) {
    row(Tr("Flöde frånluft"), FormatFlow(a.FlowEa()), FlowUnitText());
    row(Tr("Externt tryck frånluft"), QString::number(a.ExPressEa()), "Pa");
  }

  head(Tr("Prestanda"));
  row("SFPv", Field(&a.CalcData(), "SFPV"), "kW/(m³/s)");
  const TDataList &eco = a.EcodesignData();
  if (eco.CurrentRow())
    row(Tr("SFPint / gränsvärde 2018"),
        FormatNumber(eco["SFP_INT"].AsFloat(), 0) + " / " + FormatNumber(eco["SFP_INT_MAX_2018"].AsFloat(), 0),
        "W/(m³/s)");
  const TUnitClasses classes = UnitClasses(a);
  // The exchanger's own figure, as its data sheet and the Ecodesign page print it.
  if (const TAggregatePart *vvx = a.FindPart(ptExchanger))
    row(Tr("Temperaturverkningsgrad"), Field(vvx->CalcData(), "NT"), "%");
  QStringList sfp;
  if (classes.SfpCategorySupply >= 0) sfp << SfpCategoryText(classes.SfpCategorySupply);
  if (classes.SfpCategoryExtract >= 0) sfp << SfpCategoryText(classes.SfpCategoryExtract);
  if (!sfp.isEmpty()) row(Tr("SFP-kategori tilluft / frånluft (EN 16798-3)"), sfp.join(" / "));
  if (classes.Velocity > 0) row(Tr("Hastighetsklass (EN 13053)"), VelocityClassText(classes.Velocity));
  if (classes.HeatRecovery > 0) row(Tr("Värmeåtervinningsklass (EN 13053)"), HeatRecoveryClassText(classes.HeatRecovery));
  const TAirStates states = CalculateAirStates(a, ConfiguredAltitude());
  row(Tr("Tilluftstemperatur vinter / sommar"),
      FormatNumber(states.Winter.Points[spSupplyAfterHeater].T, 1) + " / " +
          FormatNumber(states.Summer.Points[spSupplyAfterHeater].T, 1),
      "°C");

  head(Tr("El"));
  for (const TAirStream stream : {AsIn, AsOut}) {
    const TAggregatePart *fan = a.FindPart(ptFan, stream);
    if (!fan) continue;
    const TDataList *calc = fan->CalcData();
    const QString who = stream == AsIn ? Tr("Tilluftsfläkt") : Tr("Frånluftsfläkt");
    const QString motorUnit = calc && calc->HasItem("MEFF") ? Tr(calc->Items("MEFF").Units()) : QString("kW");
    row(who + ", " + Tr("motorstorlek"), Field(calc, "MEFF"), motorUnit);
    row(who + ", " + Tr("märkström / spänning"), Field(calc, "MAMP") + " / " + Field(calc, "MVOLT"), "A / V");
  }
  TElectricHeaterData heater;
  if (a.HeaterType() == HeaterElectric && a.FindPart(ptHeater, AsIn) &&
      FindElectricHeater(a.SeriesId(), a.Size(), heater))
    row(Tr("Elvärmare, effekt / steg"),
        FormatNumber(heater.Rating, 1) + " / " + QString::number(heater.Steps) + (heater.Phases == 3 ? ", 3~" : ", 1~"),
        "kW");
  const QString supply = RecommendedSupply(a).Text();
  if (!supply.isEmpty()) row(Tr("Rekommenderad elmatning"), supply);

  head(Tr("Ljud, A-vägd ljudeffekt"));
  const TDataList &calc = a.CalcData();
  const auto sound = [&](const QString &title, const char *name) { row(title, Field(&calc, name), "dB(A)"); };
  sound(Tr("Tilluftskanal"), "TDBATOTU");
  sound(Tr("Uteluftskanal"), "TDBATOTI");
  if (!a.IsSupplyOnly()) {
    sound(Tr("Frånluftskanal"), "FDBATOTI");
    sound(Tr("Avluftskanal"), "FDBATOTU");
  }
  sound(Tr("Till omgivning, tilluftsdel"), "TDBATOTO");
  if (!a.IsSupplyOnly()) sound(Tr("Till omgivning, frånluftsdel"), "FDBATOTO");

  head(Tr("Ekodesign"));
  row(Tr("Ekodesign 2018"), cover.Verdict);
  if (cover.Priced) {
    head(Tr("Pris"));
    row(Tr("Nettopris"), FormatNumber(cover.NetPrice, 0) + (cover.PriceComplete ? QString() : " *"), Tr("kr"));
  }
  transaction.Commit();
}
