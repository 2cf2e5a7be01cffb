#pragma once
// The drawing commands of solvo-cli: the dimension drawing (SVG or PNG) and the DXF export.
#include <QStringList>
#include <QTextStream>

class TDesignSession;
class TCommandArgs;

namespace DrawCommands {
// `agg drawing PROJECT NAME --out FILE.svg|FILE.png [--scale S]` and
// `agg dxf PROJECT NAME --out FILE.dxf`, after the aggregate was found: returns the exit status.
int Drawing(TDesignSession &session, const TCommandArgs &args, QTextStream &out);
// `agg view PROJECT NAME --out FILE.png [--rot-x DEG] [--rot-y DEG] [--size WxH]`: the 3D view.
int View(TDesignSession &session, const TCommandArgs &args, QTextStream &out);
int Dxf(TDesignSession &session, const TCommandArgs &args, QTextStream &out);
// `agg ifc PROJECT NAME --out FILE.ifc`: the unit as IFC 4; refused when its results are stale.
int Ifc(TDesignSession &session, const TCommandArgs &args, QTextStream &out);
// `project ifc PROJECT --out DIR`: one file per unit, named after it; a unit that is refused
// is named on stderr with the reason and the others are written (exit status 1).
int ProjectIfc(const QString &project, const TCommandArgs &args, QTextStream &out, QTextStream &err);
} // namespace DrawCommands
