/*
 * Holds database rows in memory as tables of named, typed fields and moves them between SQLite
 * tables, the configuration store and the callers. A load takes the column types from the
 * connection's schema, builds one definition per column and one field per definition in each row,
 * and then links the columns to the texts, units and decimals read from DATA_VAR_DEF. Fields point
 * to definitions owned by their table, and linked definitions point into the single data manager,
 * so both must outlive the rows that use them. Work on values goes through a current row, which
 * adding a row moves. Saving takes that row, tries an update and inserts when no row matched.
 */
#include "data/datamgr.h"
#include "sys/config.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/translate.h"

#include <QSet>
#include <QSqlRecord>
#include <cmath>
#include <optional>

// ---- TDataField -------------------------------------------------------------------------

namespace {

bool IsNullOrEmpty(const QVariant &v) { return !v.isValid() || v.isNull(); }

bool IsFloatVariant(const QVariant &v) { return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float; }

// A value's own text: floats with the current decimal separator.
QString VariantText(const QVariant &v) {
  // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives "0.3", and 12.5 gives "12,5"
  // where the decimal separator is a comma.
  if (IsFloatVariant(v)) {
    QString s = QString::number(v.toDouble(), 'g', 15);
    return s.replace('.', FormatSettings().DecimalSeparator);
  }
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? "True" : "False";
  return v.toString();
}

// Text is tried in the user's number format first and then with a decimal point; text that is
// neither counts as 0 rather than as an error.
double VariantFloat(const QVariant &v) {
  if (v.typeId() == QMetaType::QString) {
    double d;
    if (TryStrToFloat(v.toString(), d)) return d;
    bool ok = false;
    d = v.toString().trimmed().toDouble(&ok); // the C form, as the database gives it
    return ok ? d : 0.0;
  }
  return v.toDouble();
}

} // namespace

// Null and unassigned input become the type's zero value here: empty text, 0 or false. Types under
// default, such as dates and memos, keep what they are given. The field type does not force the
// variant's type: text given to an integer or float field stays text, which is why the As methods
// look at the variant and convert on reading.
void TDataField::SetValue(const QVariant &value) {
  switch (FFieldDef->FieldType()) {
  case TFieldType::ftString: FValue = IsNullOrEmpty(value) ? QVariant(QString()) : value; break;
  case TFieldType::ftSmallint:
  case TFieldType::ftInteger:
  case TFieldType::ftWord: FValue = IsNullOrEmpty(value) ? QVariant(0) : value; break;
  case TFieldType::ftBoolean: FValue = IsNullOrEmpty(value) ? QVariant(false) : value; break;
  case TFieldType::ftFloat:
  case TFieldType::ftCurrency:
    if (IsNullOrEmpty(value))
      FValue = 0;
    else if (IsFloatVariant(value))
      FValue = RoundHalfAway(value.toDouble(), 10);
    else
      FValue = value;
    break;
  default: FValue = value;
  }
}

QString TDataField::AsString() const { return IsNullOrEmpty(FValue) ? QString() : VariantText(FValue); }

// Floats and text are rounded to the nearest whole number with halves away from zero, so 2.5 gives
// 3 and -2.5 gives -3. Text takes the way through VariantFloat because a plain toInt would give 0
// for "2.5".
int TDataField::AsInteger() const {
  if (IsNullOrEmpty(FValue) || AsString().isEmpty()) return 0;
  if (FValue.typeId() == QMetaType::QString) return int(std::lround(VariantFloat(FValue)));
  if (IsFloatVariant(FValue)) return int(std::lround(FValue.toDouble()));
  return FValue.toInt();
}

double TDataField::AsFloat() const {
  if (IsNullOrEmpty(FValue) || AsString().isEmpty()) return 0.0;
  return VariantFloat(FValue);
}

// Text is true when it reads "true" in any case or is a number other than 0; "1" is true, while
// "0" and words that are not numbers are false.
bool TDataField::AsBoolean() const {
  if (IsNullOrEmpty(FValue)) return false;
  if (FValue.typeId() == QMetaType::QString) {
    const QString t = FValue.toString().trimmed();
    return t.compare("true", Qt::CaseInsensitive) == 0 || StrToFloatDef(t, 0) != 0;
  }
  return FValue.toBool();
}

QString TDataField::Text() const { return FFieldDef->DataDef() ? FFieldDef->DataDef()->Text : QString(); }

QString TDataField::Units() const { return FFieldDef->DataDef() ? FFieldDef->DataDef()->Units : QString(); }

int TDataField::Decimals() const { return FFieldDef->DataDef() ? FFieldDef->DataDef()->Decimals : 0; }

// Decimals of -1, the mark for unformatted values, are raised to 0 here, so such a value is
// rounded to a whole number.
double TDataField::RoundValue() const { return RoundHalfEven(AsFloat(), std::max(0, Decimals())); }

// With Decimals of 2 the pattern becomes "0.##". Columns without a definition, or with Decimals of
// -1, show the value's own text instead.
QString TDataField::FormatInput() const {
  if (!FFieldDef->DataDef() || Decimals() < 0) return AsString();
  // Zero takes a path of its own and gives a bare "0". Null and empty text also read as 0 and so
  // show the same.
  if (AsFloat() == 0) return QString::number(AsInteger());
  return FormatFloat("0." + QString(Decimals(), '#'), AsFloat());
}

QString TDataField::FormatOutput() const {
  if (!FFieldDef->DataDef() || Decimals() < 0) return AsString();
  if (AsFloat() == 0) return QString::number(AsInteger());
  return FormatNumber(AsFloat(), Decimals());
}

// ---- TDataFieldList ---------------------------------------------------------------------

namespace {
// Names compare without regard to case; most callers spell them as the table does, and a
// name of another length is never the same.
bool SameName(const QString &a, const QString &b) {
  return a.size() == b.size() && (a == b || a.compare(b, Qt::CaseInsensitive) == 0);
}
} // namespace

// A linear search in which the first match wins. The pointer stays valid while fields are added,
// since each field is allocated on its own.
TDataField *TDataFieldList::FindFieldByName(const QString &name) const {
  for (const auto &f : FItems)
    if (SameName(f->Name(), name)) return f.get();
  return nullptr;
}

TDataField &TDataFieldList::operator[](const QString &name) const {
  if (TDataField *f = FindFieldByName(name)) return *f;
  throw EError(Format(Tr("Hittar inte fält %s"), {name}));
}

// Pairs fields by position, not by name, and stops at the shorter list; further fields in dest
// keep their values. Values pass through SetValue, so a null becomes the zero value of dest's own
// type.
void TDataFieldList::AssignValuesTo(TDataFieldList &dest) const {
  for (int i = 0; i < dest.Count() && i < Count(); ++i) dest.GetItemByIndex(i).SetValue(GetItemByIndex(i).Value());
}

// The definition is only pointed to and must live as long as the field.
TDataField &TDataFieldList::Add(const TDataFieldDef *def) {
  FItems.push_back(std::make_unique<TDataField>(def));
  return *FItems.back();
}

// ---- TDataTable -------------------------------------------------------------------------

void TDataTable::Clear() {
  FSourceTable.clear();
  // The current row is forgotten before the rows go, and the rows go before the definitions, since
  // fields hold plain pointers to them.
  FCurrentDataRow = nullptr;
  FDataRows.clear();
  FDataFieldDefs.clear();
}

// The target is emptied first, so source must be another table.
void TDataTable::CopyFrom(const TDataTable &source) {
  Clear();
  FSourceTable = source.FSourceTable;
  for (const auto &from : source.FDataFieldDefs) {
    auto def = std::make_unique<TDataFieldDef>(from->Name(), from->FieldType(), from->Writeable());
    // A definition linked from the data manager is copied as well, so the new table does not
    // depend on the manager's lifetime.
    if (from->DataDef()) def->SetOwnedDataDef(std::make_unique<TDataDef>(*from->DataDef()));
    FDataFieldDefs.push_back(std::move(def));
  }
  // AddRow makes each new row current, so the match for the source's current row is remembered and
  // set at the end; it is null if the source had none.
  TDataRow *current = nullptr;
  for (const auto &row : source.FDataRows) {
    TDataRow &copy = AddRow();
    // CopyValue rather than SetValue, which would turn a null in an integer column into 0.
    for (int i = 0; i < row->DataFields().Count(); ++i)
      copy.DataFields().GetItemByIndex(i).CopyValue(row->DataFields().GetItemByIndex(i));
    if (row.get() == source.FCurrentDataRow) current = &copy;
  }
  FCurrentDataRow = current;
}

// Does nothing when either table lacks a current row. Only the number of columns is checked;
// values are paired by position, so the column order must agree too.
void TDataTable::CopyValuesFrom(const TDataTable &source) {
  if (!FCurrentDataRow || !source.FCurrentDataRow) return;
  TDataFieldList &to = FCurrentDataRow->DataFields();
  const TDataFieldList &from = source.FCurrentDataRow->DataFields();
  if (to.Count() != from.Count()) throw EError(QString("Data table %1 has other columns than its copy.").arg(FSourceTable));
  for (int i = 0; i < to.Count(); ++i) to.GetItemByIndex(i).CopyValue(from.GetItemByIndex(i));
}

// A key field is marked as not writeable. Rows that exist already get the new field as well, with
// a null value, which keeps field i of each row matched to definition i.
TDataFieldDef &TDataTable::AddField(const QString &name, TFieldType type, bool keyField) {
  FDataFieldDefs.push_back(std::make_unique<TDataFieldDef>(name, type, !keyField));
  TDataFieldDef &def = *FDataFieldDefs.back();
  for (auto &row : FDataRows) row->DataFields().Add(&def);
  return def;
}

TDataFieldDef &TDataTable::AddFieldDataDef(const QString &name, TFieldType type, int decimals, bool keyField) {
  TDataFieldDef &def = AddField(name, type, keyField);
  auto dataDef = std::make_unique<TDataDef>();
  dataDef->Decimals = decimals;
  def.SetOwnedDataDef(std::move(dataDef));
  return def;
}

// The new row becomes the current one and starts with null fields. The reference stays valid when
// more rows are added, until the table is cleared.
TDataRow &TDataTable::AddRow() {
  FDataRows.push_back(std::make_unique<TDataRow>());
  TDataRow &row = *FDataRows.back();
  for (const auto &def : FDataFieldDefs) row.DataFields().Add(def.get());
  FCurrentDataRow = &row;
  return row;
}

TDataFieldDef *TDataTable::FindFieldDef(const QString &name) const {
  for (const auto &def : FDataFieldDefs)
    if (SameName(def->Name(), name)) return def.get();
  return nullptr;
}

bool TDataTable::FieldExists(const QString &name) const { return FindFieldDef(name) != nullptr; }

TDataFieldDef &TDataTable::GetDataFieldDef(const QString &name) const {
  if (TDataFieldDef *def = FindFieldDef(name)) return *def;
  throw EError(Format(Tr("Hittar inte fältdefinition för %s i datatabell %s"), {name, FSourceTable}));
}

// The fields can be changed even through a const table, since constness does not reach through the
// row pointer.
TDataFieldList &TDataTable::DataFields() const {
  if (!FCurrentDataRow) throw EError(QString("Data table %1 has no current row.").arg(FSourceTable));
  return FCurrentDataRow->DataFields();
}

// ---- TDataList, TRefAccTable ------------------------------------------------------------

bool TDataList::HasItem(const QString &name) const { return CurrentRow() && DataFields().FindFieldByName(name); }

// The default covers a missing row or a missing field only; a field that exists but is null gives
// 0.
int TDataList::AsIntegerDef(const QString &name, int def) const {
  if (!CurrentRow()) return def;
  const TDataField *f = DataFields().FindFieldByName(name);
  return f ? f->AsInteger() : def;
}

double TDataList::AsFloatDef(const QString &name, double def) const {
  if (!CurrentRow()) return def;
  const TDataField *f = DataFields().FindFieldByName(name);
  return f ? f->AsFloat() : def;
}

// A catalogue row with series 0 fits any series, and the first fit in row order wins, whether its
// series is exact or 0. A result of 0 means no match. The search moves the current row: it ends on
// the row found, or on the last one when nothing fits.
int TRefAccTable::GetAccId(int aggSerie, const QString &accCode) {
  for (int i = 0; i < RowCount(); ++i) {
    SetCurrentRow(i);
    const TDataFieldList &f = DataFields();
    const int serie = f["AGG_SERIE_ID"].AsInteger();
    if (f["ACC_CODE"].AsString() == accCode && (serie == aggSerie || serie == 0))
      return f["ACC_ID"].AsInteger();
  }
  return 0;
}

// On success the row found is left current, so the caller can read it through DataFields. After
// false the last row is current, not the one from before the call.
bool TRefAccTable::LocateRow(int aggSerie, int accId) {
  for (int i = 0; i < RowCount(); ++i) {
    SetCurrentRow(i);
    const TDataFieldList &f = DataFields();
    const int serie = f["AGG_SERIE_ID"].AsInteger();
    if (f["ACC_ID"].AsInteger() == accId && (serie == aggSerie || serie == 0)) return true;
  }
  return false;
}

// ---- TDataManager -----------------------------------------------------------------------

TValueKind VariantKindOf(TFieldType type) {
  switch (type) {
  case TFieldType::ftSmallint:
  case TFieldType::ftInteger:
  case TFieldType::ftWord: return TValueKind::Integer;
  case TFieldType::ftBoolean: return TValueKind::Boolean;
  case TFieldType::ftFloat:
  case TFieldType::ftCurrency: return TValueKind::Float;
  // Dates, memos and unknown types are kept as text.
  default: return TValueKind::String;
  }
}

namespace {
// Definitions are found without regard to case.
QString DataDefKey(const QString &table, const QString &name) { return table.toLower() + '\x1f' + name.toLower(); }
} // namespace

// Needs the data module, whose system connection it reads from. The values are copied out, so
// later lookups run no query.
TDataManager::TDataManager() {
  QSqlQuery q(dmData().SysConnection().Database());
  Exec(q, "SELECT * FROM DATA_VAR_DEF");
  while (q.next()) {
    auto def = std::make_unique<TDataDef>();
    def->Table = q.value("DATA_TABELL").toString();
    def->Name = q.value("DATA_NAMN").toString();
    def->Text = q.value("DATA_TEXT").toString();
    def->Units = q.value("DATA_ENHET").toString();
    const QVariant decimals = q.value("DATA_DECIMALER");
    // A null means no number formatting, which is not the same as 0, whole numbers.
    def->Decimals = decimals.isNull() ? -1 : decimals.toInt();
    const QSqlRecord r = q.record();
    // These columns may be absent from the system database; Min and Max then stay null and Ref
    // empty.
    if (r.indexOf("DATA_MIN") >= 0) def->Min = q.value("DATA_MIN");
    if (r.indexOf("DATA_MAX") >= 0) def->Max = q.value("DATA_MAX");
    if (r.indexOf("DATA_REF") >= 0) def->Ref = q.value("DATA_REF").toString();
    const QString key = DataDefKey(def->Table, def->Name);
    // Of definitions with the same key the first is the one found, though later ones stay in the
    // list. The indexed pointer survives the move below, as only ownership changes hands.
    if (!FDataDefIndex.contains(key)) FDataDefIndex.insert(key, def.get());
    FDataDefs.push_back(std::move(def));
  }
}

const TDataDef *TDataManager::FindDataDef(const QString &table, const QString &name) const {
  return FDataDefIndex.value(DataDefKey(table, name), nullptr);
}

// Table "AGG" with where-field AGG_ID and order AGG_NAME gives "SELECT * FROM [AGG] WHERE
// [AGG_ID]=:AGG_ID ORDER BY [AGG_NAME]". Placeholders carry the field names, so these must be
// plain identifiers, and the caller binds the values under the same names.
QString TDataManager::BuildSelect(const QString &table, const QStringList &whereFields,
                                  const QStringList &orderByFields) {
  QString sql = "SELECT * FROM [" + table + "]";
  QStringList conditions;
  for (const QString &f : whereFields) conditions << "[" + f + "]=:" + f;
  if (!conditions.isEmpty()) sql += " WHERE " + conditions.join(" AND ");
  QStringList order;
  for (const QString &f : orderByFields) order << "[" + f + "]";
  if (!order.isEmpty()) sql += " ORDER BY " + order.join(", ");
  return sql;
}

// After a normal return the table has at least one row and a current one. The result is true when
// a database row was read or a configured default was applied, and false when the single row holds
// only blanks and where-values.
bool TDataManager::LoadData(TDataTable &dataTable, const IDBQuery &query, const QString &table, const TLoadOptions &o) {
  dataTable.Clear();
  dataTable.SetSourceTable(table);
  if (o.WhereFields.size() != o.WhereValues.size())
    throw EError("Assertion failure (data manager: where-fields and where-values differ in length)");

  // Column kinds come from the declared types of the table. Definitions alone need no
  // statement: the schema has them.
  TConnection &con = query->Connection();
  const QList<TColumnInfo> &schema = con.Columns(table);
  std::optional<TStatement> statement;
  QStringList names;
  QList<int> columns; // record indexes of the loaded columns
  // Without a schema for the table the statement is run after all, and the column names come from
  // its result.
  if (o.DefinitionsOnly && !schema.isEmpty()) {
    for (const TColumnInfo &c : schema) names << c.Name;
  } else {
    QString sql = BuildSelect(table, o.WhereFields, o.OrderByFields);
    if (o.DefinitionsOnly) sql += " LIMIT 1";
    statement.emplace(con, sql);
    QSqlQuery &q = statement->Query();
    for (int i = 0; i < o.WhereFields.size(); ++i) q.bindValue(":" + o.WhereFields[i], o.WhereValues[i]);
    Exec(q);
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i) names << record.fieldName(i);
  }
  for (int i = 0; i < names.size(); ++i) {
    const QString &name = names[i];
    // Names to ignore must match in case, unlike the where-fields below.
    if (o.IgnoreFields.contains(name)) continue;
    TFieldType type = TFieldType::ftUnknown;
    if (i < schema.size() && schema[i].Name == name)
      type = schema[i].Type; // "SELECT *" gives the columns in schema order
    else
      for (const TColumnInfo &c : schema)
        if (c.Name.compare(name, Qt::CaseInsensitive) == 0) type = c.Type;
    dataTable.AddField(name, type, o.WhereFields.contains(name, Qt::CaseInsensitive));
    // Maps fields to record positions when columns are skipped: with A, B, C and B ignored the
    // list is 0, 2, so field 1 reads record column 2.
    columns << i;
  }

  bool result = true;
  // This steps onto the first row, so the loop below must read before it steps again or that row
  // would be lost.
  const bool hasRow = statement && statement->Query().next();
  if (!hasRow || o.DefinitionsOnly) {
    dataTable.AddRow();
    TDataFieldList &fields = dataTable.DataFields();
    result = false;
    for (int c = 0; c < fields.Count(); ++c) {
      TDataField &f = fields.GetItemByIndex(c);
      const bool isWhere = o.WhereFields.contains(f.Name(), Qt::CaseInsensitive);
      // Setting null gives the type's zero value. With AllowNull the null from AddRow stays, which
      // lets a caller tell a missing value from 0.
      if (!o.AllowNull && !isWhere) f.SetValue(QVariant::fromValue(nullptr));
      if (o.LookForDefaults && Config().ValueExists(table, f.Name())) {
        f.SetValue(Config().ReadDataType(table, f.Name(), VariantKindOf(f.FieldDef()->FieldType())));
        result = true;
      }
    }
    // Where-values come last so that no default can replace them; a new row then carries the keys
    // it will be saved under.
    for (int i = 0; i < o.WhereFields.size(); ++i)
      if (TDataField *f = fields.FindFieldByName(o.WhereFields[i])) f->SetValue(o.WhereValues[i]);
  } else {
    QSqlQuery &q = statement->Query();
    bool more = hasRow;
    while (more) {
      TDataFieldList &fields = dataTable.AddRow().DataFields();
      for (int c = 0; c < columns.size(); ++c) fields.GetItemByIndex(c).SetValue(q.value(columns[c]));
      // Without LoadAllRows this ends the loop after one row, and further matches are not fetched.
      more = o.LoadAllRows && q.next();
    }
    // AddRow left the last row current.
    dataTable.SetCurrentRow(0);
  }
  statement.reset();
  LinkDataDefs(dataTable);
  return result;
}

// Looks up by the table's source name, which must be set before. Columns without a definition stay
// unlinked and show their plain text.
void TDataManager::LinkDataDefs(TDataTable &dataTable) const {
  for (int i = 0; i < dataTable.FieldDefCount(); ++i) {
    TDataFieldDef &def = dataTable.FieldDef(i);
    if (const TDataDef *d = FindDataDef(dataTable.SourceTable(), def.Name())) def.SetDataDef(d);
  }
}

// Writes the current row and throws when there is none, or when a where-field is missing from it.
// The database's columns decide what is written: a field without a column is passed over, and a
// column without a field is set to null unless it is ignored.
void TDataManager::SaveData(const TDataTable &dataTable, const IDBQuery &query, const QString &table,
                            const QStringList &whereFields, const QStringList &ignoreFields) {
  const TDataFieldList &fields = dataTable.DataFields();
  TConnection &con = query->Connection();
  const QList<TColumnInfo> &columns = con.Columns(table);
  if (columns.isEmpty()) TStatement missing(con, BuildSelect(table, whereFields, {})); // raises the database's error

  QStringList names, params, assignments;
  QSet<QString> bound; // parameter names, lower case
  for (const TColumnInfo &column : columns) {
    const QString &c = column.Name;
    // Ignored columns are in neither statement: an update keeps their stored values and an insert
    // leaves them to the column's default.
    if (ignoreFields.contains(c)) continue;
    names << "[" + c + "]";
    params << ":" + c;
    bound << c.toLower();
    // Key columns select the row and are not assigned. For columns AGG_ID, POS, W with AGG_ID as
    // where-field, the update sets POS and W while the insert lists all three.
    if (!whereFields.contains(c, Qt::CaseInsensitive)) assignments << "[" + c + "]=:" + c;
  }
  QStringList conditions;
  for (const QString &w : whereFields) conditions << w + "=:" + w;
  auto bindFields = [&](QSqlQuery &q) {
    // A reused statement keeps its last values: a column without a field is null, as it is
    // in a statement of its own.
    for (const QString &p : params) q.bindValue(p, QVariant());
    // Bound apart from the fields below because a where-column may be among the ignored ones,
    // which that loop skips.
    for (const QString &w : whereFields) q.bindValue(":" + w, fields[w].Value());
    for (int i = 0; i < fields.Count(); ++i) {
      const TDataField &f = fields.GetItemByIndex(i);
      if (bound.contains(f.Name().toLower())) q.bindValue(":" + f.Name(), f.Value());
    }
  };

  // The row is updated where it exists and inserted where the update found none: one
  // statement for the common case, each compiled once per connection.
  bool exists = false;
  // When each column is a key or ignored there is nothing to set, and an UPDATE with an empty SET
  // list is not valid SQL, so a select tests for the row instead.
  if (!assignments.isEmpty()) {
    TStatement update(con,
                      QString("UPDATE [%1] SET %2 WHERE %3").arg(table, assignments.join(","), conditions.join(" AND ")));
    bindFields(update.Query());
    Exec(update.Query());
    // SQLite counts the rows matched, also when the new values equal the old, so saving an
    // unchanged row does not lead to an insert.
    exists = update->numRowsAffected() > 0;
  } else {
    TStatement select(con, BuildSelect(table, whereFields, {}));
    for (const QString &w : whereFields) select->bindValue(":" + w, fields[w].Value());
    Exec(select.Query());
    exists = select->next();
  }
  if (exists) return;
  TStatement insert(con, QString("INSERT INTO [%1] (%2) VALUES(%3)").arg(table, names.join(","), params.join(",")));
  bindFields(insert.Query());
  Exec(insert.Query());
}

void TDataManager::LoadDefaultData(TDataTable &dataTable) {
  TDataFieldList &fields = dataTable.DataFields();
  for (int i = 0; i < fields.Count(); ++i) {
    TDataField &f = fields.GetItemByIndex(i);
    // Only unassigned fields are filled; a null, a 0 or an empty text counts as a value and stays.
    if (!f.IsEmpty()) continue;
    if (Config().ValueExists(dataTable.SourceTable(), f.Name()))
      f.SetValue(Config().ReadDataType(dataTable.SourceTable(), f.Name(), VariantKindOf(f.FieldDef()->FieldType())));
  }
}

void TDataManager::SaveDefaultData(const TDataTable &dataTable) {
  const TDataFieldList &fields = dataTable.DataFields();
  for (int i = 0; i < fields.Count(); ++i) {
    const TDataField &f = fields.GetItemByIndex(i);
    // An empty text removes the stored default, so a later load finds none. Zero and false have
    // the texts "0" and "False" and are stored.
    if (!f.AsString().isEmpty())
      Config().Write(dataTable.SourceTable(), f.Name(), f.Value());
    else
      Config().RemoveValue(dataTable.SourceTable(), f.Name());
  }
}

namespace {
std::unique_ptr<TDataManager> &DataManagerInstance() {
  static std::unique_ptr<TDataManager> instance;
  return instance;
}
} // namespace

// The first call reads the definitions and so must come after the data module is created.
TDataManager &DataManager() {
  if (!DataManagerInstance()) DataManagerInstance() = std::make_unique<TDataManager>();
  return *DataManagerInstance();
}

// Tables loaded earlier still point to the definitions freed here, so they must not be asked for
// texts, units or formatting afterwards. A later DataManager call reads the definitions anew.
void DestroyDataManager() { DataManagerInstance().reset(); }
