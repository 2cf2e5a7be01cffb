#pragma once
// One component section of an aggregate: its kind (catalogue id), airstream and position,
// dimensions for the current size, drawing rectangles, and two named-value lists: the
// technical data the user chose and the results the calculation wrote.
#include "data/datamgr.h"
#include "sys/systypes.h"

#include <QRect>
#include <QString>
#include <memory>
#include <vector>

class TAggregate;

enum TPartType {
  ptElectHeater,
  ptExchanger,
  ptFan,
  ptFilter,
  ptHeater,
  ptRotateExchanger,
  ptWaterHeater,
  ptDuctDamper
};

// Catalogue ids the program itself tests.
enum TAggPartId {
  idFan = 1,
  idHeater = 2,
  idFilter = 16,
  idUnitBody = 17,
  idExchanger = 30,
  idDuctDamper = 36,
  idDuctDamper2 = 136
};

class TAggregatePart {
public:
  explicit TAggregatePart(TAggregate *owner = nullptr) : FOwner(owner) {}
  TAggregatePart(const TAggregatePart &) = delete;
  TAggregatePart &operator=(const TAggregatePart &) = delete;

  bool IsPartType(TPartType partType) const;
  TAirStreamExt GetAirStreamExt();
  void SetAirStreamExt(TAirStreamExt ext) { FAirStreamExt = ext; }
  TAggregate *Owner() const { return FOwner; }

  // Copies every descriptive field (not the owner, not the data lists).
  void AssignTo(TAggregatePart &dest) const;
  // Copies the data lists as they stand, columns and values, into a section that has none.
  void CopyDataTo(TAggregatePart &dest) const;
  // The data lists' values from a copy of this section (CopyDataTo), as they stand.
  void TakeDataFrom(const TAggregatePart &copy);
  // Copies the data lists' values; the destination loads its lists first when it has none.
  void AssignDataTo(TAggregatePart &dest) const;

  bool LoadTechData(bool definitionsOnly);
  bool LoadCalcData(bool definitionsOnly);
  void SaveTechData();
  void SaveCalcData();
  void LoadAll(bool definitionsOnly);
  void SaveAll();

  // The project tables of this kind; empty when the kind has none.
  QString TechTable() const;
  QString CalcTable() const;

  TDataList *TechData() const { return FTechData.get(); }
  TDataList *CalcData() const { return FCalcData.get(); }
  TDataList *OldCalcData() const { return FOldCalcData.get(); }
  TDataList &EnsureOldCalcData();
  void SetUsrAggId(int id) { FUsrAggId = id; }
  int UsrAggId() const { return FUsrAggId; }

  std::vector<TProductRow> GetProductCodes();

  int Internal_Id = -1;
  int Agg_Part_Id = 0;
  QString Agg_Part_Name;
  QString Symbol;
  bool Flip_Image_Hori = false;
  bool Flip_Image_Vert = false;
  int AGG_TYPE_ID = 0;
  int Width = 0;  // length along the air path, mm
  int Height = 0; // mm
  int Depth = 0;  // mm
  int Weight = 0; // kg
  QRect Rect;
  int HasCasing = 0;
  bool IsChanPart = false; // duct part outside the unit (the dampers)
  QRect CasingRect;
  bool PART_IS_INKL = false; // included component: inside another section
  TAirStream AirStream = AsNone;
  int Is2H = 0;
  bool DrawOnTop = false;

private:
  bool LoadData(std::unique_ptr<TDataList> &list, const QString &table, bool definitionsOnly, bool lookForDefaults);
  void SaveData(const TDataList *list, const QString &table);
  QString KeyCode();

  TAirStreamExt FAirStreamExt = aseUnknown;
  TAggregate *FOwner;
  std::unique_ptr<TDataList> FTechData;
  std::unique_ptr<TDataList> FCalcData;
  std::unique_ptr<TDataList> FOldCalcData;
  int FUsrAggId = 0;
};

// The aggregate's own list: owns its parts.
using TAggregatePartList = std::vector<std::unique_ptr<TAggregatePart>>;

// A list of borrowed parts, e.g. one air path in air-flow order.
class TPartList {
public:
  void Add(TAggregatePart *part) { FItems.push_back(part); }
  int IndexOf(const TAggregatePart *part) const;
  int Count() const { return int(FItems.size()); }
  TAggregatePart *operator[](int index) const { return FItems.at(index); }
  void ReverseList();
  void Clear() { FItems.clear(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

private:
  std::vector<TAggregatePart *> FItems;
};
using IPartList = std::shared_ptr<TPartList>;
