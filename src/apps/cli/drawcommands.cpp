#include "drawcommands.h"

#include "cli.h"
#include "cliargs.h"
#include "drawingpainter.h"
#include "drawing/aggregatedrawing.h"
#include "session/designsession.h"
#include "session/projectsession.h"
#include "sys/sysfunc.h"
#include "export/aggregatedxf.h"
#include "export/svgdrawing.h"
#include "offscreengl.h"
#include "sys/errors.h"
#include "sys/translate.h"
#include "sys/systemerror.h"

#include <QDir>
#include <QFileInfo>
#include "sys/outputfile.h"
#include <QImageWriter>
#include <QRegularExpression>
#include <cmath>

namespace DrawCommands {

namespace {

constexpr double DefaultPngDpi = 150;
constexpr double MinPngDpi = 30;
constexpr double MaxPngDpi = 1200;
constexpr int MaxPngSide = 20000;
constexpr int MinViewSide = 16;
constexpr int MaxViewSide = 4096;

QSize PngPixelSize(const TDrawingPicture &picture, double scale, double dpi) {
  const double perUnit = scale / 25.4 * dpi;
  return QSize(int(std::lround(picture.Width * perUnit)), int(std::lround(picture.Height * perUnit)));
}

// Opens the aggregate as the main window does and draws it, filling the 3D model.
void DrawAggregate(TAggregateDrawing &drawing, double scale) {
  if (!drawing.GetDrawing(scale)) throw EError(Tr("Aggregatet har ingen storlek och kan inte ritas."));
}

} // namespace

int Drawing(TDesignSession &session, const TCommandArgs &args, QTextStream &out) {
  const QString path = args.Required("--out");
  const QString scaleText = args.Value("--scale");
  const QString dpiText = args.Value("--dpi");
  double scale = 0;
  if (!scaleText.isEmpty()) {
    bool ok = false;
    scale = QString(scaleText).replace(',', '.').toDouble(&ok);
    if (!ok || !(scale > 0) || !std::isfinite(scale)) throw EUsage{"--scale needs a number above 0, such as 0.05"};
  }
  QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix != "svg" && suffix != "png" && suffix != "wmf") throw EUsage{"--out must name a .svg or .png file"};
  // A sketch printed from the PNG stays sharp at 150 dpi; the bounds keep the image sane.
  double dpi = DefaultPngDpi;
  if (!dpiText.isEmpty()) {
    if (suffix != "png") throw EUsage{"--dpi applies to PNG output only"};
    bool ok = false;
    dpi = QString(dpiText).replace(',', '.').toDouble(&ok);
    if (!ok || !std::isfinite(dpi) || dpi < MinPngDpi || dpi > MaxPngDpi)
      throw EUsage{QString("--dpi needs a number from %1 to %2, such as 150").arg(MinPngDpi).arg(MaxPngDpi)};
  }

  TAggregateDrawing drawing(session.Aggregate());
  DrawAggregate(drawing, scale);
  // The drawing's old metafile name is written as SVG.
  const QString file =
      suffix == "wmf" ? QFileInfo(path).path() + "/" + QFileInfo(path).completeBaseName() + ".svg" : path;
  if (suffix == "png") {
    const QSize pixels = PngPixelSize(drawing.Picture(), drawing.DrawingScale(), dpi);
    if (pixels.width() > MaxPngSide || pixels.height() > MaxPngSide)
      throw EUsage{QString("the PNG would be %1 x %2 pixels; choose a smaller --scale or --dpi")
                       .arg(pixels.width())
                       .arg(pixels.height())};
    SaveDrawingPng(drawing.Picture(), drawing.DrawingScale(), file, dpi);
  } else
    SaveDrawingSvg(drawing.Picture(), drawing.DrawingScale(), file);
  const QSize size = drawing.PictureSize();
  out << file << "\t1:" << std::lround(1 / drawing.DrawingScale()) << "\t"
      << QString::number(size.width() / 100.0, 'f', 1) << " x " << QString::number(size.height() / 100.0, 'f', 1)
      << " mm" << Qt::endl;
  return ecOk;
}

int Dxf(TDesignSession &session, const TCommandArgs &args, QTextStream &out) {
  const QString path = args.Required("--out");
  // The model comes from the layout; no drawing is needed.
  const TAggregateLayout layout = LayoutAggregate(session.Aggregate());
  if (!layout.Valid) throw EError(Tr("Aggregatet har ingen storlek och kan inte ritas."));
  TAggregateModel model;
  BuildAggregateModel(layout, model);
  ExportAggregateDxf(model, path);
  out << path << "\t" << model.PartCount() << Qt::endl;
  return ecOk;
}

int Ifc(TDesignSession &session, const TCommandArgs &args, QTextStream &out) {
  const QString path = args.Required("--out");
  if (QFileInfo(path).suffix().toLower() != "ifc") throw EUsage{"--out must name a .ifc file"};
  session.ExportIfc(path);
  out << path << Qt::endl;
  return ecOk;
}

int ProjectIfc(const QString &project, const TCommandArgs &args, QTextStream &out, QTextStream &err) {
  const QString folder = args.Required("--out");
  const QStringList units = ProjectUnitNames(project);
  if (!QDir().mkpath(folder)) throw EError(Format(Tr("Mappen %s finns inte."), {folder}));
  int refused = 0;
  for (const QString &unit : units) {
    try {
      const auto session = TDesignSession::Open(project, unit);
      const QString path = QDir(folder).filePath(MakeValidFileName(unit) + ".ifc");
      session->ExportIfc(path);
      out << path << Qt::endl;
    } catch (const EError &e) {
      ++refused;
      err << Format(Tr("Aggregatet %s: %s"), {unit, e.Message()}) << Qt::endl;
    }
  }
  return refused ? ecUserError : ecOk;
}

int View(TDesignSession &session, const TCommandArgs &args, QTextStream &out) {
  const QString path = args.Required("--out");
  const QString rotXText = args.Value("--rot-x");
  const QString rotYText = args.Value("--rot-y");
  const QString sizeText = args.Value("--size");
  if (QFileInfo(path).suffix().toLower() != "png") throw EUsage{"--out must name a .png file"};
  auto angle = [](const QString &text, const char *option) {
    if (text.isEmpty()) return 0.0;
    bool ok = false;
    const double value = QString(text).replace(',', '.').toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > 360)
      throw EUsage{QString("%1 needs an angle in degrees from -360 to 360").arg(option)};
    return value;
  };
  const double rotX = angle(rotXText, "--rot-x"), rotY = angle(rotYText, "--rot-y");
  // The preview dialog's view by default.
  int width = 624, height = 387;
  if (!sizeText.isEmpty()) {
    static const QRegularExpression size("^(\\d{1,5})[xX](\\d{1,5})$");
    const QRegularExpressionMatch m = size.match(sizeText);
    width = m.hasMatch() ? m.captured(1).toInt() : 0;
    height = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (width < MinViewSide || height < MinViewSide || width > MaxViewSide || height > MaxViewSide)
      throw EUsage{QString("--size needs WIDTHxHEIGHT in pixels, each from %1 to %2, such as 800x600")
                       .arg(MinViewSide)
                       .arg(MaxViewSide)};
  }

  // The same model as the DXF export writes, centred as the preview centres it.
  const TAggregateLayout layout = LayoutAggregate(session.Aggregate());
  if (!layout.Valid) throw EError(Tr("Aggregatet har ingen storlek och kan inte ritas."));
  TAggregateModel model;
  BuildAggregateModel(layout, model);
  model.CenterModel();
  double distance = 0;
  const QImage picture = RenderAggregateView(model, width, height, rotX, rotY, &distance);
  TOutputFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw EError(CannotWriteFile(path, file.errorString()));
  QImageWriter writer(&file, "png");
  if (!writer.write(picture)) throw EError(CannotWriteFile(path, writer.errorString()));
  if (!file.commit()) throw EError(CannotWriteFile(path, file.errorString()));
  // The picture, the model's extent and how far the camera stood from its centre.
  out << path << "\t" << width << " x " << height << "\t" << model.GetTotalWidth() << " x " << model.GetTotalHeight()
      << " x " << model.GetTotalDepth() << " mm\t" << QString::number(distance * 100, 'f', 0) << " mm" << Qt::endl;
  return ecOk;
}

} // namespace DrawCommands
