#pragma once
// Reads the active sheet of an .xlsx workbook (the first sheet when none is marked active)
// and gives its used range as rows and columns counted from 1 within that range, the way
// the spreadsheet program's own automation gives a sheet's values: texts (shared, inline,
// rich-text runs joined), numbers as doubles, booleans, cells with a date format as dates,
// and empty cells as invalid variants.
#include <QString>
#include <QVariant>
#include <vector>

class TSheetRange {
public:
  bool IsEmpty() const { return FRowCount == 0; }
  int RowCount() const { return FRowCount; }
  int ColumnCount() const { return FColumnCount; }
  // 1-based within the used range; an invalid variant for an empty cell or one outside.
  QVariant Value(int row, int column) const;

private:
  friend class TXlsxReader;
  int FRowCount = 0;
  int FColumnCount = 0;
  // Sparse by row: a sheet may hold a stray cell far from the rest.
  std::vector<std::vector<QVariant>> FRows;
};

class TXlsxReader {
public:
  // Raises EError naming the file and the cause: missing, empty, not a zip, encrypted or in
  // an older format, not a workbook, broken XML, a cell address out of range.
  static TSheetRange ReadActiveSheet(const QString &fileName);
};
