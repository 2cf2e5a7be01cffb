/*
 * Lays out a report document as fixed-width text pages. ReportDocumentText keeps what belongs in
 * the text format and gives each report its own TTextLayout, whose Text method works in two
 * passes. The first turns the items into lines and spreads them over pages through Emit; the
 * second adds headers and footers, which can name the page total only once the pages exist.
 * WriteReportText encodes the result as UTF-8 and writes it to a file.
 */
#include "reporttextwriter.h"
#include "sys/systemerror.h"

#include "sys/errors.h"
#include "sys/translate.h"

#include "sys/outputfile.h"
#include <QSaveFile>
#include <cmath>

namespace {

// A4 at 16 cpi and 6 lpi with about 10 mm of margin on each side. A text file has no
// orientation: a landscape report is written on the same page as the others.
constexpr TTextPage Portrait{118, 64};
// The rule above the footer and the footer line itself.
constexpr int FooterLines = 2;

// Words wrapped to a width; a word longer than the width is cut into pieces.
QStringList Wrap(const QString &text, int width) {
  // The result has at least one line, even for empty text, and runs of blanks shrink to one. At
  // width 5, "ab abcdefgh" gives "ab", "abcde" and "fgh".
  QStringList lines;
  // At width 0 the loop that cuts long words would never shorten the word and so never end.
  width = std::max(1, width);
  for (const QString &paragraph : text.split('\n')) {
    QString line;
    for (QString word : paragraph.split(' ', Qt::SkipEmptyParts)) {
      while (word.size() > width) {
        if (!line.isEmpty()) lines << line;
        lines << word.left(width);
        word = word.mid(width);
        line.clear();
      }
      if (line.isEmpty())
        line = word;
      else if (line.size() + 1 + word.size() <= width)
        line += ' ' + word;
      else {
        lines << line;
        line = word;
      }
    }
    lines << line;
  }
  return lines;
}

// Lays out one report, which is held by reference and must outlive this object. Text is the entry
// point: it opens the first page, and Emit relies on there being one.
class TTextLayout {
public:
  // The header: its line, the company's address when there is one, a rule and a blank line.
  explicit TTextLayout(const TDocReport &r)
      : R(r), Page(TextPageOf(r.Landscape)), HeaderLines(r.HeaderSub.isEmpty() ? 3 : 4) {}

  QStringList RowLines(const TDocTable &t, const QStringList &cells, bool span) const {
    std::vector<int> widths;
    int used = 0;
    for (size_t i = 0; i < t.Columns.size(); ++i) {
      // The last column takes what rounding down left over: on 118 characters, three columns with
      // shares of 0.33 get 38, 38 and 42.
      const int w = i + 1 == t.Columns.size() ? Page.Width - used : int(std::floor(t.Columns[i].Width * Page.Width));
      widths.push_back(std::max(1, w));
      used += widths.back();
    }
    // A spanning row prints only its first cell, across the full page width.
    if (span) return Wrap(cells.value(0), Page.Width);
    std::vector<QStringList> wrapped;
    int height = 1;
    for (size_t i = 0; i < widths.size(); ++i) {
      wrapped.push_back(Wrap(cells.value(int(i)), widths[i] - 1)); // one blank between columns
      height = std::max(height, int(wrapped.back().size()));
    }
    QStringList lines;
    // Puts the wrapped cells side by side. A cell with fewer lines than the tallest one yields
    // empty strings here, padded to keep the later columns aligned.
    for (int l = 0; l < height; ++l) {
      QString line;
      for (size_t i = 0; i < widths.size(); ++i) {
        const QString part = wrapped[i].value(l);
        const int w = widths[i] - 1;
        QString cell = t.Columns[i].AlignRight ? part.rightJustified(w) : part.leftJustified(w);
        line += cell + (i + 1 < widths.size() ? " " : "");
      }
      lines << (line.trimmed().isEmpty() ? QString() : line);
    }
    for (QString &l : lines)
      while (l.endsWith(' ')) l.chop(1);
    return lines;
  }

  // Adds an item's lines to the current page, opening a new one first when they do not fit.
  // keepWithNext adds nextLines to the space asked for, without printing them. headerTable is the
  // table whose header must stand above the lines, or -1.
  void Emit(const QStringList &lines, int headerTable = -1, bool keepWithNext = false, int nextLines = 0) {
    const int body = Page.Lines - HeaderLines - FooterLines;
    int need = int(lines.size()) + (keepWithNext ? nextLines : 0);
    if (headerTable >= 0 && TableOnPage != headerTable) need += HeaderLinesOf(headerTable);
    // A need larger than a page is capped at the body height, so such an item starts on a fresh
    // page and is split below. With a body of 59 lines and 50 in use, 9 more lines stay and 10
    // move on.
    if (!Pages.back().isEmpty() && int(Pages.back().size()) + std::min(need, body) > body) NewPage();
    if (headerTable >= 0 && TableOnPage != headerTable) {
      Pages.back() << HeaderRows(headerTable);
      TableOnPage = headerTable;
    }
    for (const QString &l : lines) {
      // A rule straight under another (a header's and a group's line above) is drawn once.
      if (IsRule(l) && !Pages.back().isEmpty() && IsRule(Pages.back().last())) continue;
      // Reached by items longer than a page; the table header is repeated before the remaining
      // lines.
      if (int(Pages.back().size()) >= body) {
        NewPage();
        if (headerTable >= 0) {
          Pages.back() << HeaderRows(headerTable);
          TableOnPage = headerTable;
        }
      }
      Pages.back() << l;
    }
  }

  // Length does not matter, so the underline of a Heading2 counts as a rule too.
  static bool IsRule(const QString &line) { return !line.isEmpty() && line.count('-') == line.size(); }

  int HeaderLinesOf(int table) const { return int(HeaderRows(table).size()); }
  QStringList HeaderRows(int table) const {
    const TDocTable &t = R.Tables[table];
    if (t.Header.isEmpty()) return {};
    QStringList lines = RowLines(t, t.Header, false);
    lines << QString(Page.Width, '-');
    return lines;
  }

  void NewPage() {
    // The new page has no table header yet, so the next row of a table with a header brings it
    // along.
    Pages.emplace_back();
    TableOnPage = -1;
  }

  // Serves both to measure a heading's block in advance and to produce the printed lines, so the
  // two agree on how text wraps.
  QStringList ItemLines(const TDocItem &item) const {
    switch (item.Kind) {
    case TDocItem::Heading1: {
      QStringList l = Wrap(item.Text.toUpper(), Page.Width);
      return l;
    }
    case TDocItem::Heading2: {
      QStringList l = Wrap(item.Text, Page.Width);
      l << QString(std::min<int>(Page.Width, int(l.last().size())), '-');
      return l;
    }
    case TDocItem::Paragraph: return Wrap(item.Text, Page.Width);
    case TDocItem::Spacer: return {QString()};
    case TDocItem::PageBreak: return {};
    case TDocItem::Picture: return {Tr("(Bilden finns i PDF- och RTF-utskriften.)")};
    case TDocItem::Row: {
      QStringList l = RowLines(R.Tables[item.Table], item.Cells, item.Style.Span);
      if (item.Style.LineAbove) l.prepend(QString(Page.Width, '-'));
      if (item.Style.LineBelow) l.append(QString(Page.Width, '-'));
      return l;
    }
    }
    return {};
  }

  QString Text() {
    Pages.clear();
    NewPage();
    for (size_t i = 0; i < R.Items.size(); ++i) {
      const TDocItem &item = R.Items[i];
      if (item.Kind == TDocItem::PageBreak) {
        // A break on a page that is still empty adds nothing, so repeated breaks leave no blank
        // pages.
        if (!Pages.back().isEmpty()) NewPage();
        continue;
      }
      if (item.Kind == TDocItem::Spacer && Pages.back().isEmpty()) continue;
      const bool heading = item.Kind == TDocItem::Heading1 || item.Kind == TDocItem::Heading2;
      int next = 0;
      if (heading) {
        // A component's heading stays with its block when that fits in 60 % of a page.
        const int cap = (Page.Lines - HeaderLines - FooterLines) * 6 / 10;
        int block = 0;
        size_t j = i + 1;
        for (; j < R.Items.size() && R.Items[j].Kind != TDocItem::Heading1 && R.Items[j].Kind != TDocItem::Heading2;
             ++j)
          block += int(ItemLines(R.Items[j]).size());
        // With a body of 59 lines the cap is 59 * 6 / 10 = 35. A block of 30 lines is kept whole
        // with its heading; for one of 40, only the first item after the heading is.
        next = block <= cap ? block : (i + 1 < R.Items.size() ? int(ItemLines(R.Items[i + 1]).size()) : 0);
      }
      QStringList lines = ItemLines(item);
      if (item.Kind == TDocItem::Heading1 && !Pages.back().isEmpty()) lines.prepend(QString());
      // A table's header stands once a page; a new section or a picture breaks the table.
      if (item.Kind == TDocItem::Heading1 || item.Kind == TDocItem::Picture) TableOnPage = -1;
      Emit(lines, item.Kind == TDocItem::Row && !R.Tables[item.Table].Header.isEmpty() ? item.Table : -1, heading,
           next);
    }
    QString out;
    const int total = int(Pages.size());
    const int body = Page.Lines - HeaderLines - FooterLines;
    for (int p = 0; p < total; ++p) {
      if (p > 0) out += '\f';
      out += Columns3(R.HeaderLeft, QString(), R.HeaderRight, p + 1, total) + '\n';
      if (!R.HeaderSub.isEmpty()) out += Columns3(R.HeaderSub, QString(), QString(), p + 1, total) + '\n';
      out += QString(Page.Width, '=') + '\n';
      out += '\n';
      for (const QString &l : Pages[p]) out += l + '\n';
      // Fills short pages up to the body height, so the footer falls on the same line of every
      // page.
      for (int pad = int(Pages[p].size()); pad < body; ++pad) out += '\n';
      out += QString(Page.Width, '-') + '\n';
      out += Columns3(R.FooterLeft, R.FooterCenter, R.FooterRight, p + 1, total) + '\n';
    }
    return out;
  }

  // Left, centre and right texts in one line of the page width; the centre gives way.
  QString Columns3(QString l, QString c, QString r, int page, int pages) const {
    // Filled in before anything is measured, as the numbers are shorter than their placeholders.
    // The closing brace keeps "{#page}" from matching inside "{#pages}".
    auto fill = [&](QString s) {
      return s.replace("{#page}", QString::number(page)).replace("{#pages}", QString::number(pages));
    };
    l = fill(l);
    c = fill(c);
    r = fill(r);
    const int w = Page.Width;
    r = r.left(w);
    // The right text has priority: the left one is cut to leave at least one blank before it. With
    // 10 characters on the right of 118, the left keeps at most 107.
    l = l.left(std::max(0, w - int(r.size()) - 1));
    QString line = l.leftJustified(w - int(r.size())) + r;
    const int start = (w - int(c.size())) / 2;
    // The centre text is printed whole or not at all. One of 20 characters starts at 49, so it is
    // dropped when the left text has 48 or more.
    if (!c.isEmpty() && start > int(l.size()) + 1 && start + c.size() < w - r.size() - 1)
      line.replace(start, c.size(), c);
    while (line.endsWith(' ')) line.chop(1);
    return line;
  }

  const TDocReport &R;
  TTextPage Page;
  int HeaderLines;
  std::vector<QStringList> Pages;
  // Index in R.Tables of the table whose header already stands on the current page; -1 for none.
  int TableOnPage = -1;
};

} // namespace

TTextPage TextPageOf(bool landscape) {
  (void)landscape;
  return Portrait;
}

QString ReportDocumentText(const TReportDocument &all) {
  const TReportDocument doc = ForFormat(all, dfText);
  QString out;
  for (size_t i = 0; i < doc.Reports.size(); ++i) {
    if (i > 0) out += '\f';
    // Each layout counts its own pages, so page numbers and totals start over with every report,
    // in a dossier too.
    out += TTextLayout(doc.Reports[i]).Text();
  }
  return out;
}

void WriteReportText(const TReportDocument &doc, const QString &path) {
  TOutputFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw EError(CannotWriteFile(path, file.errorString()));
  const QByteArray bytes = ReportDocumentText(doc).toUtf8();
  // After a short write commit is not called; both failures end in the same EError.
  if (file.write(bytes) != bytes.size() || !file.commit())
    throw EError(CannotWriteFile(path, file.errorString()));
}
