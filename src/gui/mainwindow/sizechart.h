#pragma once
// The size chart of the configuration tab: one horizontal bar per size of the series from its
// lowest to its highest flow, coloured by its mark, with the entered flows as vertical markers.
// A click on a fitting or selected bar asks for that size; the owner decides.
#include "editor/sizelist.h"

#include <QChartView>
#include <QColor>
#include <QString>
#include <vector>

class QAreaSeries;
class QCategoryAxis;
class QGraphicsLineItem;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QValueAxis;

class TSizeChart : public QChartView {
  Q_OBJECT
public:
  explicit TSizeChart(QWidget *parent = nullptr);

  // Bar colours by mark.
  static QColor MarkColour(TSizeMark mark);

  // The sizes with their ranges in the display unit; rebuilds the bars when the list changed,
  // else only recolours them.
  void SetSizes(const std::vector<TSizeData> &sizes);
  // The entered flows in m³/s (0 or less: no marker); the extract marker only when
  // `withExtract`.
  void SetFlows(double flowSa, double flowEa, bool withExtract);
  // The flow unit's text, shown under the flow axis.
  void SetUnitText(const QString &text);

  // For tests: the bar of an entry in view coordinates (empty when there is none).
  QRect BarRect(int index) const;
  QColor BarColour(int index) const;
  // The marker label of a stream ("T: …", "F: …"); empty when hidden.
  QString MarkerText(bool supply) const;
  QRect MarkerLineRect(bool supply) const;

signals:
  void SizeClicked(const QString &name);

protected:
  void resizeEvent(QResizeEvent *event) override;
  // Left/Down the next smaller fitting size, Right/Up the next larger, Home/End the smallest and
  // largest: asked for as a click on its bar is.
  void keyPressEvent(QKeyEvent *event) override;

private:
  struct TBar {
    QString Name;
    double QMin = 0, QMax = 0;
    TSizeMark Mark = smNotFitting;
    QLineSeries *Upper = nullptr;
    QLineSeries *Lower = nullptr;
    QAreaSeries *Area = nullptr;
    QGraphicsSimpleTextItem *Label = nullptr;
  };
  struct TMarker {
    double Flow = 0;
    QGraphicsLineItem *Line = nullptr;
    QGraphicsSimpleTextItem *Label = nullptr;
  };

  void Rebuild(const std::vector<TSizeData> &sizes);
  void DescribeChoice();
  void Relayout();
  void LayoutMarker(TMarker &marker, const QString &prefix, int lineTop, int labelTop);
  double HalfBarHeight() const; // in axis units

  std::vector<TBar> FBars;
  TMarker FSupply, FExtract;
  QValueAxis *FFlowAxis = nullptr;
  QCategoryAxis *FSizeAxis = nullptr;
  QLineSeries *FAnchor = nullptr; // maps values to positions even with no bars
  bool FRangesStale = false;      // the range texts were written in another language
};
