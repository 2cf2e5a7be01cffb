#include "reportpainter.h"
#include "svgpicture.h"
#include "sys/systemerror.h"

#include "sys/errors.h"
#include "sys/translate.h"

#include <QFileInfo>
#include <QHash>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include "sys/outputfile.h"
#include <QSaveFile>
#include <QSvgRenderer>
#include <cmath>
#include <memory>

namespace {

const char *const FontFamily = "DejaVu Sans";
constexpr double BodyPt = 9, Heading1Pt = 13, Heading2Pt = 10.5, HeaderPt = 10, FooterPt = 7.5;
constexpr double MarginMm = 15, HeaderMm = 12, FooterMm = 10;
constexpr double CellPadXMm = 1.2, CellPadYMm = 0.7;

struct TPlaced {
  int Item = -1; // index into the report's items; -1 for a repeated table header
  int HeaderTable = -1;
  double Y = 0, Height = 0;
  double PictureW = 0; // pictures: the drawn width
};

class TPagePainter {
public:
  TPagePainter(QPainter &p, QPagedPaintDevice &device) : P(p), Device(device) {}

  double Mm(double mm) const { return mm * Device.logicalDpiY() / 25.4; }

  QFont Font(double pt, bool bold = false, bool italic = false) const {
    QFont f(FontFamily);
    f.setPointSizeF(pt);
    f.setBold(bold);
    f.setItalic(italic);
    // No ligatures: "fl" stays two letters for search and copy.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
  }

  QFont CellFont(const TCellStyle &s, bool header = false) const {
    return Font(BodyPt * s.SizeFactor, s.Bold || header, s.Italic);
  }

  // Words wrap at blanks; a word wider than its column is broken inside rather than cut.
  int WrapFlag(const QFont &font, double width, const QString &text) const {
    static const QRegularExpression blanks("\\s+");
    const QFontMetricsF fm(font, &Device);
    for (const QString &word : text.split(blanks, Qt::SkipEmptyParts))
      if (fm.horizontalAdvance(word) > width) return Qt::TextWrapAnywhere;
    return Qt::TextWordWrap;
  }

  double TextHeight(const QFont &font, double width, const QString &text) const {
    const QFontMetricsF fm(font, &Device);
    if (text.isEmpty()) return fm.height();
    width = std::max(1.0, width);
    return std::max(fm.height(), fm.boundingRect(QRectF(0, 0, width, 1e7), WrapFlag(font, width, text), text).height());
  }

  // Cell rectangles of a row (the first cell across the table when spanning).
  std::vector<QRectF> Cells(const TDocTable &t, int count, bool span) const {
    std::vector<QRectF> cells;
    double x = Body.left();
    for (size_t i = 0; i < t.Columns.size(); ++i) {
      const double w = t.Columns[i].Width * Body.width();
      cells.emplace_back(x, 0, w, 0);
      x += w;
    }
    if (span && !cells.empty()) cells[0].setRight(Body.right());
    (void)count;
    return cells;
  }

  double RowHeight(const TDocTable &t, const QStringList &cells, const TCellStyle &s, bool header) const {
    const QFont f = CellFont(s, header);
    const auto rects = Cells(t, int(cells.size()), s.Span);
    double h = 0;
    for (int i = 0; i < cells.size() && i < int(rects.size()); ++i) {
      h = std::max(h, TextHeight(f, rects[i].width() - 2 * Mm(CellPadXMm), cells[i]));
      if (s.Span) break;
    }
    return h + 2 * Mm(CellPadYMm);
  }

  // A picture file's own size; read once per file, since the layout asks several times.
  // Empty when the file cannot be read.
  QSizeF NaturalSize(const QString &file) const {
    QSizeF natural = FNaturalSizes.value(file);
    if (natural.isEmpty()) {
      const TSvgPicture &svg = Svg(file);
      natural = svg.IsValid() ? svg.DefaultSize() : QSizeF(QImage(file).size());
      FNaturalSizes.insert(file, natural);
    }
    return natural;
  }

  // Each SVG file parsed once a document: a logo on every page, a chart asked for its size.
  const TSvgPicture &Svg(const QString &file) const {
    auto it = FSvgs.find(file);
    if (it == FSvgs.end()) it = FSvgs.insert(file, std::make_shared<TSvgPicture>(file));
    return **it;
  }

  QSizeF PictureSize(const TDocItem &item, double maxHeight) const {
    const QSizeF natural = NaturalSize(item.File);
    if (natural.isEmpty()) throw EError(Format(Tr("Bildfilen %s kan inte läsas."), {item.File}));
    double w = Body.width() * item.WidthShare;
    double h = w * natural.height() / natural.width();
    double limit = maxHeight;
    if (item.MaxHeightMm > 0) limit = std::min(limit, Mm(item.MaxHeightMm));
    // A drawing to scale keeps its size when the page has room for it.
    if (!item.NaturalMm.isEmpty() && Mm(item.NaturalMm.width()) <= Body.width() + 0.5 &&
        Mm(item.NaturalMm.height()) <= limit + 0.5)
      return {Mm(item.NaturalMm.width()), Mm(item.NaturalMm.height())};
    if (h > limit) {
      w *= limit / h;
      h = limit;
    }
    return {w, h};
  }

  double ItemHeight(const TDocReport &r, const TDocItem &item, double &pictureW) const {
    switch (item.Kind) {
    case TDocItem::Heading1: return TextHeight(Font(Heading1Pt, true), Body.width(), item.Text) + Mm(4);
    case TDocItem::Heading2: return TextHeight(Font(Heading2Pt, true), Body.width(), item.Text) + Mm(3);
    case TDocItem::Paragraph: return TextHeight(CellFont(item.Style), Body.width(), item.Text) + Mm(2);
    case TDocItem::Spacer: return Mm(item.SpaceMm);
    case TDocItem::Picture: {
      const QSizeF s = PictureSize(item, Body.height() - Mm(12));
      pictureW = s.width();
      return s.height() + Mm(3);
    }
    case TDocItem::Row: return RowHeight(r.Tables.at(item.Table), item.Cells, item.Style, false);
    case TDocItem::PageBreak: return 0;
    }
    return 0;
  }

  static bool IsHeading(const TDocItem &item) {
    return item.Kind == TDocItem::Heading1 || item.Kind == TDocItem::Heading2;
  }

  double Height(const TDocReport &r, size_t i) const {
    double w = 0;
    return ItemHeight(r, r.Items[i], w);
  }

  // The items from a heading up to the next heading.
  double BlockHeight(const TDocReport &r, size_t i) const {
    double h = Height(r, i);
    for (size_t j = i + 1; j < r.Items.size() && !IsHeading(r.Items[j]); ++j) h += Height(r, j);
    return h;
  }

  double KeepHeight(const TDocReport &r, size_t i, double h) const {
    const TDocItem &item = r.Items[i];
    if (!IsHeading(item)) return h;
    const double cap = Body.height() * 0.6;
    size_t j = i + 1;
    double between = 0;
    while (j < r.Items.size() && r.Items[j].Kind == TDocItem::Spacer) between += Height(r, j++);
    if (j >= r.Items.size()) return h;
    const TDocItem &next = r.Items[j];
    if (next.Kind == TDocItem::Picture) return h + between + Height(r, j);
    if (item.Kind == TDocItem::Heading1 && next.Kind == TDocItem::Heading2) {
      const double block = BlockHeight(r, j);
      return h + between + (block <= cap ? block : Height(r, j) + (j + 1 < r.Items.size() ? Height(r, j + 1) : 0));
    }
    if (item.Kind == TDocItem::Heading2) {
      const double block = BlockHeight(r, i);
      if (block <= cap) return block;
    }
    return h + between + std::min(Height(r, j), cap);
  }

  std::vector<std::vector<TPlaced>> Layout(const TDocReport &r) {
    std::vector<std::vector<TPlaced>> pages(1);
    double y = Body.top();
    int tableOnPage = -1; // the table whose header stands on this page
    auto newPage = [&] {
      pages.emplace_back();
      y = Body.top();
      tableOnPage = -1;
    };
    // Upper bound on pages: a runaway layout stops instead of filling the disk.
    const size_t maxPages = 2000 + r.Items.size();
    for (size_t i = 0; i < r.Items.size(); ++i) {
      const TDocItem &item = r.Items[i];
      if (item.Kind == TDocItem::PageBreak) {
        if (y > Body.top()) newPage();
        continue;
      }
      double pictureW = 0;
      const double h = ItemHeight(r, item, pictureW);
      // Headings stay with what follows them: a component's heading with its whole block
      // when that fits on a page, else with its first line.
      const double keep = KeepHeight(r, i, h);
      double headerH = 0;
      const bool needsHeader =
          item.Kind == TDocItem::Row && !r.Tables.at(item.Table).Header.isEmpty() && tableOnPage != item.Table;
      if (needsHeader) headerH = RowHeight(r.Tables[item.Table], r.Tables[item.Table].Header, TCellStyle(), true);
      if (item.Kind == TDocItem::Spacer && y == Body.top()) continue; // no gap at a page's top
      if (y + keep + headerH > Body.bottom() && y > Body.top()) {
        newPage();
        if (pages.size() > maxPages) throw EError(Tr("Rapporten blir för lång."));
        if (item.Kind == TDocItem::Spacer) continue;
      }
      if (item.Kind == TDocItem::Row && !r.Tables.at(item.Table).Header.isEmpty() && tableOnPage != item.Table) {
        headerH = RowHeight(r.Tables[item.Table], r.Tables[item.Table].Header, TCellStyle(), true);
        pages.back().push_back({-1, item.Table, y, headerH});
        y += headerH;
        tableOnPage = item.Table;
      }
      // A table's header stands once a page; a new section or a picture breaks the table.
      if (item.Kind == TDocItem::Heading1 || item.Kind == TDocItem::Picture) tableOnPage = -1;
      pages.back().push_back({int(i), -1, y, h, pictureW});
      y += h;
    }
    return pages;
  }

  void DrawRow(const TDocTable &t, const QStringList &cells, const TCellStyle &s, bool header, double y, double h) {
    const auto rects = Cells(t, int(cells.size()), s.Span);
    if (header || s.Background.isValid()) {
      P.fillRect(QRectF(Body.left(), y, Body.width(), h), header ? QColor(230, 233, 238) : s.Background);
    }
    if (s.LineAbove) {
      P.setPen(QPen(Qt::black, Mm(0.25)));
      P.drawLine(QPointF(Body.left(), y), QPointF(Body.right(), y));
    }
    P.setFont(CellFont(s, header));
    P.setPen(Qt::black);
    for (int i = 0; i < cells.size() && i < int(rects.size()); ++i) {
      QRectF r = rects[i];
      r.setTop(y + Mm(CellPadYMm));
      r.setHeight(h - 2 * Mm(CellPadYMm));
      r.adjust(Mm(CellPadXMm), 0, -Mm(CellPadXMm), 0);
      const bool right = t.Columns[i].AlignRight && !s.Span;
      P.drawText(r, WrapFlag(P.font(), r.width(), cells[i]) | Qt::AlignTop | (right ? Qt::AlignRight : Qt::AlignLeft),
                 cells[i]);
      if (s.Span) break;
    }
    if (s.LineBelow && !header) {
      P.setPen(QPen(QColor(90, 90, 90), Mm(0.2)));
      P.drawLine(QPointF(Body.left(), y + h), QPointF(Body.right(), y + h));
    }
    if (header) {
      P.setPen(QPen(QColor(90, 90, 90), Mm(0.2)));
      P.drawLine(QPointF(Body.left(), y + h), QPointF(Body.right(), y + h));
    }
  }

  void DrawPicture(const TDocItem &item, double y, double w, double h) {
    DrawPictureFile(item.File, QRectF(Body.left() + (Body.width() - w) / 2, y, w, h - Mm(3)));
  }

  void DrawPictureFile(const QString &file, const QRectF &target) {
    const TSvgPicture &svg = Svg(file);
    if (svg.IsValid()) {
      svg.Render(P, target); // the labels as text: searchable, and a fraction of the bytes
    } else {
      // One image object per file: the PDF then holds a logo on every page once.
      auto it = FImages.find(file);
      if (it == FImages.end()) it = FImages.insert(file, QImage(file));
      P.drawImage(target, *it);
    }
  }

  static QString PageText(QString text, int page, int pages) {
    return text.replace("{#page}", QString::number(page)).replace("{#pages}", QString::number(pages));
  }

  void DrawFrame(const TDocReport &r, int page, int pages) {
    const QRectF head(Body.left(), Body.top() - Mm(HeaderMm), Body.width(), Mm(HeaderMm - 3));
    P.setPen(Qt::black);
    // The company's logo at the left, its name and address beside it.
    QRectF left = head;
    const QSizeF logo = r.HeaderLogo.isEmpty() ? QSizeF() : NaturalSize(r.HeaderLogo);
    if (!logo.isEmpty()) {
      const double h = head.height(), w = std::min(Mm(45), h * logo.width() / logo.height());
      const QRectF target(head.left(), head.top(), w, std::min(h, w * logo.height() / logo.width()));
      DrawPictureFile(r.HeaderLogo, QRectF(target.left(), head.bottom() - target.height(), target.width(),
                                           target.height()));
      left.setLeft(target.right() + Mm(3));
    }
    if (r.HeaderSub.isEmpty()) {
      P.setFont(Font(HeaderPt + 2, true));
      P.drawText(left, Qt::AlignLeft | Qt::AlignBottom, PageText(r.HeaderLeft, page, pages));
    } else {
      P.setFont(Font(HeaderPt + 1, true));
      P.drawText(left, Qt::AlignLeft | Qt::AlignTop, PageText(r.HeaderLeft, page, pages));
      P.setFont(Font(FooterPt));
      P.drawText(left, Qt::AlignLeft | Qt::AlignBottom, PageText(r.HeaderSub, page, pages));
    }
    P.setFont(Font(HeaderPt, true));
    P.drawText(head, Qt::AlignRight | Qt::AlignBottom, PageText(r.HeaderRight, page, pages));
    P.setPen(QPen(QColor(0, 70, 140), Mm(0.5)));
    P.drawLine(QPointF(Body.left(), Body.top() - Mm(2)), QPointF(Body.right(), Body.top() - Mm(2)));
    const QRectF foot(Body.left(), Body.bottom() + Mm(3), Body.width(), Mm(FooterMm - 3));
    P.setPen(QPen(QColor(120, 120, 120), Mm(0.2)));
    P.drawLine(QPointF(Body.left(), Body.bottom() + Mm(2)), QPointF(Body.right(), Body.bottom() + Mm(2)));
    P.setPen(Qt::black);
    P.setFont(Font(FooterPt));
    P.drawText(foot, Qt::AlignLeft | Qt::AlignTop, PageText(r.FooterLeft, page, pages));
    P.drawText(foot, Qt::AlignHCenter | Qt::AlignTop, PageText(r.FooterCenter, page, pages));
    P.drawText(foot, Qt::AlignRight | Qt::AlignTop, PageText(r.FooterRight, page, pages));
  }

  int Paint(const TDocReport &r, bool first) {
    QPageLayout layout(QPageSize(QPageSize::A4), r.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (first) {
      Device.setPageLayout(layout);
      if (!P.isActive() && !P.begin(&Device)) throw EError(Tr("Utskriften kan inte startas."));
    } else {
      Device.setPageLayout(layout);
      if (!Device.newPage()) throw EError(Tr("Utskriften kan inte fortsätta på en ny sida."));
    }
    const QRectF full = Device.pageLayout().fullRectPixels(Device.logicalDpiY());
    Body = full.adjusted(Mm(MarginMm), Mm(MarginMm + HeaderMm), -Mm(MarginMm), -Mm(MarginMm + FooterMm));
    const auto pages = Layout(r);
    for (size_t pg = 0; pg < pages.size(); ++pg) {
      if (pg > 0 && !Device.newPage()) throw EError(Tr("Utskriften kan inte fortsätta på en ny sida."));
      DrawFrame(r, int(pg + 1), int(pages.size()));
      for (const TPlaced &pl : pages[pg]) {
        if (pl.Item < 0) {
          const TDocTable &t = r.Tables[pl.HeaderTable];
          DrawRow(t, t.Header, TCellStyle(), true, pl.Y, pl.Height);
          continue;
        }
        const TDocItem &item = r.Items[pl.Item];
        switch (item.Kind) {
        case TDocItem::Heading1:
        case TDocItem::Heading2: {
          const bool h1 = item.Kind == TDocItem::Heading1;
          P.setFont(Font(h1 ? Heading1Pt : Heading2Pt, true));
          P.setPen(h1 ? QColor(0, 70, 140) : QColor(0, 0, 0));
          P.drawText(QRectF(Body.left(), pl.Y + Mm(h1 ? 2.5 : 1.8), Body.width(), pl.Height),
                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, item.Text);
          break;
        }
        case TDocItem::Paragraph:
          P.setFont(CellFont(item.Style));
          P.setPen(Qt::black);
          P.drawText(QRectF(Body.left(), pl.Y + Mm(1), Body.width(), pl.Height),
                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, item.Text);
          break;
        case TDocItem::Spacer:
        case TDocItem::PageBreak: break;
        case TDocItem::Picture: DrawPicture(item, pl.Y, pl.PictureW, pl.Height); break;
        case TDocItem::Row: DrawRow(r.Tables[item.Table], item.Cells, item.Style, false, pl.Y, pl.Height); break;
        }
      }
    }
    return int(pages.size());
  }

  QPainter &P;
  QPagedPaintDevice &Device;
  QRectF Body;
  mutable QHash<QString, QSizeF> FNaturalSizes;
  mutable QHash<QString, std::shared_ptr<TSvgPicture>> FSvgs;
  QHash<QString, QImage> FImages;
};

} // namespace

std::vector<int> PaintReportDocument(const TReportDocument &all, QPagedPaintDevice &device) {
  const TReportDocument doc = ForFormat(all, dfPaged);
  std::vector<int> counts;
  QPainter painter;
  TPagePainter pages(painter, device);
  for (size_t i = 0; i < doc.Reports.size(); ++i) counts.push_back(pages.Paint(doc.Reports[i], i == 0));
  if (painter.isActive()) painter.end();
  return counts;
}

void WriteReportPdf(const TReportDocument &doc, const QString &path, const QString &title) {
  if (doc.Reports.empty()) throw EError(Tr("Ingen rapport vald."));
  TOutputFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw EError(CannotWriteFile(path, file.errorString()));
  {
    QPdfWriter writer(&file);
    writer.setResolution(600);
    writer.setCreator("Solvo Designer");
    writer.setTitle(title);
    PaintReportDocument(doc, writer);
  }
  if (file.error() != QFileDevice::NoError || !file.commit())
    throw EError(CannotWriteFile(path, file.errorString()));
}
