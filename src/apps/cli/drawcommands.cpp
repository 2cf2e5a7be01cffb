#include "drawcommands.h"
#include "sys/errors.h"

namespace DrawCommands {

int Drawing(int, int, const QString &, const QString &, QStringList &, QTextStream &) {
  throw EError("The dimension drawing is not available yet.");
}

int Dxf(int, int, const QString &, const QString &, QStringList &, QTextStream &) {
  throw EError("The DXF export is not available yet.");
}

} // namespace DrawCommands
