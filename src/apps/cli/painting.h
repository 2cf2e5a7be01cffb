#pragma once
// The commands that paint (the drawing, the 3D view, the documents and their charts) live in a
// module of their own that solvo-cli loads only for a command that needs it: the others start
// without the graphics, chart, OpenGL and PDF libraries and their dozens of dependencies.
// The module takes its core from the executable, which exports it.
#include <QString>
#include <QTextStream>

class QCoreApplication;
class TDesignSession;
class TCommandArgs;

struct TPaintingCommands {
  int (*Drawing)(TDesignSession &, const TCommandArgs &, QTextStream &out) = nullptr;
  int (*View)(TDesignSession &, const TCommandArgs &, QTextStream &out) = nullptr;
  int (*Dxf)(TDesignSession &, const TCommandArgs &, QTextStream &out) = nullptr;
  int (*Ifc)(TDesignSession &, const TCommandArgs &, QTextStream &out) = nullptr;
  int (*ProjectIfc)(const QString &project, const TCommandArgs &, QTextStream &out, QTextStream &err) = nullptr;
  int (*AggReport)(TDesignSession &, const TCommandArgs &, QTextStream &out, QTextStream &err) = nullptr;
  int (*ProjectCalc)(const QString &project, const TCommandArgs &, QTextStream &out, QTextStream &err) = nullptr;
  int (*ProjectReport)(const QString &project, const TCommandArgs &, QTextStream &out, QTextStream &err) = nullptr;
  int (*Compare)(TDesignSession &, const TCommandArgs &, QTextStream &out) = nullptr;
};

// The module's commands, once it filled them in; raises std::logic_error before.
const TPaintingCommands &PaintingCommands();
TPaintingCommands &PaintingCommandsToFill();

// The module's one entry: fills in `commands`, makes the application object painting needs
// (with the chart writer registered) and runs `run` with it, returning its exit status.
using TRunWithApplication = int (*)(QCoreApplication &app);
using TPaintingMain = int (*)(int &argc, char **argv, TPaintingCommands &commands, TRunWithApplication run);
inline constexpr const char PaintingMainName[] = "SolvoPaintingMain";
// The module's file: Modules/ in the folder that holds Calc/.
QString PaintingModuleFile();
