// The technical data sheet's rows, in the order the sheet prints them, and the fan charts.
#include "report/techreport.h"
#include "model/domainfacts.h"

#include "calc/airstates.h"
#include "calc/calc.h"
#include "calc/coil.h"
#include "calc/electrical.h"
#include "calc/calcerrors.h"
#include "calc/fanlibraries.h"
#include "calc/unitclasses.h"
#include "export/hxchart.h"
#include "data/lookups.h"
#include "data/connection.h"
#include "sys/config.h"
#include "sys/debuglog.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QDir>
#include <QFile>
#include <cmath>

namespace {

// Column widths of tech_rep_data; every text is cut to them.
constexpr int TechWidths[9] = {50, 50, 50, 60, 50, 50, 50, 10, 5};

bool OneOf(int id, std::initializer_list<int> ids) {
  for (int i : ids)
    if (i == id) return true;
  return false;
}

// The section's result list, or an EError naming its table (the section's name when it has no
// table). Callers use the reference without further checks, so one section without results ends
// the whole sheet.
const TDataList &Calc(const TAggregatePart &part) {
  if (!part.CalcData() || !part.CalcData()->CurrentRow())
    throw EError(
        Format(Tr("Hittar inte fält %s"), {part.CalcTable().isEmpty() ? part.Agg_Part_Name : part.CalcTable()}));
  return *part.CalcData();
}

// The same guard for the section's input list.
const TDataList &Tech(const TAggregatePart &part) {
  if (!part.TechData() || !part.TechData()->CurrentRow())
    throw EError(
        Format(Tr("Hittar inte fält %s"), {part.TechTable().isEmpty() ? part.Agg_Part_Name : part.TechTable()}));
  return *part.TechData();
}

} // namespace

// The correction is constant: 2 / (4 pi) is about 0.159, and 10 lg of that about -7.98. A sound
// power of 60 dB thus gives a pressure of about 52 dB, whether the level is weighted or not.
double SoundPressureAt1m(double soundPower) {
  // Lp = Lw + 10 lg(Q / (4 pi r^2)) with the unit on a floor (Q = 2) and r = 1 m: an
  // estimate in a free field, without the room's reflections.
  return soundPower + 10 * std::log10(2 / (4 * M_PI));
}

bool IsTechFanId(int id) { return OneOf(id, {1, 18, 19, 118, 119}); }

// The table must exist before the first row, so it is made first. The two opening blocks are
// written here too, and the caller then adds the sections. The table has no sort column: the order
// of the calls is the order in which rows are inserted.
TTechReport::TTechReport(TAggregate &aggregate) : Agg(aggregate), TempQuery(dmData().GetTempQuery()) {
  CreateTechTable();
  AddAggregateInfo();
  AddDimensioningData();
}

// Replaces the table of an earlier run. The column widths must agree with TechWidths, and the
// columns with the list in InsertTechRow.
void TTechReport::CreateTechTable() {
  QSqlQuery &q = TempQuery->Query();
  if (TempQuery->TableExists("tech_rep_data")) Exec(q, "drop table tech_rep_data");
  Exec(q, "create table tech_rep_data (MAIN_TITLE VARCHAR(50), SUB_TITLE VARCHAR(50), TECH_TITLE VARCHAR(50), "
          "VALUE1 VARCHAR(60), VALUE2 VARCHAR(50), VALUE3 VARCHAR(50), VALUE4 VARCHAR(50), UNIT VARCHAR(10), "
          "CTRLSTR VARCHAR(5))");
  TempQuery->Connection().ForgetSchema("tech_rep_data");
}

void TTechReport::InsertTechRow(const TechReportRec &rec) {
  // The order here must match both TechWidths and the column list of the insert, since value i is
  // cut to width i and bound to column i.
  const QString values[9] = {rec.MAIN_TITLE, rec.SUB_TITLE, rec.TECH_TITLE, rec.VALUE1, rec.VALUE2,
                             rec.VALUE3,     rec.VALUE4,    rec.UNITS,      rec.CTRLSTR};
  QVariantList params;
  // Longer texts are cut without notice: a TECH_TITLE of 70 characters loses its last 20.
  for (int i = 0; i < 9; ++i) params << values[i].left(TechWidths[i]);
  Exec(TempQuery->Query(),
       "insert into tech_rep_data (MAIN_TITLE, SUB_TITLE, TECH_TITLE, VALUE1, VALUE2, VALUE3, VALUE4, UNIT, CTRLSTR) "
       "values(?, ?, ?, ?, ?, ?, ?, ?, ?)",
       params);
}

void TTechReport::BlankRow() { InsertTechRow({}); }

// An empty title means the field's own label, translated. The value is formatted by the field
// itself, so decimals are not chosen here.
void TTechReport::FieldRow(const TDataField &field, const QString &title) {
  TechReportRec rec;
  rec.TECH_TITLE = title.isEmpty() ? Tr(field.Text()) : title;
  rec.VALUE1 = field.FormatOutput();
  rec.UNITS = Tr(field.Units());
  InsertTechRow(rec);
}

void TTechReport::FieldRow(const TDataList &list, const QString &name, const QString &title) {
  FieldRow(list.Items(name), title);
}

// A value the person asked for (an outlet temperature, a power); left out when not given.
void TTechReport::RequestedRow(const TDataList &tech, const QString &name) {
  // Zero stands for "not asked for", so callers can name every possible request and only the given
  // ones are printed.
  const TDataField &field = tech.Items(name);
  if (field.AsFloat() != 0) FieldRow(field, Format(Tr("%s, begärd"), {Tr(field.Text())}));
}

// The calculated counterpart of a requested value carries the same label, so it says which
// one it is whenever both are printed.
void TTechReport::CalculatedRow(const TDataList &calc, const QString &name, bool requested) {
  const TDataField &field = calc.Items(name);
  // The empty title makes FieldRow fall back to the plain label, used when there is no requested
  // row to tell it apart from.
  FieldRow(field, requested ? Format(Tr("%s, beräknad"), {Tr(field.Text())}) : QString());
}

// Said in words when the calculation missed a requested value by more than `tolerance`.
void TTechReport::UnmetRow(const TDataField &requested, const TDataField &calculated, double tolerance,
                           const QString &text) {
  // With a tolerance of 0.5, a request of 30 met by 30.4 returns here, while 30.6 gets the note.
  // The negated comparison also returns when a value is NaN, so no note is made from a figure that
  // does not exist.
  if (requested.AsFloat() == 0 || !(std::abs(requested.AsFloat() - calculated.AsFloat()) > tolerance)) return;
  TechReportRec rec;
  rec.TECH_TITLE = text;
  rec.CTRLSTR = "N"; // a note across the row
  InsertTechRow(rec);
}

void TTechReport::AddAggregateInfo() {
  auto row = [&](const QString &title, const QString &value, const QString &unit = QString()) {
    TechReportRec rec;
    rec.TECH_TITLE = title;
    rec.VALUE1 = value;
    rec.UNITS = unit;
    InsertTechRow(rec);
  };
  TechReportRec head;
  head.MAIN_TITLE = Tr("Aggregatinformation");
  InsertTechRow(head);
  row(Tr("Aggregattyp"), "QVA");
  row(Tr("Aggregatstorlek"), Agg.Size());
  row(Tr("Flöde tilluft"), FormatFlow(Agg.FlowSa()), FlowUnitText());
  if (Agg.AggType() != 1) row(Tr("Flöde frånluft"), FormatFlow(Agg.FlowEa()), FlowUnitText());
  // Set when the extract fan's results hold a QLACK above zero. It adds a row here and also
  // changes the SFPv label further down, so the fan must be looked at before that row is written.
  bool leakage = false;
  if (TAggregatePart *fan = Agg.FindPart(ptFan, AsOut)) {
    const TDataField &qlack = Calc(*fan).Items("QLACK");
    if (qlack.AsFloat() > 0) {
      leakage = true;
      row(Tr(qlack.Text()), FormatFlow(qlack.AsFloat()), FlowUnitText());
    }
  }
  if (Agg.FindPart(ptHeater, AsIn)) row(Tr("Luftvärmare"), GetHeaterTypeName(Agg.HeaterType()));
  if (Agg.FindPart(ptExchanger)) row(Tr("Värmeväxlare"), GetVVXName(Agg.SeriesId(), Agg.VVXType()));
  FieldRow(Agg.CalcData(), "SFPV",
           leakage ? Tr("SFPv (Dim. flöde inkl renblåsning & rena filter)") : Tr("SFPv (Dim. flöde & rena filter)"));
  // The classes by which specifications are written; one without its figure is left out.
  const TUnitClasses classes = UnitClasses(Agg);
  // A negative category means that there is none and drops the row; category 0 is a real one and
  // is printed.
  auto sfp = [&](const QString &title, double value, int category) {
    if (category >= 0) row(title, SfpCategoryText(category) + " (" + FormatNumber(value, 0) + ")", "W/(m³/s)");
  };
  sfp(Tr("SFP-kategori tilluftsfläkt (EN 16798-3)"), classes.SfpSupply, classes.SfpCategorySupply);
  sfp(Tr("SFP-kategori frånluftsfläkt (EN 16798-3)"), classes.SfpExtract, classes.SfpCategoryExtract);
  if (classes.Velocity > 0)
    row(Tr("Hastighetsklass (EN 13053)"),
        VelocityClassText(classes.Velocity) + " (" + FormatNumber(classes.FaceVelocity, 2) + ")", "m/s");
  if (classes.HeatRecovery > 0) {
    row(Tr("Värmeåtervinningsklass (EN 13053)"),
        HeatRecoveryClassText(classes.HeatRecovery) + " (" + FormatNumber(classes.EnergyEfficiency, 1) + ")", "%");
    row(Tr("Energiverkningsgrad / torr temperaturverkningsgrad värmeåtervinning"),
        FormatNumber(classes.EnergyEfficiency, 1) + " / " + FormatNumber(classes.Efficiency, 1), "%");
  }
  const TDataList &dim = Agg.TechData();
  // The two are printed as a pair as soon as either is set, so one of them may show zero.
  if (dim.Items("ETF_T").AsInteger() != 0 || dim.Items("ETF_F").AsInteger() != 0) {
    FieldRow(dim, "ETF_T");
    FieldRow(dim, "ETF_F");
  }
  // The recommendation is asked for in series 2 alone; other series get an empty text and
  // therefore no row.
  const QString supply = Agg.SeriesId() == 2 ? RecommendedSupply(Agg).Text() : QString();
  if (!supply.isEmpty()) row(Tr("Rekommenderad elmatning"), supply);
}

// Uses the value columns as seasons: VALUE1 is summer and VALUE2 winter, as the heading row says.
// The key arguments of `pair` follow the same order, so swapping two keys would put a winter
// figure under summer.
void TTechReport::AddDimensioningData() {
  const TDataList &dim = Agg.TechData();
  BlankRow();
  TechReportRec head;
  head.MAIN_TITLE = Tr("Dimensionerande data");
  head.VALUE1 = Tr("Sommar");
  head.VALUE2 = Tr("Vinter");
  InsertTechRow(head);
  // A null summer key leaves that column empty; the winter key must be given.
  auto pair = [&](const QString &title, const char *summer, const char *winter, const QString &unit) {
    TechReportRec rec;
    rec.TECH_TITLE = title;
    rec.VALUE1 = summer ? dim.Items(summer).FormatOutput() : QString();
    rec.VALUE2 = dim.Items(winter).FormatOutput();
    rec.UNITS = unit;
    InsertTechRow(rec);
  };
  pair(Tr("Utetemperatur"), "STGDIM", "VTGDIM", "°C");
  pair(Tr("Relativ luftfuktighet uteluft"), "SRFDIM", "VRFDIM", "%");
  pair(Tr("Frånluftstemperatur"), "STGF", "VTGF", "°C");
  pair(Tr("Relativ luftfuktighet frånluft"), "RFFS", "RFFV", "%");
}

// Starts a path's block with a blank row and its heading. Any stream other than AsIn is headed as
// extract air.
void TTechReport::AddAirStreamLabel(TAirStream airStream) {
  BlankRow();
  TechReportRec rec;
  rec.MAIN_TITLE = airStream == AsIn ? Tr("Tilluft") : Tr("Frånluft");
  InsertTechRow(rec);
}

// Fills two places: the path's sound table gets the levels, and tech_rep_data gets the fan's rows
// followed by one row that only marks where the sound data belongs. The sound table is created
// anew for each fan, and its levels come from the unit's results, so a second fan in the same path
// writes the same levels again.
void TTechReport::AddFanInfo(TAggregatePart &part) {
  FanPart = &part;
  const bool supply = part.AirStream == AsIn;
  // Any stream but AsIn is treated as extract. AddSoundData tests in the same way, so both choose
  // the same table.
  const TAirStream stream = supply ? AsIn : AsOut;
  CreateSoundTable(stream);
  AddSoundData(part);

  const TDataList &tech = Tech(part);
  const TDataList &calc = Calc(part);
  BlankRow();
  TechReportRec title;
  title.SUB_TITLE = Tr("Fläkt");
  title.TECH_TITLE = Tr("Fläkttyp");
  title.VALUE1 = GetFanTypeText(tech, calc);
  InsertTechRow(title);
  TechReportRec ext;
  ext.TECH_TITLE = Tr("Externt tryckfall");
  ext.VALUE1 = QString::number(supply ? Agg.ExPressSa() : Agg.ExPressEa());
  ext.UNITS = "Pa";
  InsertTechRow(ext);
  FieldRow(Agg.CalcData(), supply ? "SYS_DPT" : "SYS_DPF");
  for (const char *name : {"DPINT", "PTOT", "FVARV"}) FieldRow(calc, name);
  const int fanType = tech.AsIntegerDef("FAN_TYPE_ID", 0);
  // MN_OMF is printed for fan types 1 and 4 alone; a missing type reads as 0 and gets no such row.
  if (fanType == 1 || fanType == 4) FieldRow(calc, "MN_OMF");
  for (const char *name : {"TOTN", "ELEFF", "ELEFFV"}) FieldRow(calc, name);
  FieldRow(calc, "MEFF", Tr("Motorstorlek"));
  FieldRow(calc, "MAMP");
  FieldRow(calc, "MVOLT");
  if (GetFanMotorType(tech) == "EC") {
    FieldRow(calc, "MMXVARV");
    FieldRow(calc, "MRESKAP");
  }
  const TDataField &k = calc.Items("KFAKTOR");
  // With flows shown per hour the factor is multiplied by 3.6, so 100 is printed as 360 m³/h. With
  // another flow unit the field is printed as stored.
  if (Config().FlowUnit() == fuPerHour) {
    TechReportRec rec;
    rec.TECH_TITLE = Tr(k.Text());
    rec.VALUE1 = FormatNumber(k.AsFloat() * 3.6, 0);
    rec.UNITS = "m³/h";
    InsertTechRow(rec);
  } else {
    FieldRow(k);
  }
  BlankRow();
  TechReportRec sound;
  sound.SUB_TITLE = supply ? Tr("Ljuddata tilluft") : Tr("Ljuddata frånluft");
  // The mark tells the two paths apart: LDT goes with sound_data_t and LDF with sound_data_f. The
  // row itself holds no levels. A mark must fit the five characters of CTRLSTR.
  sound.CTRLSTR = supply ? "LDT" : "LDF";
  InsertTechRow(sound);
}

void TTechReport::AntifreezeRows(const TDataList &tech) {
  const TDataField &fskydd = tech.Items("FSKYDD");
  const TDataField &fhalt = tech.Items("FHALT");
  // Both values must be above zero: a type without a content, or a content without a type, prints
  // nothing.
  if (fskydd.AsInteger() > 0 && fhalt.AsInteger() > 0) {
    TechReportRec rec;
    rec.TECH_TITLE = Tr(fskydd.Text());
    rec.VALUE1 = GetFrostskyddName(fskydd.AsInteger());
    rec.UNITS = Tr(fskydd.Units());
    InsertTechRow(rec);
    FieldRow(fhalt);
  }
}

// Writes the title, inlet temperature and requested outlet for every heater, then branches on the
// unit's heater type. A type that is neither water nor electric ends after these common rows.
void TTechReport::AddHeaterInfo(TAggregatePart &part) {
  const TDataList &tech = Tech(part);
  const TDataList &calc = Calc(part);
  BlankRow();
  TechReportRec title;
  title.SUB_TITLE = Tr(part.Agg_Part_Name);
  title.TECH_TITLE = GetHeaterTypeName(Agg.HeaterType());
  InsertTechRow(title);
  // The inlet temperature as the heater's calculation took it: what the wheel (or the design,
  // or the person) gives, warmed by the fan when the heater sits after it.
  TechReportRec inlet;
  inlet.TECH_TITLE = Tr("Lufttemperatur in");
  inlet.VALUE1 = FormatNumber(HeaterInletTemperature(Agg, part), 1);
  inlet.UNITS = "°C";
  InsertTechRow(inlet);
  RequestedRow(tech, "TGU");
  if (Agg.HeaterType() == HeaterWater) {
    // A coil that even at its lowest permitted water flow does more than asked: the sheet
    // says by how much instead of a return temperature nobody asked for.
    const double excess = CoilExcess(calc.AsFloatDef("TGUE", 0), tech.AsFloatDef("TGU", 0),
                                     calc.AsFloatDef("EFFE", 0), tech.AsFloatDef("EFF", 0), false);
    // The special label and the note need a requested outlet temperature. A coil oversized against
    // a requested power alone keeps the ordinary TGUE row here and shows its excess further down.
    if (IsOversized(excess) && tech.AsFloatDef("TGU", 0) != 0) {
      // The control holds the supply at its set point (as the air states show); the coil's
      // own outlet is what it would reach at its lowest water flow.
      FieldRow(calc.Items("TGUE"), Tr("Lufttemperatur ut vid lägsta vätskeflöde"));
      TechReportRec note;
      note.TECH_TITLE = Tr("Tilluften regleras till begärd temperatur.");
      note.CTRLSTR = "N";
      InsertTechRow(note);
    } else {
      CalculatedRow(calc, "TGUE", tech.Items("TGU").AsFloat() != 0);
    }
    for (const char *name : {"VMSL", "DPL"}) FieldRow(calc, name);
    FieldRow(tech, "TVI");
    RequestedRow(tech, "TVU");
    AntifreezeRows(tech);
    if (IsOversized(excess)) {
      TechReportRec rec;
      rec.TECH_TITLE = Tr("Överdimensionerat, över det önskade");
      rec.VALUE1 = FormatNumber(excess, 1);
      // The unit follows what was asked for: kelvin when an outlet temperature was requested,
      // otherwise kilowatts.
      rec.UNITS = tech.AsFloatDef("TGU", 0) != 0 ? "K" : "kW";
      InsertTechRow(rec);
    } else {
      // Printed only for a coil that is not oversized, together with the check against the
      // requested return temperature.
      CalculatedRow(calc, "TVUE", tech.Items("TVU").AsFloat() != 0);
      // Half a kelvin: what the coil selection can still call met.
      UnmetRow(tech.Items("TVU"), calc.Items("TVUE"), 0.5, Tr("Obs: begärd vätsketemperatur ut uppnås inte."));
    }
    for (const char *name : {"QVE", "DPV", "ROWS"}) FieldRow(calc, name);
    RequestedRow(tech, "EFF");
    CalculatedRow(calc, "EFFE", tech.Items("EFF").AsFloat() != 0);
    FieldRow(calc, "EFFEM");
  } else if (Agg.HeaterType() == HeaterElectric) {
    FieldRow(calc, "EFFEKT");
    // The installed heater beside the power the design needs.
    TElectricHeaterData installed;
    // `installed` is read only after a successful search. When no heater is found for the series
    // and size, the sheet shows the needed power alone.
    if (FindElectricHeater(Agg.SeriesId(), Agg.Size(), installed)) {
      FieldRow(calc, "STD_EFFEKT");
      TechReportRec steps;
      steps.TECH_TITLE = Tr("Antal effektsteg");
      steps.VALUE1 = QString::number(installed.Steps);
      steps.UNITS = Tr("st");
      InsertTechRow(steps);
    }
  }
}

// Prints the coil type, the air inlet and any requested outlet for every coil; the calculated rows
// follow for water coils.
void TTechReport::AddCoolerCoilInfo(TAggregatePart &part) {
  const TDataList &tech = Tech(part);
  BlankRow();
  const TDataField &ktyp = tech.Items("K_TYP");
  TechReportRec title;
  title.SUB_TITLE = Tr(part.Agg_Part_Name);
  title.TECH_TITLE = Tr(ktyp.Text());
  // 0 is water and 1 is DX; any other value is shown as a dash.
  title.VALUE1 = ktyp.AsInteger() == 0 ? Tr("Vatten") : ktyp.AsInteger() == 1 ? QString("DX") : QString("-");
  title.UNITS = Tr(ktyp.Units());
  InsertTechRow(title);
  // The inlet state is the unit's summer design outdoor air, read from the unit's data and not
  // from the coil's.
  FieldRow(Agg.TechData(), "STGDIM", Tr("Lufttemperatur in"));
  FieldRow(Agg.TechData(), "SRFDIM", Tr("Relativ fukt in"));
  RequestedRow(tech, "TGU");
  // Leaving before Calc matters: it raises an error without a result row, and a coil that is not a
  // water coil prints none of those results.
  if (ktyp.AsInteger() != 0) return;
  const TDataList &calc = Calc(part);
  CalculatedRow(calc, "TGUE", tech.Items("TGU").AsFloat() != 0);
  for (const char *name : {"VMS", "DPL"}) FieldRow(calc, name);
  FieldRow(tech, "TVI");
  // TVUE keeps its plain label because no requested return temperature is printed for a cooler.
  for (const char *name : {"TVUE", "QVE", "DPV"}) FieldRow(calc, name);
  AntifreezeRows(tech);
  FieldRow(calc, "ROWS");
  RequestedRow(tech, "EFF");
  CalculatedRow(calc, "EFFE", tech.Items("EFF").AsFloat() != 0);
  FieldRow(calc, "BATTCODE");
}

void TTechReport::AddFilterInfo(TAggregatePart &part) {
  // The class comes from the unit's setting for the path, not from the section, so all filter
  // sections of one path show the same class.
  const int fklass = part.AirStream == AsIn ? Agg.FKlassSa() : Agg.FKlassEa();
  // Tested before Calc, so a path without a filter needs no results.
  if (fklass == 5) return; // no filter in this path
  const TDataList &calc = Calc(part);
  BlankRow();
  TechReportRec title;
  title.SUB_TITLE = Tr("Filter");
  title.TECH_TITLE = GetFKlassName(fklass);
  InsertTechRow(title);
  for (const char *name : {"START_PRESSURE", "DIM_PRESSURE", "END_PRESSURE", "FRONT_VELOCITY"}) FieldRow(calc, name);
}

// Writes a single row, the pressure drop, with the damper's name as its label. The name depends on
// the section's id, and for 36 and 136 also on the duct it sits at; other cases keep the general
// name.
void TTechReport::AddSpjallInfo(TAggregatePart &part) {
  const TDataList &calc = Calc(part);
  BlankRow();
  QString title = Tr("Spjäll");
  if (part.Agg_Part_Id == 12) {
    title = Tr("Återluftsspjäll");
  } else if (part.Agg_Part_Id == 36 || part.Agg_Part_Id == 136) {
    switch (part.GetAirStreamExt()) {
    case aseOutdoor: title = Tr("Uteluftsspjäll"); break;
    case aseSupply: title = Tr("Tilluftsspjäll"); break;
    case aseExtract: title = Tr("Frånluftsspjäll"); break;
    case aseExhaust: title = Tr("Avluftsspjäll"); break;
    default: break;
    }
  }
  FieldRow(calc, "DP", title);
}

// The exchanger's name is taken from the unit's series and type, not from the section, while the
// figures are the section's own.
void TTechReport::AddVVXInfo(TAggregatePart &part) {
  const TDataList &calc = Calc(part);
  BlankRow();
  TechReportRec title;
  title.SUB_TITLE = Tr("Värmeväxlare");
  title.TECH_TITLE = Tr("Typ");
  title.VALUE1 = GetVVXName(Agg.SeriesId(), Agg.VVXType());
  InsertTechRow(title);
  for (const char *name : {"TGUT", "NT", "NTEN308", "DPT", "DPF"}) FieldRow(calc, name);
  // An absent field counts as 0, so the row appears only when there is such a pressure drop.
  if (calc.AsIntegerDef("DPSTRYP", 0) > 0) FieldRow(calc, "DPSTRYP");
}

// Makes the path's sound table empty and ready. It must run before AddSoundData, which only
// inserts, and its column widths must agree with the cuts made there.
void TTechReport::CreateSoundTable(TAirStream stream) {
  const QString name = stream == AsIn ? "sound_data_t" : "sound_data_f";
  QSqlQuery &q = TempQuery->Query();
  if (TempQuery->TableExists(name)) Exec(q, "drop table " + name);
  Exec(q, "CREATE TABLE " + name +
              " (Label1 VARCHAR(64), Label2 VARCHAR(10), Label3 VARCHAR(10), Label4 VARCHAR(10), Label5 VARCHAR(10), "
              "Label6 VARCHAR(10), Label7 VARCHAR(10), Label8 VARCHAR(10), Label9 VARCHAR(10), Label10 VARCHAR(10), "
              "Unit VARCHAR(16), LabelTot VARCHAR(16), UnitTot VARCHAR(16), CtrlStr VARCHAR(8))");
  TempQuery->Connection().ForgetSchema(name);
}

// Field names are put together from the path's letter, a prefix and the band number: the supply
// path's third band with prefix OLW is read from "TOLW3".
void TTechReport::AddSoundData(TAggregatePart &part) {
  const bool supply = part.AirStream == AsIn;
  const QString table = supply ? "sound_data_t" : "sound_data_f";
  const QString s = supply ? "T" : "F";
  const TDataList &calc = Agg.CalcData();
  auto insert = [&](const QString &label1, const QStringList &bands, const QString &unit, const QString &tot,
                    const QString &unitTot) {
    QVariantList params{label1.left(64)};
    // There are nine columns for eight bands, so the last stays empty; an empty list leaves all
    // nine empty. The placeholders in the insert must match: one label, nine bands and three
    // closing texts make 13.
    for (int i = 0; i < 9; ++i) params << (i < bands.size() ? bands[i] : QString()).left(10);
    params << unit.left(16) << tot.left(16) << unitTot.left(16);
    Exec(TempQuery->Query(),
         "insert into " + table +
             "(Label1,Label2,Label3,Label4,Label5,Label6,Label7,Label8,Label9,Label10,Unit,LabelTot,UnitTot) "
             "values(?,?,?,?,?,?,?,?,?,?,?,?,?)",
         params);
  };
  auto bands = [&](const QString &prefix) {
    QStringList values;
    // Bands 1 to 8 stand in the order of the heading row, from 63 Hz to 8 kHz, doubling each time:
    // band 4 is 500 Hz.
    for (int b = 1; b <= 8; ++b) values << calc.Items(s + prefix + QString::number(b)).FormatOutput();
    return values;
  };
  // Every level says what it is: sound power Lw per octave band and A-weighted, and, for the
  // surroundings, an estimated sound pressure at a stated distance.
  insert(Tr("Lw, oktavband Hz"), {"63", "125", "250", "500", "1K", "2K", "4K", "8K"}, QString(),
         Tr("Tot"), QString());
  const TDataField &lwtot = calc.Items(s + "LWTOT");
  insert(Tr("Lw inlopp + utlopp"), {}, QString(), lwtot.FormatOutput(), Tr(lwtot.Units()));
  const TDataField &toSurroundings = calc.Items(s + "DBATOTO");
  insert(Tr("Lw till omgivning"), bands("OLW"), "dB", toSurroundings.FormatOutput(), "dB(A)");
  // The inlet side of the supply path is the outdoor air duct, and that of the extract path the
  // extract duct. The outlet row below pairs the supply and exhaust ducts in the same way.
  insert(supply ? Tr("Lw uteluftskanal") : Tr("Lw frånluftskanal"), bands("ILW"), "dB",
         calc.Items(s + "DBATOTI").FormatOutput(), "dB(A)");
  insert(supply ? Tr("Lw tilluftskanal") : Tr("Lw avluftskanal"), bands("ULW"), "dB",
         calc.Items(s + "DBATOTU").FormatOutput(), "dB(A)");
  // Estimated from the A-weighted total and printed without decimals: 55 dB(A) gives 47. A total
  // of zero is taken as no level and gets no row.
  if (toSurroundings.AsFloat() > 0)
    insert(Tr("Lp 1 m, uppskattat"), {}, QString(),
           FormatNumber(SoundPressureAt1m(toSurroundings.AsFloat()), 0), "dB(A)");
}

// Writes the whole sheet in one transaction: the opening blocks from the constructor, then the
// supply path and, if there is one, the extract path. An error in any section leaves before the
// commit.
void CreateTechData(TAggregate &aggregate) {
  IDBQuery temp = dmData().GetTempQuery();
  TTempTransaction transaction(temp->Connection());
  TTechReport report(aggregate);
  // Sends a section to its writer by id; the first matching group wins and an id in no group
  // prints nothing.
  auto add = [&](TAggregatePart &part, bool extractPass) {
    const int id = part.Agg_Part_Id;
    // These ids are printed in the supply pass alone and are skipped here, so that they do not
    // appear twice.
    if (extractPass && OneOf(id, {12, 13, 37, 38})) return;
    if (IsTechFanId(id))
      report.AddFanInfo(part);
    else if (OneOf(id, {2, 102}))
      report.AddHeaterInfo(part);
    else if (OneOf(id, {3, 12, 36, 136}))
      report.AddSpjallInfo(part);
    else if (OneOf(id, {4, 104}))
      report.AddCoolerCoilInfo(part);
    else if (OneOf(id, {13, 16, 116}))
      report.AddFilterInfo(part);
    else if ((id >= 20 && id <= 25) || OneOf(id, {30, 37, 38, 46, 47, 48, 121}))
      report.AddVVXInfo(part);
  };
  report.AddAirStreamLabel(AsIn);
  // Sections shared by both paths (AsBoth) are taken in this pass, while the extract pass accepts
  // only AsOut. Each section thus belongs to one pass.
  const IPartList supply = aggregate.GetParts(AsIn);
  for (TAggregatePart *part : *supply)
    if (part->AirStream == AsIn || part->AirStream == AsBoth) add(*part, false);
  bool hasExtract = false;
  // Looks for a section of the extract path's own; shared sections alone do not give the sheet an
  // extract heading.
  for (const auto &part : aggregate.Parts()) hasExtract = hasExtract || part->AirStream == AsOut;
  if (hasExtract) {
    report.AddAirStreamLabel(AsOut);
    const IPartList extract = aggregate.GetParts(AsOut);
    for (TAggregatePart *part : *extract)
      if (part->AirStream == AsOut) add(*part, true);
  }
  transaction.Commit();
}

namespace {

// One path's chart; the title stays the path's name when no chart is drawn.
void CreateFanCurve(TAggregate &aggregate, TAirStream stream, const QString &folder, QString &file, QString &title) {
  // Cleared first so that an early return leaves defined texts: both empty means that the path has
  // no fan, and a title without a file means that no chart was drawn.
  file.clear();
  title.clear();
  TAggregatePart *fan = aggregate.FindPart(ptFan, stream);
  if (!fan) return;
  title = stream == AsIn ? Tr("Tilluft") : Tr("Frånluft");
  // Tested before Calc, so a fan without an EC motor needs no results and keeps the path's name as
  // its title.
  if (!fan->TechData() || GetFanMotorType(*fan->TechData()) != "EC") return;
  const TDataList &calc = Calc(*fan);
  const double q = calc.Items("Q").AsFloat();
  const int ptot = calc.Items("PTOT").AsInteger();
  // The duty point as the chart marks it: the unit's whole pressure drop is what the fan
  // must give as its static pressure psf.
  title += " " + calc.Items("FAN_NAME").AsString() + "  (" + FormatFlow(q) + " " + FlowUnitText() + ", psf " +
           QString::number(ptot) + " Pa" + ")";
  // The title already carries the fan and its duty point by now; only the chart is left out.
  if (!std::isfinite(q) || q <= 0 || ptot <= 0) return; // nothing sensible to mark on a chart
  const QString path = folder + (stream == AsIn ? "VdFanCurveSA.svg" : "VdFanCurveEA.svg");
  bool ok = false;
  try {
    // These two sizes are drawn by one fan library and all others by the second. The first takes
    // the flow as stored, the second an hourly flow.
    if (aggregate.Size() == "110" || aggregate.Size() == "200") {
      ok = TEBMPapst::GetFanCurve(calc.Items("FAN_NR").AsString(), path, ptot, q);
    } else {
      TZAInput in;
      // The second library gets whole m³/h: 1.5 m³/s becomes 5400.
      in.AirFlow = int(std::lround(q * 3600));
      in.StaticPressure = ptot;
      in.ArticleNo = calc.Items("FAN_NR").AsString();
      // A missing or zero count becomes one fan.
      in.FanNo = std::max(1, calc.AsIntegerDef("FAN_COUNT", 1));
      in.ChartFileName = path;
      in.ChartWidth = 706;
      in.ChartHeight = 400;
      ok = ZiehlGetFanChart(in);
    }
  } catch (const EError &e) {
    // A chart the library cannot draw leaves the report with the title only.
    Debug().Log(e.Message(), llError);
    ok = false;
  }
  // The path is handed out only when the chart was made, so an empty name tells the caller that
  // there is no picture.
  if (ok) file = path;
}

} // namespace

// The folder must end with a slash, because CreateFanCurve joins the file name directly to it. An
// empty folder means the temporary one.
TFanCurveData CreateFanCurveData(TAggregate &aggregate, const QString &folder) {
  QString dir = folder.isEmpty() ? GetTempFolder() : folder;
  if (!dir.endsWith('/')) dir += '/';
  TFanCurveData data;
  CreateFanCurve(aggregate, AsIn, dir, data.FileSA, data.FanSA);
  CreateFanCurve(aggregate, AsOut, dir, data.FileEA, data.FanEA);
  return data;
}

TAirStateData CreateAirStateData(TAggregate &aggregate, const QString &folder) {
  // Calculated before the table is touched, so a unit whose states cannot be told raises its error
  // while the earlier table still stands.
  const TAirStates states = CalculateAirStates(aggregate, ConfiguredAltitude());
  IDBQuery temp = dmData().GetTempQuery();
  TTempTransaction transaction(temp->Connection());
  QSqlQuery &q = temp->Query();
  if (temp->TableExists("air_state_data")) Exec(q, "drop table air_state_data");
  Exec(q, "create table air_state_data (SEASON VARCHAR(30), POINT VARCHAR(60), T VARCHAR(10), RH VARCHAR(10), "
          "X VARCHAR(10), H VARCHAR(10))");
  temp->Connection().ForgetSchema("air_state_data");
  // A row of the season's name alone is its heading in the layout; the points follow it.
  auto season = [&](const TSeasonStates &s, const QString &name) {
    Exec(q, "insert into air_state_data (SEASON) values (?)", {name});
    for (int i = 0; i < StatePointCount; ++i) {
      // Points are listed in the season's own order, and the printed number is the place in that
      // order. A hidden point leaves a gap: with the third hidden, the rows read 1, 2, 4.
      const TStatePoint point = s.Order[i];
      if (!IsShown(s, point)) continue;
      const TAirState &a = s.Points[point];
      // The season column stays empty here, which sets a point's row apart from the heading row.
      Exec(q, "insert into air_state_data (SEASON, POINT, T, RH, X, H) values ('', ?, ?, ?, ?, ?)",
           {QString::number(i + 1) + "  " + StatePointName(point), FormatNumber(a.T, 1), FormatNumber(a.RH, 0),
            FormatNumber(a.X, 2), FormatNumber(a.H, 1)});
    }
  };
  season(states.Winter, Tr("Vinter"));
  season(states.Summer, Tr("Sommar"));
  transaction.Commit();

  QString dir = folder.isEmpty() ? GetTempFolder() : folder;
  if (!dir.endsWith('/')) dir += '/';
  TAirStateData data;
  data.ChartFile = dir + "HxChart.svg";
  // Drawn from the same states as the table, so picture and figures agree.
  WriteHxChart(states, data.ChartFile);
  // The pressure is divided by 1000 for kPa: 101325 is shown as 101.3. The condensate lines below
  // are added from 0.05 g/s, the least that shows as 0.1 with one decimal, so none reports 0.0.
  data.Note = Format(Tr("Lufttryck %s kPa (%s m ö.h.)."),
                     {FormatNumber(states.Pressure / 1000, 1), FormatNumber(states.Altitude, 0)});
  // Water that condenses out in the wheel and drains, per season.
  for (const auto &[s, name] : {std::pair{&states.Winter, Tr("Vinter")}, {&states.Summer, Tr("Sommar")}})
    if (s->Condensate * 1000 >= 0.05)
      data.Note += " " + Format(Tr("%s: %s g/s vatten kondenserar i värmeväxlaren och dräneras."),
                                {name, FormatNumber(s->Condensate * 1000, 1)});
  // Frost is tested before plain condensation, so only the graver note is given. Both look at the
  // winter state alone, and the note stays empty when neither applies.
  if (states.Winter.FrostRisk)
    data.FrostNote = Tr("Frostrisk: avluften lämnar värmeväxlaren under frånluftens daggpunkt vid "
                        "vinterdimensionering och uteluften är under 0 °C. Avfrostning behövs.");
  else if (states.Winter.Condensation)
    data.FrostNote = Tr("Kondens i värmeväxlaren: avluften lämnar den under frånluftens daggpunkt vid "
                        "vinterdimensionering.");
  return data;
}
