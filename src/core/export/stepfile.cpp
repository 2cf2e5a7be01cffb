#include "export/stepfile.h"

#include "sys/errors.h"
#include "sys/translate.h"

#include <QUuid>
#include <cmath>

namespace Step {

QString String(const QString &text) {
  QString out = QStringLiteral("'");
  const QList<uint> codes = text.toUcs4();
  for (const uint c : codes) {
    if (c == '\'') {
      out += QStringLiteral("''");
    } else if (c == '\\') {
      out += QStringLiteral("\\\\");
    } else if (c >= 0x20 && c <= 0x7E) {
      out += QChar(char16_t(c));
    } else if (c <= 0xFFFF) {
      out += QStringLiteral("\\X2\\%1\\X0\\").arg(c, 4, 16, QChar('0')).toUpper();
    } else {
      out += QStringLiteral("\\X4\\%1\\X0\\").arg(c, 8, 16, QChar('0')).toUpper();
    }
  }
  return out + QStringLiteral("'");
}

QString Real(double value) {
  // The results are checked where they come from; this keeps a slip from writing "nan".
  if (!std::isfinite(value)) throw EError(Tr("Ett värde till filen är inget tal."));
  if (value == 0) return QStringLiteral("0.");
  QString text = QString::number(value, 'g', 15).toUpper();
  const qsizetype e = text.indexOf('E');
  QString mantissa = e < 0 ? text : text.left(e);
  const QString exponent = e < 0 ? QString() : text.mid(e);
  if (!mantissa.contains('.')) mantissa += '.';
  return mantissa + exponent;
}

QString Integer(long long value) { return QString::number(value); }
QString Ref(int id) { return QStringLiteral("#%1").arg(id); }
QString Enum(const QString &name) { return '.' + name + '.'; }
QString Bool(bool value) { return value ? QStringLiteral(".T.") : QStringLiteral(".F."); }
QString List(const QStringList &items) { return '(' + items.join(',') + ')'; }

QString Refs(const std::vector<int> &ids) {
  QStringList items;
  for (const int id : ids) items << Ref(id);
  return List(items);
}

QString Typed(const QString &type, const QString &value) { return type + '(' + value + ')'; }

} // namespace Step

QString IfcGuid(const QString &name) {
  // A fixed namespace of this program's own.
  static const QUuid ns(QStringLiteral("{5f0c1d2e-7a41-4c8e-9b6a-3e2d51a0c7f4}"));
  const QByteArray bytes = QUuid::createUuidV5(ns, name.toUtf8()).toRfc4122();
  static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";
  auto digits = [](quint32 value, int count) {
    QString out(count, '0');
    for (int i = count - 1; i >= 0; --i) {
      out[i] = QChar(alphabet[value % 64]);
      value /= 64;
    }
    return out;
  };
  // The first byte gives two characters, each following three bytes four.
  QString guid = digits(quint8(bytes[0]), 2);
  for (int i = 1; i < 16; i += 3)
    guid += digits(quint32(quint8(bytes[i])) << 16 | quint32(quint8(bytes[i + 1])) << 8 | quint8(bytes[i + 2]), 4);
  return guid;
}

int TStepFile::Add(const QString &entity, const QStringList &arguments) {
  ++FCount;
  FData += ('#' + QString::number(FCount) + '=' + entity + '(' + arguments.join(',') + ");\n").toLatin1();
  return FCount;
}

QByteArray TStepFile::Text() const {
  using namespace Step;
  auto strings = [](const QString &one) { return List({String(one)}); };
  QByteArray out = "ISO-10303-21;\nHEADER;\n";
  out += ("FILE_DESCRIPTION(" + strings(FHeader.Description) + ",'2;1');\n").toLatin1();
  out += ("FILE_NAME(" + String(FHeader.FileName) + ',' + String(FHeader.TimeStamp.toString(Qt::ISODate)) + ',' +
          strings(FHeader.Author) + ',' + strings(FHeader.Organization) + ',' + String(FHeader.Preprocessor) + ',' +
          String(FHeader.Preprocessor) + ",'');\n")
             .toLatin1();
  out += ("FILE_SCHEMA(" + strings(FHeader.Schema) + ");\n").toLatin1();
  out += "ENDSEC;\nDATA;\n";
  out += FData;
  out += "ENDSEC;\nEND-ISO-10303-21;\n";
  return out;
}
