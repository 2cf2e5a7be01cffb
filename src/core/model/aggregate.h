#pragma once
// One air-handling unit of a project: the user's choices, its sections in list order, its
// accessories and free rows, and its aggregate-level named-value lists.
#include "data/datamgr.h"
#include "model/aggregatepart.h"
#include "model/domainfacts.h"
#include "sys/systypes.h"

#include <QString>
#include <initializer_list>
#include <memory>
#include <vector>

struct TFreeRow {
  QString Name;  // benamning
  int Count = 0; // antal
  int Price = 0; // pris, whole currency units
};

// The longest name a free row keeps (the width of its column).
constexpr int MaxFreeRowName = 160;
// A free row from what a person typed: the name one line, trimmed and cut to its longest; the
// count and the price whole numbers, not negative, in their ranges (empty or 0: none, as for
// a row of text only). Anything else raises EError naming the field.
TFreeRow FreeRowFromInput(const QString &name, const QString &count, const QString &price);

// One accessory of the catalogue as a frame shows it.
struct TAccessoryInfo {
  int AccId = 0;
  QString Name; // untranslated catalogue text
  int GroupId = 0;
  int MaxCount = 0;
  int Default = 0;
};
// The translated text of an accessory group; empty when the catalogue has no such group.
QString AccGroupText(int groupId);

class TAggregate {
public:
  TAggregate(int usrAggId, int seriesId);
  ~TAggregate();
  TAggregate(const TAggregate &) = delete;
  TAggregate &operator=(const TAggregate &) = delete;

  // An independent copy of the unit as it stands, for work elsewhere (a calculation on another
  // thread); nothing of it is ever saved.
  std::unique_ptr<TAggregate> Copy() const;
  // The results of `calculated`, a Copy of this unit calculated since: every section's lists
  // and the unit's technical, result and Ecodesign lists as they stand. EError when the
  // sections differ (the unit changed shape meanwhile).
  void TakeResults(const TAggregate &calculated);

  // ---- record and persistence --------------------------------------------------------
  // True when the aggregate had a stored row; false when it is new and got the defaults.
  bool LoadAll();
  // Writes everything; the caller wraps it in a project transaction. Refuses (EError, nothing
  // written) when the aggregate was deleted or saved by someone else since it was loaded.
  void SaveAll();
  // The transaction of SaveAll was committed: the aggregate now stands for the saved state.
  void SaveCommitted();
  // True when the stored unit was saved by someone else, or deleted, since it was loaded.
  bool ChangedElsewhere() const;
  QString GetProjectUser() const;
  QString GetDevCode() const;

  int UsrAggId() const { return FUsrAggId; }
  int SeriesId() const { return FSeriesId; }
  QString ProjectName;
  QString AggregateName;

  const QString &Size() const { return FSize; }
  void SetSize(const QString &size) { FSize = size; }
  TSide InspSide() const { return FInspSide; }
  int DevId() const { return FDevId; }
  double FlowSa() const { return FFlowSa; }
  double FlowEa() const { return FFlowEa; }
  // The setters of a person's values refuse (EError, value unchanged) what lies outside the
  // ranges of data/inputcheck.h.
  void SetFlowSa(double v);
  void SetFlowEa(double v);
  int ExPressSa() const { return FExPressSa; }
  int ExPressEa() const { return FExPressEa; }
  void SetExPressSa(int v);
  void SetExPressEa(int v);
  int AggType() const { return FAggType; }
  void SetAggType(int v) { FAggType = v; }
  // Named facts of the choices that rules ask for.
  // Only the air-handler types can turn into each other; a compact unit stays one.
  bool CanChangeType() const { return FAggType == AggTypeSupplyOnly || FAggType == AggTypeSupplyAndExtract; }
  bool IsSupplyOnly() const { return FAggType == AggTypeSupplyOnly; }
  bool IsCompactUnit() const { return FAggType == AggTypeCompactUnit; }
  bool IsCompactSeries() const { return FSeriesId == CompactSeries; }
  bool IsSmallSize() const { return ::IsSmallSize(FSize); }
  bool IsTopConnected() const { return FDevId == DeliveryTopConnected; }
  bool IsSideConnected() const { return FDevId == DeliverySideConnected; }
  TSide SAPlacement() const { return FSAPlacement; }
  int HeaterType() const { return FHeaterType; }
  int CoolerType() const { return FCoolerType; }
  int VVXType() const { return FVVXType; }
  int FKlassSa() const { return FFKlassSa; }
  int FKlassEa() const { return FFKlassEa; }
  int StyrType() const { return FStyrType; }
  double PriceDiscountPercent() const { return FPriceDiscountPercent; }
  double ShippingCost() const { return FShippingCost; }
  double CostPerLoadMeter() const { return FCostPerLoadMeter; }
  void SetPriceDiscountPercent(double v);
  void SetShippingCost(double v);
  void SetCostPerLoadMeter(double v);
  bool NeedsRecalc() const { return FNeedsRecalc; }
  void SetNeedsRecalc(bool v) { FNeedsRecalc = v; }

  // Setters that mark the aggregate for recalculation when the value changes.
  void SetFKlassSa(int value);
  void SetFKlassEa(int value);
  void SetStyrType(int value);
  void ChangeDeliveryForm(int devId);
  void ChangeCoolerType(int value);
  void ChangeVVXType(int value);
  void ChangeHeaterType(int value);
  void ChangeSaPlacement(TSide side) { FSAPlacement = side; }

  TDataList &TechData() { return *FTechData; }
  TDataList &CalcData() { return *FCalcData; }
  TDataList &AccData() { return *FAccData; }
  TDataList &LccData() { return *FLccData; }
  TDataList &EnergyData() { return *FEnergyData; }
  TDataList &EcodesignData() { return *FEcodesignData; }
  TRefAccTable &RefAccessories() { return *FRefAccessories; }
  std::vector<TFreeRow> &FreeRows() { return FFreeRows; }
  const TAggregatePartList &Parts() const { return FAggregateParts; }

  // ---- size and generation -----------------------------------------------------------
  void Init();
  void GenerateAggregate();
  void ChangeSize(const QString &size);
  void ChangeInspectionSide(TSide side);
  std::unique_ptr<TAggregatePart> CreateCatalogPart(int aggPartId);
  void LoadPartSize(const QString &size, TAggregatePart &part);
  TAggregatePart &AddPart(std::unique_ptr<TAggregatePart> part, bool definitionsOnly, int index = -1);
  void RemovePart(TAggregatePart *part);
  void RemoveAllParts();
  void RenumberParts();
  TAggregatePart *GetUnitBody() const;
  void TraceCurrentList();

  // ---- air paths, look-ups, dimensions -----------------------------------------------
  IPartList GetParts(TAirStream airStream) const;
  TAggregatePart *FindPart(TPartType partType) const;
  TAggregatePart *FindPart(TPartType partType, TAirStream airStream) const;
  TAggregatePart *FindPart(TPartType partType, TAirStreamExt airStreamExt) const;
  TAggregatePart *FindPart(TAirStream airStream, std::initializer_list<int> aggPartIds) const;
  bool PartExists(TPartType partType) const { return FindPart(partType) != nullptr; }
  TAggregatePart *GetAggregatePartByID(int aggPartId) const;
  int GetWidth(bool inclChanFunc, bool only2h) const;
  int GetHeight() const;
  int GetDepth() const;
  int GetWeight() const;
  // The length a duct part adds along the unit: three halves of the drawing's text size,
  // which follows the unit's depth. A function of the aggregate, so no drawing has to run
  // first.
  static int DuctAllowance(int depth) { return 3 * (depth / 25 + 25) / 2; }

  // ---- accessories, control, free rows -----------------------------------------------
  void SetAcc(int accId, int value);
  int GetAccCnt(int accId) const;
  bool IsAccEnabled(int accId);
  bool HasStyr() const { return FStyrType == 1 || FStyrType == 2; }
  // Whether an accessory is shown (control accessories need control equipment; the extract
  // dampers of a supply-only unit are hidden).
  bool IsAccVisible(int accId);
  // Presets: every available (and, with onlyStyr, control) accessory gets its DEFAULT.
  void SetDefaultAccessories(bool onlyStyr);
  // Hidden or unavailable accessories are set to 0.
  void ApplyAccessoryRules();
  // Whether the accessory must be 0: a control accessory without control equipment, or one
  // that is not available.
  bool IsAccForcedOff(int accId);
  // The series' catalogue row of an accessory; false when the series has none.
  bool FindAccessory(int accId, TAccessoryInfo &info);

  // ---- product codes -----------------------------------------------------------------
  QString GetAggregateCode() const;
  std::vector<TProductRow> GetProductCodes() const;
  std::vector<TProductRow> GetAccessoryCodes(int accGroupId);
  std::vector<TProductRow> GetStyrCodes() const { return {}; }

private:
  friend class TAggregatePart;
  void SetDefaults();
  void LoadList(TDataList &list, const QString &table, const QString &keyColumn, bool defaults);
  void SaveList(const TDataList &list, const QString &table, const QString &keyColumn);
  void LoadParts();
  void SaveParts();
  void LoadFreeRows();
  void SaveFreeRows();
  void CreateCompactUnitParts();
  int FindOuterSection(bool fromFirst) const;
  int IndexOfPart(const TAggregatePart *part) const;

  int FFKlassSa = 0;
  int FFKlassEa = 0;
  int FStyrType = 0;
  int FSeriesId;
  int FUsrAggId;
  QString FSize;
  TSide FInspSide = sRight;
  int FDevId = 0;
  double FFlowSa = 0;
  int FExPressSa = 0;
  double FFlowEa = 0;
  int FExPressEa = 0;
  int FAggType = 0;
  TSide FSAPlacement = sTop;
  int FHeaterType = 0;
  int FCoolerType = 0;
  int FVVXType = 0;
  double FPriceDiscountPercent = 0;
  double FShippingCost = 0;
  double FCostPerLoadMeter = 0;
  std::unique_ptr<TDataList> FTechData, FCalcData, FAccData, FLccData, FEnergyData, FEcodesignData;
  std::unique_ptr<TRefAccTable> FRefAccessories;
  std::vector<TFreeRow> FFreeRows;
  bool FNeedsRecalc = false;
  // The aggregate's save count when it was loaded (-1: unknown, a file without the counter).
  qint64 FChangeCount = -1;
  qint64 FSavedChangeCount = -1;
  TAggregatePartList FAggregateParts;
};

// The accessories that the accessory frames offer for a series: the control-accessory
// placeholders of the compact series and the four duct dampers.
std::vector<int> FramedAccessoryIds(int seriesId);
