#include "reportpainter.h"
#include "svgpicture.h"
#include "sys/systemerror.h"

#include "sys/errors.h"
#include "sys/translate.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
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
#include <map>
#include <memory>
#include <stdexcept>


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
    // The page is a PDF or a printer: outlines scaled, not fitted to a screen's pixels, and
    // the font's instructions never run.
    f.setHintingPreference(QFont::PreferNoHinting);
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

  // Each SVG file parsed once while its unit is painted: a logo on every page, a chart asked
  // for its size. The pictures of a long document's earlier units are let go.
  const TSvgPicture &Svg(const QString &file) const {
    auto it = FSvgs.find(file);
    if (it == FSvgs.end()) {
      if (FSvgs.size() >= MaxCached) Forget(FSvgs);
      it = FSvgs.insert(file, std::make_shared<TSvgPicture>(file));
    }
    return **it;
  }

  // Empties a cache but for the header's logo, which is on every page.
  template <class T> void Forget(QHash<QString, T> &cache) const {
    for (auto it = cache.begin(); it != cache.end();) it = it.key() == FLogo ? std::next(it) : cache.erase(it);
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

  // An item's height, measured once a layout: keeping headings with what follows asks again.
  double Height(const TDocReport &r, size_t i) const {
    if (i < FHeights.size() && FHeights[i] >= 0) return FHeights[i];
    double w = 0;
    const double h = ItemHeight(r, r.Items[i], w);
    if (i < FHeights.size()) FHeights[i] = h;
    return h;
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
    FHeights.assign(r.Items.size(), -1);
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
      if (it == FImages.end()) {
        if (FImages.size() >= MaxCachedImages) Forget(FImages);
        it = FImages.insert(file, QImage(file));
      }
      P.drawImage(target, *it);
    }
  }

  static QString PageText(QString text, int page, int pages) {
    return text.replace("{#page}", QString::number(page)).replace("{#pages}", QString::number(pages));
  }

  void DrawFrame(const TDocReport &r, int page, int pages) {
    FLogo = r.HeaderLogo;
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
  mutable std::vector<double> FHeights; // of the report being laid out, -1 not yet measured
  mutable QHash<QString, QSizeF> FNaturalSizes;
  mutable QHash<QString, std::shared_ptr<TSvgPicture>> FSvgs;
  QHash<QString, QImage> FImages;
  QString FLogo;
  // A unit's pictures and a few more; a 3D picture in memory is megabytes.
  static constexpr qsizetype MaxCached = 16, MaxCachedImages = 3;
};

// The contents of a dossier: every report after the cover and the contents, under its unit's
// name when the dossier holds several units; `starts` are the reports' first pages (empty:
// place holders of the same width, for the first layout).
TDocReport ContentsReport(const TDocReport &cover, const std::vector<TPaintedReport> &reports,
                          const std::vector<int> &starts) {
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
  QSet<QString> units;
  for (const TPaintedReport &r : reports) units.insert(r.Unit);
  const bool grouped = units.size() > 1;
  const auto page = [&](size_t i) { return starts.empty() ? QString("9999") : QString::number(starts[i]); };
  for (size_t i = 0; i < reports.size(); ++i) {
    const TPaintedReport &r = reports[i];
    // A unit's name heads its reports (it starts where the first of them does) and keeps
    // them on one page of the contents.
    if (grouped && (i == 0 || reports[i - 1].Unit != r.Unit)) {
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

std::vector<int> PaintReportDocument(const TReportDocument &doc, QPagedPaintDevice &device,
                                     std::vector<TPaintedReport> *painted, const IFeedback *feedback) {
  return PaintReportDocument(TDocumentSource(doc), device, painted, feedback);
}

std::vector<int> PaintReportDocument(const IReportSource &source, QPagedPaintDevice &device,
                                     std::vector<TPaintedReport> *painted, const IFeedback *feedback) {
  const size_t n = source.Count();
  const bool contents = source.Dossier() && n > 1;
  const auto paged = [&](size_t i) {
    TDocReport r = source.Report(i);
    std::erase_if(r.Items, [](const TDocItem &item) { return !(item.Formats & dfPaged); });
    return r;
  };
  QPainter painter;
  TPagePainter pages(painter, device);
  // First every report laid out for its page count (the contents and "Sida n av m" need
  // them all), then painted. A document in memory keeps its layouts; a spooled one lays each
  // report out again, so that no more than one report is held at a time.
  const bool keep = source.InMemory();
  std::vector<TLaidOut> laid;
  std::vector<TPaintedReport> listed; // every report but the cover, for the contents
  std::vector<int> counts;            // in the order painted, with the contents
  TDocReport cover;
  for (size_t i = 0; i < n; ++i) {
    if (feedback) ThrowIfCanceled(*feedback);
    const TDocReport r = paged(i);
    TLaidOut l = pages.Lay(r);
    counts.push_back(int(l.Pages.size()));
    if (i == 0 && contents) {
      cover = r;
      counts.push_back(0); // the contents, laid out below
    } else if (i > 0) {
      listed.push_back({r.Title, r.Unit, 0, counts.back()});
    }
    if (keep) laid.push_back(std::move(l));
  }
  std::vector<int> starts;
  int total = 0;
  const auto count = [&] {
    starts.clear();
    int next = 1;
    for (int c : counts) {
      starts.push_back(next);
      next += c;
    }
    total = next - 1;
  };
  TDocReport contentsReport;
  TLaidOut contentsLaid;
  if (contents) {
    // The numbers replace place holders as wide, so the contents keep their pages.
    contentsReport = ContentsReport(cover, listed, {});
    counts[1] = int(pages.Lay(contentsReport).Pages.size());
    count();
    contentsReport = ContentsReport(cover, listed, std::vector<int>(starts.begin() + 2, starts.end()));
    contentsLaid = pages.Lay(contentsReport);
    counts[1] = int(contentsLaid.Pages.size());
  }
  count();
  // Painted in document order: the cover, the contents, then the reports.
  size_t at = 0; // index in `counts`
  const auto paint = [&](const TDocReport &r, const TLaidOut &l) {
    if (source.Dossier())
      pages.Paint(r, l, at == 0, starts[at], total);
    else
      pages.Paint(r, l, at == 0, 1, counts[at]);
    if (painted) painted->push_back({r.Title, r.Unit, starts[at], counts[at]});
    ++at;
  };
  for (size_t i = 0; i < n; ++i) {
    if (feedback) ThrowIfCanceled(*feedback);
    const TDocReport r = paged(i);
    if (keep)
      paint(r, laid[i]);
    else
      paint(r, pages.Lay(r));
    if (i == 0 && contents) paint(contentsReport, contentsLaid);
  }
  if (painter.isActive()) painter.end();
  return counts;
}

namespace {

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

// The bookmark objects as PDF text, numbered from `next` on (advanced past them); `pages` are
// the page objects' references ("12 0 R").
class TOutlineWriter {
public:
  TOutlineWriter(int next, const std::vector<std::string> &pages) : FNext(next), FPages(pages) {}

  // The items under the object `parent`; returns how many there are. Their objects go to
  // `objects` by number.
  int Add(int parent, const std::vector<TOutlineItem> &items, std::map<int, std::string> &objects) {
    std::vector<int> ids;
    for (size_t i = 0; i < items.size(); ++i) ids.push_back(FNext++);
    for (size_t i = 0; i < items.size(); ++i) {
      const TOutlineItem &item = items[i];
      const size_t page = size_t(std::clamp(item.Page, 1, int(FPages.size())) - 1);
      std::string o = "<< /Title " + PdfText(item.Title) +
                      " /Parent " + Ref(parent) + " /Dest [" + FPages[page] + " /Fit]";
      if (i > 0) o += " /Prev " + Ref(ids[i - 1]);
      if (i + 1 < items.size()) o += " /Next " + Ref(ids[i + 1]);
      if (!item.Children.empty()) {
        // A unit's reports folded: a hundred units stay a list of a hundred names.
        const int first = FNext;
        const int n = Add(ids[i], item.Children, objects);
        o += " /First " + Ref(first) + " /Last " + Ref(first + n - 1) + " /Count " + std::to_string(-n);
      }
      objects[ids[i]] = o + " >>";
    }
    return int(items.size());
  }

  int Next() const { return FNext; }
  // A text string in UTF-16 with its byte order mark, as hex: any title, no escaping.
  static std::string PdfText(const QString &text) {
    QByteArray bytes("\xfe\xff");
    for (const QChar c : text) bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    return '<' + bytes.toHex().toUpper().toStdString() + '>';
  }
  static std::string Ref(int id) { return std::to_string(id) + " 0 R"; }

private:
  int FNext;
  const std::vector<std::string> &FPages;
};

// What the update needs of the painted file, read straight from it: Qt's PDF writer makes one
// cross-reference table, a short trailer and one flat page tree. (A PDF library would read
// every object's entry, megabytes for a thousand units.)
struct TPdfHead {
  qint64 XRef = 0;       // the table's offset
  int Size = 0;          // the trailer's /Size: the next free object number
  int RootId = 0, RootGen = 0;
  std::string Trailer;   // the trailer's other entries
  std::string Catalog;   // the catalog's entries
  std::vector<std::string> Pages; // "12 0 R" in page order
};

// The text of an object's dictionary without its brackets.
QByteArray ReadDictionary(QFile &file, qint64 offset) {
  if (!file.seek(offset)) throw std::runtime_error("bad object offset");
  QByteArray text;
  while (!text.contains("endobj") && !file.atEnd() && text.size() < (64 << 20)) text += file.read(1 << 16);
  const qsizetype open = text.indexOf("<<"), end = text.indexOf("endobj"), close = text.lastIndexOf(">>", end);
  if (open < 0 || end < 0 || close < open) throw std::runtime_error("unexpected object");
  return text.mid(open + 2, close - open - 2);
}

TPdfHead ReadPdfHead(QFile &file) {
  TPdfHead head;
  const qint64 size = file.size();
  file.seek(std::max<qint64>(0, size - 1024));
  const QByteArray tail = file.read(1024);
  const qsizetype at = tail.lastIndexOf("startxref"), trailer = tail.lastIndexOf("trailer");
  bool ok = false;
  if (at >= 0) head.XRef = tail.mid(at + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
  if (!ok || trailer < 0 || trailer > at) throw std::runtime_error("no cross-reference table");
  QString dict = QString::fromLatin1(tail.mid(trailer + 7, at - trailer - 7)).trimmed();
  static const QRegularExpression sizeKey("/Size\\s+(\\d+)"), rootKey("/Root\\s+(\\d+)\\s+(\\d+)\\s+R");
  const QRegularExpressionMatch sizeMatch = sizeKey.match(dict), rootMatch = rootKey.match(dict);
  if (!dict.startsWith("<<") || !dict.endsWith(">>") || !sizeMatch.hasMatch() || !rootMatch.hasMatch() ||
      dict.contains("/Prev") || dict.contains("/XRefStm"))
    throw std::runtime_error("unexpected trailer");
  head.Size = sizeMatch.captured(1).toInt();
  head.RootId = rootMatch.captured(1).toInt();
  head.RootGen = rootMatch.captured(2).toInt();
  head.Trailer = dict.mid(2, dict.size() - 4).remove(sizeKey).simplified().toStdString();

  // One subsection from object 0, entries of 20 bytes.
  file.seek(head.XRef);
  const QByteArray xref = file.read(64);
  static const QRegularExpression subsection("^xref\\s*\\n0 (\\d+)\\s*\\n");
  const QRegularExpressionMatch table = subsection.match(QString::fromLatin1(xref));
  if (!table.hasMatch() || table.captured(1).toInt() != head.Size) throw std::runtime_error("unexpected table");
  const qint64 entries = head.XRef + table.capturedLength(0);
  const auto offset = [&](int id) {
    file.seek(entries + 20 * qint64(id));
    bool good = false;
    const qint64 o = file.read(10).toLongLong(&good);
    if (!good) throw std::runtime_error("bad table entry");
    return o;
  };
  const QByteArray catalog = ReadDictionary(file, offset(head.RootId));
  static const QRegularExpression pagesKey("/Pages\\s+(\\d+)\\s+\\d+\\s+R");
  const QRegularExpressionMatch pages = pagesKey.match(QString::fromLatin1(catalog));
  if (!pages.hasMatch() || catalog.contains("/Outlines")) throw std::runtime_error("unexpected catalog");
  head.Catalog = QString::fromLatin1(catalog).simplified().toStdString();
  const QString tree = QString::fromLatin1(ReadDictionary(file, offset(pages.captured(1).toInt())));
  const qsizetype kids = tree.indexOf("/Kids"), open = tree.indexOf('[', kids), close = tree.indexOf(']', open);
  static const QRegularExpression countKey("/Count\\s+(\\d+)"), reference("(\\d+)\\s+(\\d+)\\s+R");
  if (kids < 0 || open < 0 || close < 0) throw std::runtime_error("unexpected page tree");
  for (const QRegularExpressionMatch &m : reference.globalMatch(tree.mid(open, close - open)))
    head.Pages.push_back(QString("%1 %2 R").arg(m.captured(1), m.captured(2)).toStdString());
  // A flat tree: as many kids as pages.
  if (head.Pages.empty() || countKey.match(tree).captured(1).toInt() != int(head.Pages.size()))
    throw std::runtime_error("unexpected page tree");
  return head;
}

// Copies the PDF `from` to `to` and adds the bookmarks as an update appended to it (new
// objects, the catalog naming them, a cross-reference section leading back to the first):
// the pages are copied byte for byte and never held in memory. Raises EError.
void WriteWithOutline(const QString &from, QIODevice &to, const std::vector<TOutlineItem> &outline,
                      const QString &path) {
  try {
    QFile raw(from);
    if (!raw.open(QIODevice::ReadOnly)) throw std::runtime_error(raw.errorString().toStdString());
    const qint64 size = raw.size();
    const TPdfHead head = ReadPdfHead(raw);

    std::map<int, std::string> objects;
    const int outlines = head.Size;
    TOutlineWriter writer(outlines + 1, head.Pages);
    const int first = writer.Next();
    const int n = writer.Add(outlines, outline, objects);
    objects[outlines] = "<< /Type /Outlines /First " + TOutlineWriter::Ref(first) + " /Last " +
                        TOutlineWriter::Ref(first + n - 1) + " /Count " + std::to_string(n) + " >>";
    // The catalog again under its own number, now naming the bookmarks and opening with them.
    const std::string catalog =
        "<< " + head.Catalog + " /Outlines " + TOutlineWriter::Ref(outlines) + " /PageMode /UseOutlines >>";

    // The original file as it is.
    raw.seek(0);
    QByteArray last;
    while (!raw.atEnd()) {
      const QByteArray chunk = raw.read(1 << 20);
      if (chunk.isEmpty()) throw std::runtime_error(raw.errorString().toStdString());
      if (to.write(chunk) != chunk.size()) throw std::runtime_error(to.errorString().toStdString());
      last = chunk.right(1);
    }
    std::string update = last == "\n" ? "" : "\n";
    std::map<int, std::pair<qint64, int>> offsets; // number: offset, generation
    const auto add = [&](int id, int gen, const std::string &body) {
      offsets[id] = {size + qint64(update.size()), gen};
      update += std::to_string(id) + ' ' + std::to_string(gen) + " obj\n" + body + "\nendobj\n";
    };
    add(head.RootId, head.RootGen, catalog);
    for (const auto &[id, body] : objects) add(id, 0, body);
    const qint64 xref = size + qint64(update.size());
    update += "xref\n";
    // One subsection per run of consecutive numbers.
    for (auto it = offsets.begin(); it != offsets.end();) {
      auto end = it;
      int count = 0;
      while (end != offsets.end() && end->first == it->first + count) ++end, ++count;
      update += std::to_string(it->first) + ' ' + std::to_string(count) + '\n';
      for (; it != end; ++it) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010lld %05d n \n", static_cast<long long>(it->second.first),
                      it->second.second);
        update += entry;
      }
    }
    update += "trailer\n<< " + head.Trailer + " /Size " + std::to_string(writer.Next()) + " /Prev " +
              std::to_string(head.XRef) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    if (to.write(update.data(), qint64(update.size())) != qint64(update.size()))
      throw std::runtime_error(to.errorString().toStdString());
  } catch (const std::exception &e) {
    throw EError(CannotWriteFile(path, QString::fromUtf8(e.what())));
  }
}

} // namespace

void WriteReportPdf(const TReportDocument &doc, const QString &path, const QString &title,
                    const IFeedback *feedback) {
  WriteReportPdf(TDocumentSource(doc), path, title, feedback);
}

void WriteReportPdf(const IReportSource &doc, const QString &path, const QString &title,
                    const IFeedback *feedback) {
  if (doc.Count() == 0) throw EError(Tr("Ingen rapport vald."));
  TOutputFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw EError(CannotWriteFile(path, file.errorString()));
  std::vector<TPaintedReport> painted;
  if (doc.Count() == 1) {
    QPdfWriter writer(&file);
    writer.setResolution(600);
    writer.setCreator("Solvo Designer");
    writer.setTitle(title);
    PaintReportDocument(doc, writer, nullptr, feedback);
  } else {
    // Several reports get bookmarks, which Qt's PDF writer cannot make: they are appended to
    // its file as an update.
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
