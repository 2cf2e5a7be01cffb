#pragma once
// ISO 10303-21 clear-text encoding (a "STEP physical file"), as the IFC export writes it:
// a header, then one instance per line, "#n=ENTITY(arguments);" with ids numbered in the
// order the instances are added. Arguments are given already encoded, built with the
// helpers below. Checked by reading the files back with web-ifc.
//
// Strings are ASCII only: an apostrophe is doubled, a backslash doubled, and every character
// outside 0x20..0x7E is written as \X2\hhhh\X0\ (UTF-16, upper-case hex; \X4\ for characters
// beyond the basic plane), so Å, Ä, Ö and the apostrophe of "Kv. Åkern 'A'" round-trip.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace Step {
// '...' with the encoding above.
QString String(const QString &text);
// A real with a decimal point ("1.", "0.25", "1.5E-6"); EError when it is not finite.
QString Real(double value);
QString Integer(long long value);
QString Ref(int id);
QString Enum(const QString &name); // ".NAME."
QString Bool(bool value);          // ".T." or ".F."
QString List(const QStringList &items);
QString Refs(const std::vector<int> &ids);
// A typed value of a select, such as IFCLABEL('x') or IFCPRESSUREMEASURE(200.).
QString Typed(const QString &type, const QString &value);
inline const QString Null = QStringLiteral("$");
inline const QString Derived = QStringLiteral("*");
} // namespace Step

// The 22-character form IFC gives a GUID (128 bits in IFC's own base-64 alphabet), of a
// name-based UUID: the same `name` always gives the same id, so a re-export keeps them.
QString IfcGuid(const QString &name);

struct TStepHeader {
  QString Description;  // FILE_DESCRIPTION, e.g. "ViewDefinition [DesignTransferView]"
  QString FileName;     // FILE_NAME's name
  QDateTime TimeStamp;  // FILE_NAME's time stamp
  QString Author;       // may be empty
  QString Organization; // may be empty
  QString Preprocessor; // the program and its version
  QString Schema;       // FILE_SCHEMA, e.g. "IFC4"
};

class TStepFile {
public:
  explicit TStepFile(TStepHeader header) : FHeader(std::move(header)) {}
  // Adds "#id=ENTITY(arguments);" and returns the id.
  int Add(const QString &entity, const QStringList &arguments);
  int Count() const { return FCount; }
  // The whole file, lines ending in LF.
  QByteArray Text() const;

private:
  TStepHeader FHeader;
  QByteArray FData;
  int FCount = 0;
};
