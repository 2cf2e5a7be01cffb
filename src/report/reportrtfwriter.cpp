/*
 * Turns a report document into RTF text and writes it to a file. Each report becomes its own
 * section with paper size, orientation, header and footer, and its items follow in document order
 * as paragraphs, pictures and table rows. Text goes through the escaping helpers before it joins
 * the markup, and pictures are drawn to bitmaps and embedded as hex. The whole text is built in
 * memory before a byte is written, so a failure while building it reaches the caller with nothing
 * written.
 */
#include "reportrtfwriter.h"
#include "sys/systemerror.h"

#include "sys/errors.h"
#include "sys/translate.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include "sys/outputfile.h"
#include <QSaveFile>
#include <QSvgRenderer>
#include <cmath>

namespace {

// Twips: A4 and 15 mm margins.
constexpr int A4Short = 11906, A4Long = 16838, Margin = 850;
// Pixels per printed inch; doubling it makes four times as many pixels in every picture.
constexpr double PictureDpi = 150;

QByteArray Escape(const QString &text) {
  QByteArray out;
  for (const QChar c : text) {
    const ushort u = c.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      out += '\\';
      out += char(u);
    } else if (u == '\n') {
      out += "\\line ";
    } else if (u == '\t') {
      out += "\\tab ";
    } else if (u >= 32 && u < 128) {
      out += char(u);
    } else if (u >= 32) {
      out += "\\u" + QByteArray::number(short(u)) + "?";
    }
  }
  return out;
}

// Must escape first: done the other way round, the braces of the inserted fields would be escaped
// too and show as text.
QByteArray PageFields(const QString &text) {
  QByteArray out = Escape(text);
  // Escape turned the braces of the page fields into \{ \}; put real fields in their place.
  out.replace("\\{#page\\}", "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}");
  // The pages count through the whole document: word processors do not keep a count per section.
  out.replace("\\{#pages\\}", "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}");
  return out;
}

// Returns the picture group and gives the size on paper in wTw and hTw. Throws EError if the file
// reads neither as SVG nor as an image.
QByteArray Png(const TDocItem &item, int widthTwips, int maxHeightTwips, int &wTw, int &hTw) {
  QSvgRenderer svg(item.File);
  QSizeF natural = svg.isValid() ? QSizeF(svg.defaultSize()) : QSizeF(QImage(item.File).size());
  if (natural.isEmpty()) throw EError(Format(Tr("Bildfilen %s kan inte läsas."), {item.File}));
  double w = widthTwips * item.WidthShare, h = w * natural.height() / natural.width();
  double limit = maxHeightTwips;
  if (item.MaxHeightMm > 0) limit = std::min(limit, item.MaxHeightMm / 25.4 * 1440);
  // A drawing to scale keeps its size when the page has room for it (as in the PDF).
  const double naturalW = item.NaturalMm.width() / 25.4 * 1440, naturalH = item.NaturalMm.height() / 25.4 * 1440;
  // The 30 twips, about half a millimetre, let a drawing that is a hair too large keep its scale.
  // WidthShare plays no part in this case.
  if (!item.NaturalMm.isEmpty() && naturalW <= widthTwips + 30 && naturalH <= limit + 30) {
    w = naturalW;
    h = naturalH;
  } else if (h > limit) {
    // Shrinks both sides alike: 2551 x 638 under a limit of 454 becomes about 1815 x 454.
    w *= limit / h;
    h = limit;
  }
  wTw = int(w);
  hTw = int(h);
  // A twip is 1/1440 inch, so a width of 10206 gives 1063 pixels. At least one pixel each way,
  // since an empty image cannot be painted.
  const QSize pixels(std::max(1, int(w / 1440 * PictureDpi)), std::max(1, int(h / 1440 * PictureDpi)));
  QImage image(pixels, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is saved.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (svg.isValid()) {
      svg.setAspectRatioMode(Qt::KeepAspectRatio);
      svg.render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
    } else {
      p.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), QImage(item.File));
    }
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  QByteArray out = "{\\pict\\pngblip\\picw" + QByteArray::number(pixels.width()) + "\\pich" +
                   QByteArray::number(pixels.height()) + "\\picwgoal" + QByteArray::number(wTw) + "\\pichgoal" +
                   QByteArray::number(hTw) + "\n";
  const QByteArray hex = png.toHex();
  for (qsizetype i = 0; i < hex.size(); i += 128) out += hex.mid(i, 128) + "\n";
  return out + "}";
}

// Builds one complete row: first the cell definitions with their right edges, then the contents.
// There must be as many \cell as \cellx. A spanned row is one cell over the full width and shows
// only the first of its cells.
QByteArray Row(const TDocTable &t, const QStringList &cells, const TCellStyle &s, bool header, int width,
               bool keepWithNext = false) {
  QByteArray out = "\\trowd\\trgaph70\\trleft0";
  if (header) out += "\\trhdr";
  out += "\n";
  int x = 0;
  const int n = s.Span && !header ? 1 : int(t.Columns.size());
  for (int i = 0; i < n; ++i) {
    x = s.Span && !header ? width : x + int(std::round(t.Columns[i].Width * width));
    // Rounded or short column shares must not leave the right edge ragged: three columns of 0.33
    // in 10206 end at 10104, and the last is moved out to 10206.
    if (i + 1 == n) x = std::max(x, i + 1 == int(t.Columns.size()) ? width : x);
    if (header)
      out += "\\clcbpat2\\clbrdrb\\brdrs\\brdrw10";
    else if (s.Background.isValid())
      out += "\\clcbpat3";
    if (s.LineAbove) out += "\\clbrdrt\\brdrs\\brdrw10";
    if (s.LineBelow && !header) out += "\\clbrdrb\\brdrs\\brdrw10";
    out += "\\cellx" + QByteArray::number(x);
  }
  out += "\n";
  // \fs counts half points, so 18 is 9 pt and a factor of 1.5 gives 27, or 13.5 pt.
  const int size = int(std::round(18 * s.SizeFactor));
  for (int i = 0; i < n; ++i) {
    out += "\\pard\\intbl\\sb20\\sa20";
    if (keepWithNext) out += "\\keepn";
    if (!s.Span && i < int(t.Columns.size()) && t.Columns[i].AlignRight) out += "\\qr";
    out += "\\fs" + QByteArray::number(size);
    if (s.Bold || header) out += "\\b";
    if (s.Italic) out += "\\i";
    // A row with too few cells gets empty ones from value(). Bold and italic are switched off here
    // because \pard resets only paragraph properties.
    out += " " + Escape(cells.value(i)) + "\\b0\\i0\\cell\n";
  }
  return out + "\\row\n";
}

} // namespace

QByteArray ReportDocumentRtf(const TReportDocument &all) {
  const TReportDocument doc = ForFormat(all, dfRtf);
  // The colour table starts with an empty entry 0, the automatic colour. Entry 1 is used for main
  // headings and the header rule, 2 for table headers and 3 for shaded cells, so the order
  // matters.
  QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
                   "{\\fonttbl{\\f0\\fswiss\\fcharset0 DejaVu Sans;}}\n"
                   "{\\colortbl;\\red0\\green70\\blue140;\\red230\\green233\\blue238;\\red245\\green245\\blue245;}\n"
                   "\\paperw11906\\paperh16838\\margl850\\margr850\\margt1134\\margb1134\\fs18\n";
  for (size_t r = 0; r < doc.Reports.size(); ++r) {
    const TDocReport &rep = doc.Reports[r];
    const int pageW = rep.Landscape ? A4Long : A4Short, pageH = rep.Landscape ? A4Short : A4Long;
    const int width = pageW - 2 * Margin;
    // \sect ends the section before it, hence none ahead of the first report. \sectd then clears
    // what the last section set, such as landscape.
    if (r > 0) out += "\\sect";
    out += "\\sectd\\pgwsxn" + QByteArray::number(pageW) + "\\pghsxn" + QByteArray::number(pageH) +
           "\\marglsxn850\\margrsxn850\\margtsxn1134\\margbsxn1134\\headery567\\footery567";
    if (rep.Landscape) out += "\\lndscpsxn";
    // The company's logo and name, the report's name at the right; its address under them.
    QByteArray logo;
    if (!rep.HeaderLogo.isEmpty()) {
      TDocItem picture;
      picture.File = rep.HeaderLogo;
      int w = 0, h = 0;
      try {
        logo = Png(picture, 2551, 454, w, h) + " "; // at most 45 x 8 mm
      } catch (const EError &) {
        logo.clear(); // a logo that cannot be read leaves the name alone
      }
    }
    // The rule goes under the last header line: the address line if there is one, else the name
    // line.
    const QByteArray rule = "\\brdrb\\brdrs\\brdrw15\\brdrcf1";
    out += "\n{\\header\\pard\\plain\\f0\\tqr\\tx" + QByteArray::number(width) +
           (rep.HeaderSub.isEmpty() ? rule : QByteArray()) + "\\fs22\\b " + logo + PageFields(rep.HeaderLeft) +
           "\\tab\\fs20 " + PageFields(rep.HeaderRight) + "\\b0\\par";
    if (!rep.HeaderSub.isEmpty()) out += "\\pard\\plain\\f0" + rule + "\\fs14 " + PageFields(rep.HeaderSub) + "\\par";
    out += "}\n";
    out += "{\\footer\\pard\\plain\\f0\\tqc\\tx" + QByteArray::number(width / 2) + "\\tqr\\tx" + QByteArray::number(width) +
           "\\brdrt\\brdrs\\brdrw5\\fs14 " + PageFields(rep.FooterLeft) + "\\tab " + PageFields(rep.FooterCenter) +
           "\\tab " + PageFields(rep.FooterRight) + "\\par}\n";
    int lastTable = -1;
    int keepRows = 0; // the first rows under a heading stay on its page
    for (const TDocItem &item : rep.Items) {
      if (item.Kind == TDocItem::Heading1 || item.Kind == TDocItem::Heading2) keepRows = 2;
      // A table's header stands once (and again on each page); a new section breaks the table.
      if (item.Kind == TDocItem::Heading1 || item.Kind == TDocItem::Picture) lastTable = -1;
      switch (item.Kind) {
      case TDocItem::Heading1:
        out += "\\pard\\sb200\\sa100\\keepn\\cf1\\b\\fs26 " + Escape(item.Text) + "\\b0\\cf0\\fs18\\par\n";
        break;
      case TDocItem::Heading2:
        out += "\\pard\\sb140\\sa60\\keepn\\b\\fs21 " + Escape(item.Text) + "\\b0\\fs18\\par\n";
        break;
      case TDocItem::Paragraph:
        out +=
            "\\pard\\sb60\\sa60" + QByteArray(item.Style.Bold ? "\\b" : "") + QByteArray(item.Style.Italic ? "\\i" : "") +
            " " + Escape(item.Text) + "\\b0\\i0\\par\n";
        break;
      case TDocItem::Spacer:
        // A negative \sl sets an exact line height: 5 mm gives 283 twips. The tiny font belongs to
        // the empty line only, and \fs18 restores the text size.
        out += "\\pard\\sl-" + QByteArray::number(int(item.SpaceMm / 25.4 * 1440)) + "\\slmult0\\fs4\\par\\fs18\n";
        break;
      case TDocItem::Picture: {
        int w = 0, h = 0;
        // The height left is 12770 twips upright and 7838 in landscape. Unlike the logo, a picture
        // that cannot be read here stops the whole document.
        out += "\\pard\\qc\\sb60\\sa60 " + Png(item, width, pageH - 2 * 1134 - 1800, w, h) + "\\par\n";
        break;
      }
      case TDocItem::PageBreak: out += "\\pard\\page\n"; break;
      case TDocItem::Row: {
        const TDocTable &t = rep.Tables[item.Table];
        // Rows of the same table that resume after a smaller heading, a paragraph or a page break
        // get no second header.
        if (item.Table != lastTable && !t.Header.isEmpty()) out += Row(t, t.Header, TCellStyle(), true, width, true);
        lastTable = item.Table;
        out += Row(t, item.Cells, item.Style, false, width, keepRows > 0);
        // Counts rows, not headers: after a heading, the header and the first two rows are each
        // tied to what follows.
        if (keepRows > 0) --keepRows;
        break;
      }
      }
    }
    // A table needs an ordinary paragraph after it before the section or document ends; \pard
    // leaves the table.
    out += "\\pard\\par\n";
  }
  return out + "}\n";
}

// The commit is tried only once every byte has been accepted; a short write or a failed commit
// raises EError.
void WriteReportRtf(const TReportDocument &doc, const QString &path) {
  TOutputFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw EError(CannotWriteFile(path, file.errorString()));
  const QByteArray bytes = ReportDocumentRtf(doc);
  if (file.write(bytes) != bytes.size() || !file.commit())
    throw EError(CannotWriteFile(path, file.errorString()));
}
