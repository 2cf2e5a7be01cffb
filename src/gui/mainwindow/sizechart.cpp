#include "gui/mainwindow/sizechart.h"
#include "sys/translate.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {
// Bars stand 130 axis units apart, the first at 60.
constexpr double BarPitch = 130;
constexpr double FirstBar = 60;
constexpr int MarkerLabelHeight = 12;

double BarCentre(int index) { return index * BarPitch + FirstBar; }
// A value already in the display unit, written as the flow fields show it.
QString DisplayText(double value) { return FormatFlow(value / FlowToDisplay(1.0)); }
} // namespace

TSizeChart::TSizeChart(QWidget *parent) : QChartView(parent) {
  setObjectName("chSizeSelect");
  setAccessibleName(Tr("Storleksval: flödesområdet för varje storlek"));
  setRenderHint(QPainter::Antialiasing, false);
  setMinimumSize(260, 200);
  setFocusPolicy(Qt::StrongFocus);
  auto *chart = new QChart;
  chart->legend()->hide();
  chart->setBackgroundRoundness(0);
  chart->setBackgroundVisible(false);
  setFrameShape(QFrame::NoFrame);
  chart->setLocalizeNumbers(true);
  // Room above the plot for the flow labels.
  chart->setMargins(QMargins(4, 2 * MarkerLabelHeight + 8, 8, 2));
  FFlowAxis = new QValueAxis;
  FSizeAxis = new QCategoryAxis;
  FSizeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
  FSizeAxis->setGridLineVisible(false);
  chart->addAxis(FFlowAxis, Qt::AlignBottom);
  chart->addAxis(FSizeAxis, Qt::AlignLeft);
  FAnchor = new QLineSeries;
  chart->addSeries(FAnchor);
  FAnchor->attachAxis(FFlowAxis);
  FAnchor->attachAxis(FSizeAxis);
  setChart(chart);
  for (TMarker *m : {&FSupply, &FExtract}) {
    m->Line = new QGraphicsLineItem(chart);
    m->Line->setPen(QPen(QColor(0, 0, 255), 1));
    m->Line->setZValue(20);
    m->Label = new QGraphicsSimpleTextItem(chart);
    QFont f = font();
    f.setPixelSize(MarkerLabelHeight - 1);
    m->Label->setFont(f);
    m->Label->setBrush(QColor(0, 0, 255));
    m->Label->setZValue(20);
    m->Line->hide();
    m->Label->hide();
  }
  connect(chart, &QChart::plotAreaChanged, this, [this] { Relayout(); });
}

QColor TSizeChart::MarkColour(TSizeMark mark) {
  switch (mark) {
  case smSelected: return QColor(0, 128, 0);
  case smFitting: return QColor(128, 128, 128);
  default: return QColor(0, 0, 0);
  }
}

void TSizeChart::SetUnitText(const QString &text) {
  FFlowAxis->setTitleText(text);
  // The axis numbers and ranges follow the interface language's decimal separator.
  chart()->setLocale(FormatSettings().DecimalSeparator == ',' ? QLocale(QLocale::Swedish, QLocale::Sweden)
                                                              : QLocale::c());
  FRangesStale = true;
}

void TSizeChart::SetSizes(const std::vector<TSizeData> &sizes) {
  bool same = sizes.size() == FBars.size();
  for (size_t i = 0; same && i < sizes.size(); ++i)
    same = sizes[i].Name == FBars[i].Name && sizes[i].QMin == FBars[i].QMin && sizes[i].QMax == FBars[i].QMax;
  if (!same || FRangesStale) Rebuild(sizes);
  FRangesStale = false;
  for (size_t i = 0; i < sizes.size(); ++i) {
    TBar &bar = FBars[i];
    bar.Mark = sizes[i].Mark;
    const QColor c = MarkColour(bar.Mark);
    bar.Area->setBrush(c);
    bar.Area->setPen(QPen(c.darker(130), 1));
    bar.Label->setBrush(bar.Mark == smFitting ? Qt::black : Qt::white);
  }
  Relayout();
  DescribeChoice();
}

void TSizeChart::DescribeChoice() {
  QString chosen;
  for (const TBar &b : FBars)
    if (b.Mark == smSelected) chosen = b.Name;
  setAccessibleDescription((chosen.isEmpty() ? Tr("Ingen storlek vald.") : Format(Tr("Vald storlek: %s."), {chosen})) +
                           " " + Tr("Piltangenterna väljer en annan storlek som passar."));
}

void TSizeChart::keyPressEvent(QKeyEvent *event) {
  int step = 0;
  switch (event->key()) {
  case Qt::Key_Left:
  case Qt::Key_Down: step = -1; break;
  case Qt::Key_Right:
  case Qt::Key_Up: step = +1; break;
  case Qt::Key_Home: step = -int(FBars.size()); break;
  case Qt::Key_End: step = int(FBars.size()); break;
  default: QChartView::keyPressEvent(event); return;
  }
  event->accept();
  int selected = -1;
  std::vector<int> fitting;
  for (int i = 0; i < int(FBars.size()); ++i) {
    if (FBars[i].Mark == smNotFitting) continue;
    if (FBars[i].Mark == smSelected) selected = int(fitting.size());
    fitting.push_back(i);
  }
  if (fitting.empty()) return;
  int next = selected < 0 ? (step > 0 ? 0 : int(fitting.size()) - 1) : selected + step;
  next = std::clamp(next, 0, int(fitting.size()) - 1);
  if (next == selected) return;
  emit SizeClicked(FBars[fitting[next]].Name);
}

void TSizeChart::Rebuild(const std::vector<TSizeData> &sizes) {
  QChart *c = chart();
  for (TBar &bar : FBars) {
    c->removeSeries(bar.Area);
    delete bar.Area; // owns its boundary lines
    delete bar.Label;
  }
  FBars.clear();
  for (const QString &label : FSizeAxis->categoriesLabels()) FSizeAxis->remove(label);
  double top = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    const TSizeData &s = sizes[i];
    TBar bar{s.Name, s.QMin, s.QMax, s.Mark};
    bar.Upper = new QLineSeries;
    bar.Lower = new QLineSeries;
    bar.Area = new QAreaSeries(bar.Upper, bar.Lower);
    bar.Upper->setParent(bar.Area);
    bar.Lower->setParent(bar.Area);
    bar.Area->setName(s.Name);
    c->addSeries(bar.Area);
    bar.Area->attachAxis(FFlowAxis);
    bar.Area->attachAxis(FSizeAxis);
    const QString name = s.Name;
    connect(bar.Area, &QAreaSeries::clicked, this, [this, name] {
      for (const TBar &b : FBars)
        if (b.Name == name && b.Mark != smNotFitting) emit SizeClicked(name);
    });
    bar.Label = new QGraphicsSimpleTextItem(s.Name, c);
    bar.Label->setZValue(10);
    bar.Label->setAcceptedMouseButtons(Qt::NoButton);
    // The axis shows each bar's range, as the sizes list it.
    const QString range = DisplayText(s.QMin) + "-" + DisplayText(s.QMax);
    FSizeAxis->append(range, (i + 1) * BarPitch);
    top = std::max(top, s.QMax);
    FBars.push_back(bar);
  }
  FSizeAxis->setStartValue(0);
  FSizeAxis->setRange(0, std::max<size_t>(1, sizes.size()) * BarPitch);
  FFlowAxis->setRange(0, top > 0 ? top : 1);
  FFlowAxis->applyNiceNumbers();
  // As precise as the flows are shown: whole m³/h, hundredths of m³/s.
  FFlowAxis->setLabelFormat(FlowToDisplay(1.0) > 1.5 ? "%.0f" : "%.2f");
}

double TSizeChart::HalfBarHeight() const {
  const QRectF plot = chart()->plotArea();
  if (FBars.empty() || plot.height() <= 0) return 0;
  // As thick as a quarter of the chart shares out, at most 20 pixels.
  const double pixels = std::min(20.0, std::round(height() / 4.0 / double(FBars.size())));
  const double unitsPerPixel = (FSizeAxis->max() - FSizeAxis->min()) / plot.height();
  return std::max(1.0, pixels) * unitsPerPixel / 2;
}

void TSizeChart::Relayout() {
  const double half = HalfBarHeight();
  QChart *c = chart();
  for (size_t i = 0; i < FBars.size(); ++i) {
    TBar &bar = FBars[i];
    const double y = BarCentre(int(i));
    bar.Upper->replace(QList<QPointF>{{bar.QMin, y + half}, {bar.QMax, y + half}});
    bar.Lower->replace(QList<QPointF>{{bar.QMin, y - half}, {bar.QMax, y - half}});
    // The size's name on its bar, beside it when the bar is too short.
    const QPointF left = c->mapToPosition(QPointF(bar.QMin, y), FAnchor);
    const QPointF right = c->mapToPosition(QPointF(bar.QMax, y), FAnchor);
    const QRectF text = bar.Label->boundingRect();
    if (right.x() - left.x() >= text.width() + 6) {
      bar.Label->setPos((left.x() + right.x() - text.width()) / 2, left.y() - text.height() / 2);
      bar.Label->setBrush(bar.Mark == smFitting ? Qt::black : Qt::white);
    } else {
      bar.Label->setPos(right.x() + 4, left.y() - text.height() / 2);
      bar.Label->setBrush(Qt::black);
    }
  }
  LayoutMarker(FSupply, "T: ", 15, 1);
  LayoutMarker(FExtract, "F: ", 30, 15);
}

void TSizeChart::LayoutMarker(TMarker &marker, const QString &prefix, int lineTop, int labelTop) {
  if (marker.Flow <= 0) {
    marker.Line->hide();
    marker.Label->hide();
    return;
  }
  const QRectF plot = chart()->plotArea();
  const double x = chart()->mapToPosition(QPointF(TSizeList::DisplayValue(marker.Flow), 0), FAnchor).x();
  marker.Line->setLine(x, lineTop, x, plot.bottom());
  marker.Label->setText(prefix + FormatFlow(marker.Flow));
  marker.Label->setPos(x - 12, labelTop);
  marker.Line->show();
  marker.Label->show();
}

void TSizeChart::SetFlows(double flowSa, double flowEa, bool withExtract) {
  FSupply.Flow = flowSa;
  FExtract.Flow = withExtract ? flowEa : 0;
  Relayout();
}

void TSizeChart::resizeEvent(QResizeEvent *event) {
  QChartView::resizeEvent(event);
  Relayout();
}

QRect TSizeChart::BarRect(int index) const {
  if (index < 0 || index >= int(FBars.size())) return {};
  const TBar &bar = FBars[index];
  const double y = BarCentre(index), half = HalfBarHeight();
  const QPointF a = chart()->mapToPosition(QPointF(bar.QMin, y + half), FAnchor);
  const QPointF b = chart()->mapToPosition(QPointF(bar.QMax, y - half), FAnchor);
  return mapFromScene(QRectF(a, b).normalized()).boundingRect();
}

QColor TSizeChart::BarColour(int index) const {
  if (index < 0 || index >= int(FBars.size())) return {};
  return FBars[index].Area->brush().color();
}

QString TSizeChart::MarkerText(bool supply) const {
  const TMarker &m = supply ? FSupply : FExtract;
  return m.Label->isVisible() ? m.Label->text() : QString();
}

QRect TSizeChart::MarkerLineRect(bool supply) const {
  const TMarker &m = supply ? FSupply : FExtract;
  if (!m.Line->isVisible()) return {};
  return QRect(mapFromScene(m.Line->line().p1()), mapFromScene(m.Line->line().p2())).normalized();
}
