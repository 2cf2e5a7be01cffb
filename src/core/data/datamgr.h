#pragma once
// Generic named-value tables. Most values of an aggregate are not class fields but named
// values whose columns are whatever columns the database table has; each carries a
// definition (display text, unit, decimals) from the system table DATA_VAR_DEF.
#include "data/connection.h"
#include "data/datamodule.h"
#include "sys/config.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

struct TDataDef {
  QString Table;
  QString Name;
  QString Text; // Swedish source text
  QString Units;
  int Decimals = 0;  // -1: shown without number formatting
  QVariant Min, Max; // the range a person may enter; null: the column type's
  QString Ref;       // "table.column" of the system table the value is an id of; empty: none
};

class TDataFieldDef {
public:
  TDataFieldDef(QString name, TFieldType type, bool writeable)
      : FName(std::move(name)), FFieldType(type), FWriteable(writeable) {}
  const QString &Name() const { return FName; }
  TFieldType FieldType() const { return FFieldType; }
  bool Writeable() const { return FWriteable; }
  const TDataDef *DataDef() const { return FDataDef; }
  void SetDataDef(const TDataDef *def) {
    FDataDef = def;
    FOwnedDataDef.reset();
  }
  void SetOwnedDataDef(std::unique_ptr<TDataDef> def) {
    FOwnedDataDef = std::move(def);
    FDataDef = FOwnedDataDef.get();
  }

private:
  QString FName;
  TFieldType FFieldType;
  const TDataDef *FDataDef = nullptr;
  std::unique_ptr<TDataDef> FOwnedDataDef;
  bool FWriteable;
};

// One value. A new value is null (a valid, null QVariant); an unassigned one ("empty") is an
// invalid QVariant, which only an explicit SetValue(QVariant()) of a date or memo field leaves.
class TDataField {
public:
  explicit TDataField(const TDataFieldDef *def) : FValue(QVariant::fromValue(nullptr)), FFieldDef(def) {}
  const QString &Name() const { return FFieldDef->Name(); }
  const TDataFieldDef *FieldDef() const { return FFieldDef; }
  const QVariant &Value() const { return FValue; }
  void SetValue(const QVariant &value);
  bool IsEmpty() const { return !FValue.isValid(); }
  // Makes the value unassigned, whatever the field type (a result cleared before a run).
  void Clear() { FValue = QVariant(); }
  // The other field's value as it stands, unassigned included (no conversion).
  void CopyValue(const TDataField &other) { FValue = other.FValue; }

  QString AsString() const;
  int AsInteger() const;
  double AsFloat() const;
  bool AsBoolean() const;
  void SetAsString(const QString &v) { SetValue(v); }
  void SetAsInteger(int v) { SetValue(v); }
  void SetAsFloat(double v) { SetValue(v); }
  void SetAsBoolean(bool v) { SetValue(v); }

  QString Text() const;
  QString Units() const;
  int Decimals() const;
  double RoundValue() const;
  QString FormatInput() const;
  QString FormatOutput() const;

private:
  QVariant FValue;
  const TDataFieldDef *FFieldDef;
};

class TDataFieldList {
public:
  int Count() const { return int(FItems.size()); }
  TDataField &GetItemByIndex(int index) const { return *FItems.at(index); }
  // The field of that name (without regard to case); throws when there is none.
  TDataField &operator[](const QString &name) const;
  TDataField *FindFieldByName(const QString &name) const;
  void AssignValuesTo(TDataFieldList &dest) const;
  TDataField &Add(const TDataFieldDef *def);

private:
  std::vector<std::unique_ptr<TDataField>> FItems;
};

class TDataRow {
public:
  TDataFieldList &DataFields() { return FDataFields; }
  const TDataFieldList &DataFields() const { return FDataFields; }

private:
  TDataFieldList FDataFields;
};

class TDataTable {
public:
  TDataTable() = default;
  TDataTable(const TDataTable &) = delete;
  TDataTable &operator=(const TDataTable &) = delete;
  virtual ~TDataTable() = default;

  void Clear();
  // Becomes a copy of `source`: its columns (definitions copied, not shared), rows and current
  // row, independent of it afterwards.
  void CopyFrom(const TDataTable &source);
  // The current row's values from a table of the same columns, as they stand.
  void CopyValuesFrom(const TDataTable &source);
  const QString &SourceTable() const { return FSourceTable; }
  void SetSourceTable(const QString &table) { FSourceTable = table; }

  TDataFieldDef &AddField(const QString &name, TFieldType type, bool keyField = false);
  TDataFieldDef &AddFieldDataDef(const QString &name, TFieldType type, int decimals, bool keyField = false);
  TDataRow &AddRow();
  bool FieldExists(const QString &name) const;
  TDataFieldDef &GetDataFieldDef(const QString &name) const;
  TDataFieldDef *FindFieldDef(const QString &name) const;

  int FieldDefCount() const { return int(FDataFieldDefs.size()); }
  TDataFieldDef &FieldDef(int index) const { return *FDataFieldDefs.at(index); }
  int RowCount() const { return int(FDataRows.size()); }
  TDataRow &Row(int index) const { return *FDataRows.at(index); }
  TDataRow *CurrentRow() const { return FCurrentDataRow; }
  void SetCurrentRow(int index) { FCurrentDataRow = FDataRows.at(index).get(); }
  // The current row's fields; raises when there is no current row.
  TDataFieldList &DataFields() const;

private:
  QString FSourceTable;
  std::vector<std::unique_ptr<TDataFieldDef>> FDataFieldDefs;
  std::vector<std::unique_ptr<TDataRow>> FDataRows;
  TDataRow *FCurrentDataRow = nullptr;
};

// A data table used as one row of named values: the common case.
class TDataList : public TDataTable {
public:
  TDataField &Items(const QString &name) const { return DataFields()[name]; }
  TDataField &Items(int index) const { return DataFields().GetItemByIndex(index); }
  TDataField &operator[](const QString &name) const { return Items(name); }
  int Count() const { return CurrentRow() ? DataFields().Count() : 0; }
  bool HasItem(const QString &name) const;
  int AsIntegerDef(const QString &name, int def) const;
  double AsFloatDef(const QString &name, double def) const;
  void AssignValuesTo(TDataList &dest) const { DataFields().AssignValuesTo(dest.DataFields()); }
};

// All rows of the accessory catalogue.
class TRefAccTable : public TDataTable {
public:
  int GetAccId(int aggSerie, const QString &accCode);
  bool LocateRow(int aggSerie, int accId);
};

struct TLoadOptions {
  QStringList WhereFields;
  QVariantList WhereValues;
  QStringList IgnoreFields;
  QStringList OrderByFields;
  bool LookForDefaults = false;
  bool DefinitionsOnly = false;
  bool AllowNull = false;
  bool LoadAllRows = false;
};

class TDataManager {
public:
  TDataManager(); // reads DATA_VAR_DEF once
  bool LoadData(TDataTable &dataTable, const IDBQuery &query, const QString &table, const TLoadOptions &options);
  void SaveData(const TDataTable &dataTable, const IDBQuery &query, const QString &table,
                const QStringList &whereFields, const QStringList &ignoreFields);
  void LoadDefaultData(TDataTable &dataTable);
  void SaveDefaultData(const TDataTable &dataTable);
  const TDataDef *FindDataDef(const QString &table, const QString &name) const;
  const std::vector<std::unique_ptr<TDataDef>> &DataDefs() const { return FDataDefs; }

  static QString BuildSelect(const QString &table, const QStringList &whereFields, const QStringList &orderByFields);

private:
  void LinkDataDefs(TDataTable &dataTable) const;
  std::vector<std::unique_ptr<TDataDef>> FDataDefs;
  QHash<QString, const TDataDef *> FDataDefIndex; // by lower-case "table\x1fcolumn": the first

};

// The process's data manager, created on first use (after the data module).
TDataManager &DataManager();
void DestroyDataManager();

// The kind in which the configuration store keeps a field of this type.
TValueKind VariantKindOf(TFieldType type);
