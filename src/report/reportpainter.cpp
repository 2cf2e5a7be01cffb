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
#include <QTemporaryFile>
#include <cmath>
#include <memory>
#include <stdexcept>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "sys/sysfunc.h"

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

struct TLaidOut {
  QRectF Body;
  std::vector<std::vector<TPlaced>> Pages;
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
    // The unit's name above the report's, so each page of a dossier says whose it is.
    if (!r.Unit.isEmpty()) {
      P.setFont(Font(FooterPt + 0.5, true));
      P.setPen(QColor(0, 70, 140));
      P.drawText(head, Qt::AlignRight | Qt::AlignTop, r.Unit);
      P.setPen(Qt::black);
    }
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

  static QPageLayout PageLayout(const TDocReport &r) {
    return QPageLayout(QPageSize(QPageSize::A4), r.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  }

  // The report's pages as laid out on its paper; painting needs no second layout.
  TLaidOut Lay(const TDocReport &r) {
    const QRectF full = PageLayout(r).fullRectPixels(Device.logicalDpiY());
    Body = full.adjusted(Mm(MarginMm), Mm(MarginMm + HeaderMm), -Mm(MarginMm), -Mm(MarginMm + FooterMm));
    return {Body, Layout(r)};
  }

  // Paints a laid-out report; its pages are numbered from `firstPage` of `totalPages` (a
  // report counted alone: 1 of its own count).
  void Paint(const TDocReport &r, const TLaidOut &laid, bool first, int firstPage, int totalPages) {
    if (first) {
      Device.setPageLayout(PageLayout(r));
      if (!P.isActive() && !P.begin(&Device)) throw EError(Tr("Utskriften kan inte startas."));
    } else {
      Device.setPageLayout(PageLayout(r));
      if (!Device.newPage()) throw EError(Tr("Utskriften kan inte fortsätta på en ny sida."));
    }
    Body = laid.Body;
    const auto &pages = laid.Pages;
    for (size_t pg = 0; pg < pages.size(); ++pg) {
      if (pg > 0 && !Device.newPage()) throw EError(Tr("Utskriften kan inte fortsätta på en ny sida."));
      DrawFrame(r, firstPage + int(pg), totalPages);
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
  }

  QPainter &P;
  QPagedPaintDevice &Device;
  QRectF Body;
  mutable QHash<QString, QSizeF> FNaturalSizes;
  mutable QHash<QString, std::shared_ptr<TSvgPicture>> FSvgs;
  QHash<QString, QImage> FImages;
};

// The contents of a dossier: every report after the cover and the contents, under its unit's
// name when the dossier holds several units; `starts` are the reports' first pages (empty:
// place holders of the same width, for the first layout).
TDocReport ContentsReport(const TReportDocument &doc, const std::vector<int> &starts) {
  const TDocReport &cover = doc.Reports.front();
  TDocReport c;
  c.Name = "contents";
  c.Title = Tr("Innehåll");
  c.Params = cover.Params;
  c.HeaderLeft = cover.HeaderLeft;
  c.HeaderSub = cover.HeaderSub;
  c.HeaderLogo = cover.HeaderLogo;
  c.HeaderRight = c.Title;
  c.FooterLeft = cover.FooterLeft;
  c.FooterCenter = cover.FooterCenter;
  c.FooterRight = cover.FooterRight;
  c.Tables.push_back({{{0.88, false}, {0.12, true}}, {}});
  TDocItem title;
  title.Kind = TDocItem::Heading1;
  title.Text = c.Title;
  c.Items.push_back(title);
  QStringList units;
  for (size_t i = 2; i < doc.Reports.size(); ++i)
    if (!units.contains(doc.Reports[i].Unit)) units << doc.Reports[i].Unit;
  const bool grouped = units.size() > 1;
  const auto page = [&](size_t i) { return starts.empty() ? QString("9999") : QString::number(starts[i]); };
  for (size_t i = 2; i < doc.Reports.size(); ++i) {
    const TDocReport &r = doc.Reports[i];
    // A unit's name heads its reports (it starts where the first of them does) and keeps
    // them on one page of the contents.
    if (grouped && (i == 2 || doc.Reports[i - 1].Unit != r.Unit)) {
      TDocItem unit;
      unit.Kind = TDocItem::Heading2;
      unit.Text = r.Unit;
      c.Items.push_back(unit);
    }
    TDocItem row;
    row.Table = 0;
    row.Cells = QStringList{(grouped ? QString(4, QChar(0x2002)) : QString()) + r.Title, page(i)};
    c.Items.push_back(row);
  }
  return c;
}

} // namespace

std::vector<int> PaintReportDocument(const TReportDocument &all, QPagedPaintDevice &device,
                                     std::vector<TPaintedReport> *painted, const IFeedback *feedback) {
  TReportDocument doc = ForFormat(all, dfPaged);
  const bool contents = doc.Dossier && doc.Reports.size() > 1;
  if (contents) doc.Reports.insert(doc.Reports.begin() + 1, ContentsReport(doc, {}));
  QPainter painter;
  TPagePainter pages(painter, device);
  std::vector<TLaidOut> laid;
  for (const TDocReport &r : doc.Reports) laid.push_back(pages.Lay(r));
  std::vector<int> counts, starts;
  const auto count = [&] {
    counts.clear();
    starts.clear();
    int next = 1;
    for (const TLaidOut &l : laid) {
      starts.push_back(next);
      counts.push_back(int(l.Pages.size()));
      next += counts.back();
    }
    return next - 1;
  };
  int total = count();
  if (contents) {
    // The numbers replace place holders as wide, so the contents keep their pages.
    doc.Reports[1] = ContentsReport(doc, starts);
    laid[1] = pages.Lay(doc.Reports[1]);
    total = count();
  }
  for (size_t i = 0; i < doc.Reports.size(); ++i) {
    if (feedback) ThrowIfCanceled(*feedback);
    const TDocReport &r = doc.Reports[i];
    if (doc.Dossier)
      pages.Paint(r, laid[i], i == 0, starts[i], total);
    else
      pages.Paint(r, laid[i], i == 0, 1, counts[i]);
    if (painted) painted->push_back({r.Title, r.Unit, starts[i], counts[i]});
  }
  if (painter.isActive()) painter.end();
  return counts;
}

namespace {

// Writes what qpdf makes to the output file.
class TDevicePipeline : public Pipeline {
public:
  explicit TDevicePipeline(QIODevice &device) : Pipeline("output file", nullptr), FDevice(device) {}
  void write(unsigned char const *data, size_t length) override {
    if (FDevice.write(reinterpret_cast<const char *>(data), qint64(length)) != qint64(length))
      throw std::runtime_error(FDevice.errorString().toStdString());
  }
  void finish() override {}

private:
  QIODevice &FDevice;
};

struct TOutlineItem {
  QString Title;
  int Page = 1; // from 1
  std::vector<TOutlineItem> Children;
};

// The bookmarks: the cover and the contents, then per unit (when there are several) its
// reports, else the reports.
std::vector<TOutlineItem> Outline(const std::vector<TPaintedReport> &painted) {
  std::vector<TOutlineItem> top;
  QStringList units;
  for (const TPaintedReport &p : painted)
    if (!p.Unit.isEmpty() && !units.contains(p.Unit)) units << p.Unit;
  const bool grouped = units.size() > 1;
  for (size_t i = 0; i < painted.size(); ++i) {
    const TPaintedReport &p = painted[i];
    const TOutlineItem item{p.Title, p.FirstPage, {}};
    if (!grouped || p.Unit.isEmpty()) {
      top.push_back(item);
      continue;
    }
    if (i == 0 || painted[i - 1].Unit != p.Unit) top.push_back({p.Unit, p.FirstPage, {}});
    top.back().Children.push_back(item);
  }
  return top;
}

// Links the items under `parent` and returns how many there are.
int AddOutlineItems(QPDF &pdf, QPDFObjectHandle parent, const std::vector<TOutlineItem> &items,
                    const std::vector<QPDFPageObjectHelper> &pages) {
  QPDFObjectHandle previous;
  for (const TOutlineItem &item : items) {
    QPDFObjectHandle o = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    o.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(item.Title.toStdString()));
    o.replaceKey("/Parent", parent);
    const size_t page = size_t(std::clamp(item.Page, 1, int(pages.size())) - 1);
    o.replaceKey("/Dest", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                              pages[page].getObjectHandle(), QPDFObjectHandle::newName("/Fit")}));
    if (previous.isInitialized()) {
      previous.replaceKey("/Next", o);
      o.replaceKey("/Prev", previous);
    } else {
      parent.replaceKey("/First", o);
    }
    parent.replaceKey("/Last", o);
    if (!item.Children.empty()) {
      // A unit's reports folded: a hundred units stay a list of a hundred names.
      const int n = AddOutlineItems(pdf, o, item.Children, pages);
      o.replaceKey("/Count", QPDFObjectHandle::newInteger(-n));
    }
    previous = o;
  }
  return int(items.size());
}

// Copies the PDF `from` to `to` with the bookmarks added. Raises EError.
void WriteWithOutline(const QString &from, QIODevice &to, const std::vector<TOutlineItem> &outline,
                      const QString &path) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(QFile::encodeName(from).constData());
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    if (pages.empty()) throw std::runtime_error("no pages");
    QPDFObjectHandle root = pdf.getRoot();
    QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    const int n = AddOutlineItems(pdf, outlines, outline, pages);
    outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(n));
    root.replaceKey("/Outlines", outlines);
    root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
    TDevicePipeline pipe(to);
    QPDFWriter writer(pdf);
    writer.setOutputPipeline(&pipe);
    writer.write();
  } catch (const std::exception &e) {
    throw EError(CannotWriteFile(path, QString::fromUtf8(e.what())));
  }
}

} // namespace

void WriteReportPdf(const TReportDocument &doc, const QString &path, const QString &title,
                    const IFeedback *feedback) {
  if (doc.Reports.empty()) throw EError(Tr("Ingen rapport vald."));
  TOutputFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw EError(CannotWriteFile(path, file.errorString()));
  std::vector<TPaintedReport> painted;
  if (doc.Reports.size() == 1) {
    QPdfWriter writer(&file);
    writer.setResolution(600);
    writer.setCreator("Solvo Designer");
    writer.setTitle(title);
    PaintReportDocument(doc, writer, nullptr, feedback);
  } else {
    // Several reports get bookmarks, which Qt's PDF writer cannot make: qpdf copies its file
    // with them added.
    QTemporaryFile raw(GetTempFolder() + "SolvoReport_XXXXXX.pdf");
    if (!raw.open()) throw EError(CannotWriteFile(raw.fileName(), raw.errorString()));
    {
      QPdfWriter writer(&raw);
      writer.setResolution(600);
      writer.setCreator("Solvo Designer");
      writer.setTitle(title);
      PaintReportDocument(doc, writer, &painted, feedback);
    }
    if (!raw.flush()) throw EError(CannotWriteFile(raw.fileName(), raw.errorString()));
    if (feedback) ThrowIfCanceled(*feedback);
    WriteWithOutline(raw.fileName(), file, Outline(painted), path);
  }
  // Stopped while it was written: the file is not put in place.
  if (feedback) ThrowIfCanceled(*feedback);
  if (file.error() != QFileDevice::NoError || !file.commit())
    throw EError(CannotWriteFile(path, file.errorString()));
}
