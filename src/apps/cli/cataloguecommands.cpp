#include "cataloguecommands.h"
#include "cli.h"
#include "data/nativestrings.h"
#include "sys/translate.h"

#include <QDir>
#include <QFileInfo>

namespace CatalogueCommands {

int Run(QStringList &args, QTextStream &out) {
  if (args.isEmpty()) throw EUsage{"missing catalogue command"};
  const QString verb = args.takeFirst();
  if (verb != "export") throw EUsage{"unknown catalogue command: " + verb};
  QString file = "exported.po"; // in the current folder: the program folder may be read-only
  const qsizetype i = args.indexOf("--out");
  if (i >= 0) {
    if (i + 1 >= args.size()) throw EUsage{"--out needs a value"};
    file = args.at(i + 1);
    args.remove(i, 2);
  }
  if (!args.isEmpty()) throw EUsage{"unexpected argument: " + args.first()};
  const int count = NativeStrings::ExportNativeStrings(file);
  out << Format(Tr("%d texter exporterade till %s."),
                {QString::number(count), QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())})
      << Qt::endl;
  return ecOk;
}

} // namespace CatalogueCommands
