/*
 * Turns a report's JSON layout into a flow of document items, with cells read from the temporary
 * database and texts filled from the run's parameters. BuildReport reads and checks the layout
 * file, then a builder made for that one run loads the styles, the orientation, the header and the
 * footer before it walks the bands. The bands append to one shared item list, and rows name their
 * table by index, so a table is added before its rows. Optional values of the wrong type mostly
 * fall back to defaults, while unknown bands, tables, columns and parameters raise EError.
 */
#include "reportdocument.h"

#include "data/connection.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/paths.h"
#include "sys/translate.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

// Far more than any report has; a layout that inserts itself cannot loop for ever.
constexpr int MaxInsertDepth = 4;
// Rows past this count are left out without an error.
constexpr int MaxRowsPerTable = 100000;

// A missing key, a value of another type and a parent that is no object all give the default, so
// callers need no checks of their own. A number is not turned into text.
QString Str(const json &j, const char *key, const QString &def = QString()) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_string()) return def;
  return QString::fromStdString(j[key].get<std::string>());
}

double Num(const json &j, const char *key, double def) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_number()) return def;
  const double v = j[key].get<double>();
  return std::isfinite(v) ? v : def;
}

// Accepts JSON true and false; 1 or "true" gives the default.
bool Flag(const json &j, const char *key, bool def = false) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_boolean()) return def;
  return j[key].get<bool>();
}

// The width and height of an SVG file given in millimetres; empty otherwise.
QSizeF SvgSizeMm(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QXmlStreamReader r(&file);
  while (!r.atEnd() && !r.isStartElement()) r.readNext();
  if (!r.isStartElement() || r.name() != QLatin1String("svg")) return {};
  // "210mm" gives 210, while "210", "8in" and "100%" give 0. One such side makes the whole size
  // empty, and the painter then sizes the picture by its width share.
  auto mm = [&](const char *name) {
    QString v = r.attributes().value(QLatin1String(name)).toString().trimmed();
    if (!v.endsWith("mm")) return 0.0;
    v.chop(2);
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) && d > 0 ? d : 0.0;
  };
  const QSizeF size(mm("width"), mm("height"));
  return size.width() > 0 && size.height() > 0 ? size : QSizeF();
}

// Serves one report: Build moves the finished report out, which leaves the builder spent. The
// parameters and the connection are held by reference and must outlive it.
class TBuilder {
public:
  TBuilder(const QString &name, const TReportParams &params, TConnection &temp)
      : FName(name), FParams(params), FTemp(temp) {}

  // Copies the text between the fields and puts in each value. The pattern has no '#', so {#page}
  // and {#pages} pass through for the painter. Inserted values are not searched again: a value
  // holding "{X}" is kept as written.
  QString Fill(const QString &text) const {
    static const QRegularExpression field("\\{([A-Za-z0-9_]+)\\}");
    QString result;
    qsizetype last = 0;
    auto it = field.globalMatch(text);
    while (it.hasNext()) {
      const auto m = it.next();
      result += text.mid(last, m.capturedStart() - last);
      const QString key = m.captured(1);
      if (!FParams.contains(key))
        throw EError(Format(Tr("Rapporten %s använder parametern %s som inte finns."), {FName, key}));
      result += FParams.value(key);
      last = m.capturedEnd();
    }
    return result + text.mid(last);
  }

  // A literal text of the layout: parameters filled, the rest translated.
  QString Text(const json &j, const char *key) const {
    const QString raw = Str(j, key);
    // One brace anywhere makes the whole text a template, which is filled but not translated. An
    // empty text skips the translation.
    return raw.contains('{') ? Fill(raw) : (raw.isEmpty() ? raw : Tr(raw));
  }

  void Styles(const json &styles) {
    if (!styles.is_object()) return;
    for (auto it = styles.begin(); it != styles.end(); ++it) {
      TCellStyle s;
      s.Bold = Flag(it.value(), "bold");
      s.Italic = Flag(it.value(), "italic");
      s.LineAbove = Flag(it.value(), "line_above");
      s.LineBelow = Flag(it.value(), "line_below");
      s.Span = Flag(it.value(), "span");
      // A size of 10 becomes 3 and a size of 0 becomes 0.5.
      s.SizeFactor = std::clamp(Num(it.value(), "size", 1.0), 0.5, 3.0);
      const QString bg = Str(it.value(), "background");
      if (!bg.isEmpty()) s.Background = QColor(bg);
      FStyles[QString::fromStdString(it.key())] = s;
    }
  }

  // An unknown name gives the plain style instead of an error. Table rows rely on this, since a
  // control value without a style of its own is also looked up here.
  TCellStyle Style(const QString &name) const { return FStyles.value(name); }

  // A column name of the layout, checked against the table (names go into SQL).
  QString Column(const QString &table, const QString &name) {
    // Case is ignored in the match, but the table's own spelling is returned, so the layout's text
    // does not itself go into the SQL.
    for (const TColumnInfo &c : FTemp.Columns(table))
      if (c.Name.compare(name, Qt::CaseInsensitive) == 0) return c.Name;
    throw EError(Format(Tr("Rapporten %s använder kolumnen %s som inte finns i tabellen %s."), {FName, name, table}));
  }

  QString Table(const json &band) {
    const QString table = Str(band, "table");
    // Tested before the name reaches the connection or is put between brackets in the SQL: a
    // bracket, a space or a dot fails.
    static const QRegularExpression plain("^[A-Za-z_][A-Za-z0-9_]*$");
    if (table.isEmpty() || !plain.match(table).hasMatch())
      throw EError(Format(Tr("Rapporten %s använder tabellen %s som inte finns."), {FName, table}));
    FTemp.ForgetSchema(table); // made by this run's preparation: its columns as they are now
    if (!FTemp.TableExists(table))
      throw EError(Format(Tr("Rapporten %s använder tabellen %s som inte finns."), {FName, table}));
    return table;
  }

  // Returns an index and not a pointer, because the table list grows as later bands add theirs and
  // may move its elements.
  int AddTable(const json &columns, const QStringList &header) {
    TDocTable t;
    if (columns.is_array())
      for (const json &c : columns)
        t.Columns.push_back({std::max(0.01, Num(c, "width", 1)), Str(c, "align") == "right"});
    if (t.Columns.empty()) t.Columns.push_back({1, false});
    double total = 0;
    for (const TDocColumn &c : t.Columns) total += c.Width;
    // Widths in a layout are relative and become shares of 1 here: 1, 1 and 2 give 0.25, 0.25 and
    // 0.5. The floor of 0.01 and the fallback column above keep the total over zero.
    for (TDocColumn &c : t.Columns) c.Width /= total;
    t.Header = header;
    FReport.Tables.push_back(t);
    return int(FReport.Tables.size()) - 1;
  }

  void Add(TDocItem item) { FReport.Items.push_back(std::move(item)); }

  void Band(const json &band, int depth) {
    // Remembers where this band's items begin, so that the limit below also reaches items added by
    // bands inserted in it.
    const size_t first = FReport.Items.size();
    BandItems(band, depth);
    // "formats": the outputs that print the band (all when not given).
    if (!band.is_object() || !band.contains("formats")) return;
    // Starts at 0, so an empty list leaves the band out of every output. "pdf" and "txt" together
    // give 1 | 4 = 5.
    unsigned formats = 0;
    for (const json &f : band["formats"]) {
      const QString name = f.is_string() ? QString::fromStdString(f.get<std::string>()) : QString();
      if (name == "pdf")
        formats |= dfPaged;
      else if (name == "rtf")
        formats |= dfRtf;
      else if (name == "txt")
        formats |= dfText;
      else
        throw EError(Format(Tr("Rapporten %s har ett okänt format: %s"), {FName, name}));
    }
    // Narrows and never widens: an inserted band limited to rtf (2) inside a band for pdf and txt
    // (5) ends at 2 & 5 = 0 and is not printed.
    for (size_t i = first; i < FReport.Items.size(); ++i) FReport.Items[i].Formats &= formats;
  }

  // Adds the items of one band, chosen by its kind; tables and records have methods of their own.
  // Called through Band, which then applies the output limit.
  void BandItems(const json &band, int depth) {
    const QString kind = Str(band, "kind");
    if (kind == "title" || kind == "heading") {
      TDocItem item;
      // The condition covers both tests: a title is Heading1 whatever its level, a heading only at
      // level 1 or below, with 2 as the default.
      item.Kind = kind == "title" || Num(band, "level", 2) <= 1 ? TDocItem::Heading1 : TDocItem::Heading2;
      item.Text = Text(band, "text");
      if (!item.Text.isEmpty()) Add(item);
    } else if (kind == "paragraph") {
      TDocItem item;
      item.Kind = TDocItem::Paragraph;
      item.Text = Text(band, "text");
      item.Style = Style(Str(band, "style"));
      if (!item.Text.isEmpty()) Add(item);
    } else if (kind == "spacer") {
      TDocItem item;
      item.Kind = TDocItem::Spacer;
      item.SpaceMm = std::clamp(Num(band, "mm", 4), 0.0, 100.0);
      Add(item);
    } else if (kind == "picture") {
      const QString caption = Text(band, "caption");
      const QString file = Text(band, "file");
      // The caption is a heading item of its own ahead of the picture; the painter keeps a heading
      // together with the picture that follows it.
      if (!caption.isEmpty()) {
        TDocItem head;
        head.Kind = TDocItem::Heading2;
        head.Text = caption;
        Add(head);
      }
      if (!file.isEmpty()) {
        // A missing file stops the report here, before any output is started.
        if (!QFile::exists(file)) throw EError(Format(Tr("Bildfilen %s finns inte."), {file}));
        TDocItem item;
        item.Kind = TDocItem::Picture;
        item.File = file;
        item.WidthShare = std::clamp(Num(band, "width", 1.0), 0.1, 1.0);
        item.MaxHeightMm = std::clamp(Num(band, "max_height_mm", 0), 0.0, 400.0);
        // Stays empty unless the SVG gives both sides in millimetres.
        if (Flag(band, "natural_size")) item.NaturalMm = SvgSizeMm(file);
        Add(item);
      }
    } else if (kind == "page_break") {
      TDocItem item;
      item.Kind = TDocItem::PageBreak;
      Add(item);
    } else if (kind == "fields") {
      // One table serves all rows of the band, so their columns line up. Without "columns" it gets
      // a single column.
      const int table = AddTable(band.value("columns", json()), {});
      const TCellStyle style = Style(Str(band, "style"));
      for (const json &row : band.value("rows", json::array())) {
        if (!row.is_array()) continue;
        TDocItem item;
        item.Table = table;
        item.Style = style;
        // A row of blank cells is dropped even when skip_empty is false. The test of the last cell
        // applies to rows of two cells or more.
        bool any = false;
        for (const json &cell : row) {
          const QString raw = cell.is_string() ? QString::fromStdString(cell.get<std::string>()) : QString();
          item.Cells << (raw.contains('{') ? Fill(raw) : Tr(raw));
          any = any || !item.Cells.back().trimmed().isEmpty();
        }
        // A row whose value is empty (no series text, no extra weights) is left out.
        if (any && !(item.Cells.size() > 1 && Flag(band, "skip_empty", true) && item.Cells.last().trimmed().isEmpty()))
          Add(item);
      }
    } else if (kind == "table") {
      TableBand(band, depth);
    } else if (kind == "record") {
      RecordBand(band);
    } else {
      throw EError(Format(Tr("Rapporten %s har ett okänt band: %s"), {FName, kind}));
    }
  }

  // Checks all column names, reads them with one query, and adds for each row, in this order:
  // group headings, the cells, the note and the band inserted for its control value. A row that
  // yields none of these becomes a gap.
  void TableBand(const json &band, int depth) {
    const QString table = Table(band);
    const json columns = band.value("columns", json::array());
    QStringList fields, header;
    for (const json &c : columns) {
      fields << Column(table, Str(c, "field"));
      header << Text(c, "title");
    }
    if (fields.isEmpty()) throw EError(Format(Tr("Rapporten %s har en tabell utan kolumner: %s"), {FName, table}));
    struct TGroup {
      QString Field;
      TDocItem::TKind Kind;
    };
    std::vector<TGroup> groups;
    for (const json &g : band.value("groups", json::array()))
      groups.push_back(
          {Column(table, Str(g, "field")), Num(g, "level", 2) <= 1 ? TDocItem::Heading1 : TDocItem::Heading2});
    const QString control = Str(band, "control").isEmpty() ? QString() : Column(table, Str(band, "control"));
    const QString order = Str(band, "order").isEmpty() ? QString() : Column(table, Str(band, "order"));
    // A column of long text printed under its row across the table (the casing description).
    const QString note = Str(band, "note").isEmpty() ? QString() : Column(table, Str(band, "note"));
    // Columns of whole numbers the table stores plainly but prints with thousands separators,
    // like the numbers beside them.
    std::vector<bool> thousands;
    for (const json &c : columns) thousands.push_back(Flag(c, "thousands"));
    const bool firstRowHeader = Flag(band, "first_row_header");
    // Headings taken from the first row win over the titles in the layout.
    const bool showHeader = Flag(band, "header") && !firstRowHeader;
    const json inserts = band.value("inserts", json::object());

    // The values are read back by position, so this order is fixed: fields, groups, note, control.
    // With three fields, two groups, a note and a control column they stand at 0-2, 3-4, 5 and 6.
    QStringList select = fields;
    for (const TGroup &g : groups) select << g.Field;
    const int noteIndex = note.isEmpty() ? -1 : int(select.size());
    if (!note.isEmpty()) select << note;
    if (!control.isEmpty()) select << control;
    QString sql = "select ";
    for (int i = 0; i < select.size(); ++i) sql += (i ? ", [" : "[") + select[i] + "]";
    sql += " from [" + table + "]";
    // Without an order column the database decides the sequence of the rows.
    if (!order.isEmpty()) sql += " order by [" + order + "]";
    QSqlQuery q(FTemp.Database());
    Exec(q, sql);

    // The table is made at the first row, so a query without rows adds none and prints no lone
    // header.
    int tableIndex = -1;
    int rows = 0;
    while (q.next() && rows++ < MaxRowsPerTable) {
      QStringList cells;
      static const QRegularExpression wholeNumber("^-?[0-9]+$");
      for (int i = 0; i < fields.size(); ++i) {
        const QString cell = q.value(i).toString();
        // Only text that is a whole number is formatted; "12.5" or an empty cell in such a column
        // is kept as it is.
        cells << (thousands[size_t(i)] && wholeNumber.match(cell).hasMatch() ? FormatNumber(cell.toDouble(), 0) : cell);
      }
      // The first row is used up as the header: it adds no item, and its group, note and control
      // values are not looked at.
      if (firstRowHeader && tableIndex < 0) {
        tableIndex = AddTable(columns, cells);
        continue;
      }
      if (tableIndex < 0) tableIndex = AddTable(columns, showHeader ? header : QStringList());
      bool headed = false, blank = true;
      // Rows are not compared with the one before: each non-blank group value prints a heading, so
      // the table must leave it blank where the group goes on.
      for (size_t g = 0; g < groups.size(); ++g) {
        const QString text = q.value(int(fields.size() + g)).toString().trimmed();
        if (text.isEmpty()) continue;
        TDocItem head;
        head.Kind = groups[g].Kind;
        head.Text = text;
        Add(head);
        headed = true;
        blank = false;
      }
      // The control column is selected last. Its value picks both the row's style and the band to
      // insert after the row.
      const QString ctrl = control.isEmpty() ? QString() : q.value(int(select.size() - 1)).toString().trimmed();
      bool anyCell = false;
      for (const QString &c : cells) anyCell = anyCell || !c.trimmed().isEmpty();
      if (anyCell) {
        TDocItem item;
        item.Table = tableIndex;
        item.Cells = cells;
        // A row right under its group heading takes "heading_row" in place of its control style;
        // the insert still follows the control value.
        item.Style = headed ? Style("heading_row") : Style(ctrl);
        Add(item);
        blank = false;
      }
      const QString noteText = noteIndex < 0 ? QString() : q.value(noteIndex).toString().trimmed();
      if (!noteText.isEmpty()) {
        TDocItem item;
        item.Kind = TDocItem::Paragraph;
        item.Text = noteText;
        item.Style = Style("note");
        Add(item);
        blank = false;
      }
      if (!ctrl.isEmpty() && inserts.is_object() && inserts.contains(ctrl.toStdString())) {
        // The layout's own bands are at depth 0 and each insert adds one, so four nested levels
        // work and a fifth raises.
        if (depth >= MaxInsertDepth) throw EError(Format(Tr("Rapporten %s har för djupt nästlade band."), {FName}));
        // The inserted band reads through its own query, so this loop goes on at its next row
        // afterwards.
        Band(inserts[ctrl.toStdString()], depth + 1);
        blank = false;
      }
      // An empty row in the table is a way to ask for space, 2 mm unless the layout says
      // otherwise.
      if (blank) {
        TDocItem space;
        space.Kind = TDocItem::Spacer;
        space.SpaceMm = std::clamp(Num(band, "blank_mm", 2), 0.0, 20.0);
        Add(space);
      }
    }
  }

  // A single-row table printed line by line: each line names the record's columns.
  void RecordBand(const json &band) {
    const QString table = Table(band);
    QSqlQuery q(FTemp.Database());
    Exec(q, "select * from [" + table + "]");
    // Only the first row is read, and the table must have one: an empty table is an error here,
    // unlike in a table band.
    if (!q.next()) throw EError(Format(Tr("Tabellen %s är tom."), {table}));
    const QSqlRecord record = q.record();
    // Column raises for a name the table lacks, so a misspelt layout fails instead of printing a
    // blank.
    auto value = [&](const QString &name) {
      const int i = record.indexOf(Column(table, name));
      return i < 0 ? QString() : q.value(i).toString();
    };
    const int tableIndex = AddTable(band.value("columns", json::array()), {});
    for (const json &line : band.value("lines", json::array())) {
      if (line.is_object() && line.contains("heading")) {
        TDocItem head;
        head.Kind = TDocItem::Heading2;
        // The heading names a column whose value is printed, not a literal text.
        head.Text = value(Str(line, "heading"));
        if (!head.Text.isEmpty()) Add(head);
        continue;
      }
      if (line.is_object() && line.contains("spacer")) {
        TDocItem space;
        space.Kind = TDocItem::Spacer;
        space.SpaceMm = 3;
        Add(space);
        continue;
      }
      if (!line.is_array()) continue;
      TDocItem item;
      item.Table = tableIndex;
      for (const json &cell : line) {
        const QString name = cell.is_string() ? QString::fromStdString(cell.get<std::string>()) : QString();
        // An empty name gives an empty cell, one that begins with a brace is filled from the
        // parameters, and the rest are column names. A brace further in does not count: "No {X}"
        // is looked up as a column.
        item.Cells << (name.isEmpty() ? QString() : name.startsWith('{') ? Fill(name) : value(name));
      }
      Add(item);
    }
  }

  // The styles come before the bands, because each item takes a copy of its style when it is made.
  TDocReport Build(const json &layout) {
    FReport.Name = FName;
    // A missing ReportName gives an empty title here, while a missing field in the header or
    // footer raises in Fill.
    FReport.Title = FParams.value("ReportName");
    FReport.Params = FParams;
    Styles(layout.value("styles", json::object()));
    bool page1 = false;
    for (const json &page : layout.value("pages", json::array()))
      if (Str(page, "name") == "Page1") {
        page1 = true;
        FReport.Landscape = Str(page, "orientation") == "landscape";
      }
    if (!page1) throw EError(Format(Tr("Rapporten %s saknar sidan %s."), {FName, FName + ".Page1"}));
    const json header = layout.value("header", json::object());
    const json footer = layout.value("footer", json::object());
    FReport.HeaderLeft = Fill(Str(header, "left"));
    FReport.HeaderRight = Fill(Str(header, "right"));
    FReport.HeaderSub = Fill(Str(header, "sub"));
    FReport.HeaderLogo = Fill(Str(header, "logo"));
    FReport.FooterLeft = Fill(Str(footer, "left"));
    FReport.FooterCenter = Fill(Str(footer, "center"));
    FReport.FooterRight = Fill(Str(footer, "right"));
    for (const json &band : layout.value("bands", json::array())) Band(band, 0);
    // A member is not moved out by a plain return; the explicit move avoids copying all the items.
    return std::move(FReport);
  }

private:
  QString FName;
  const TReportParams &FParams;
  TConnection &FTemp;
  QHash<QString, TCellStyle> FStyles;
  TDocReport FReport;
};

} // namespace

// Works on a copy, so one document can serve several outputs. The tables all stay, which keeps the
// row items' indexes valid.
TReportDocument ForFormat(const TReportDocument &doc, TDocFormat format) {
  TReportDocument shown = doc;
  for (TDocReport &r : shown.Reports)
    r.Items.erase(std::remove_if(r.Items.begin(), r.Items.end(),
                                 [format](const TDocItem &item) { return !(item.Formats & format); }),
                  r.Items.end());
  return shown;
}

QString FillTemplate(const QString &text, const TReportParams &params) {
  QString result = text;
  // Each parameter is replaced through the whole text in turn, so fields without a parameter stay
  // and raise nothing, unlike in Fill. A field inside an inserted value is filled too if its
  // parameter comes later.
  for (auto it = params.begin(); it != params.end(); ++it) result.replace("{" + it.key() + "}", it.value());
  return result;
}

TDocReport BuildReport(const QString &reportName, const TReportParams &params, TConnection &temp,
                       const QString &layoutFolder) {
  const QString folder = layoutFolder.isEmpty() ? Paths::ResourcesFolder() + "/Reports" : layoutFolder;
  const QString fileName = folder + "/" + reportName + ".json";
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) throw EError(Format(Tr("Rapportmallen %s kan inte läsas."), {fileName}));
  json layout;
  try {
    layout = json::parse(file.readAll().toStdString());
  } catch (const json::exception &e) {
    throw EError(Format(Tr("Rapportmallen %s är felaktig: %s"), {fileName, QString::fromUtf8(e.what())}));
  }
  // The layout must name itself as the report asked for, so a file saved under another report's
  // name is refused.
  if (!layout.is_object() || Str(layout, "report") != reportName)
    throw EError(Format(Tr("Rapportmallen %s är inte rapporten %s."), {fileName, reportName}));
  // The JSON library can also throw while the layout is used; turning that into EError with the
  // file's name gives callers one kind of error. An EError from the builder passes through
  // unchanged.
  try {
    return TBuilder(reportName, params, temp).Build(layout);
  } catch (const json::exception &e) {
    throw EError(Format(Tr("Rapportmallen %s är felaktig: %s"), {fileName, QString::fromUtf8(e.what())}));
  }
}
