#include "cataloguecommands.h"
#include "cli.h"
#include "cliargs.h"
#include "data/nativestrings.h"
#include "sys/translate.h"

#include <QDir>
#include <QFileInfo>

namespace CatalogueCommands {

int Run(const TCommandArgs &args, QTextStream &out) {
  // In the current folder unless told: the program folder may be read-only.
  const QString file = args.IsSet("--out") ? args.Required("--out") : QString("exported.po");
  const int count = NativeStrings::ExportNativeStrings(file);
  out << Format(Tr("%d texter exporterade till %s."),
                {QString::number(count), QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())})
      << Qt::endl;
  return ecOk;
}

} // namespace CatalogueCommands
