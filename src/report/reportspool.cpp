/*
 * Keeps finished reports in one temporary file and reads them back singly. Append streams a report
 * to the end of the file and notes where it starts; Report seeks to that offset and rebuilds the
 * report from the stream. The cover is not streamed but held in memory, and shifts the other
 * indexes by one. Both methods move the position of the same file, so each seeks before it uses
 * the stream.
 */
#include "reportspool.h"

#include "sys/errors.h"
#include "sys/sysfunc.h"
#include "sys/systemerror.h"
#include "sys/translate.h"

#include <QDataStream>

namespace {

QDataStream &operator<<(QDataStream &s, const TCellStyle &c) {
  return s << c.Bold << c.Italic << c.LineAbove << c.LineBelow << c.Span << c.SizeFactor << c.Background;
}
QDataStream &operator>>(QDataStream &s, TCellStyle &c) {
  return s >> c.Bold >> c.Italic >> c.LineAbove >> c.LineBelow >> c.Span >> c.SizeFactor >> c.Background;
}

// The stream carries no field names or tags, so Read must take the same fields in the same order
// and with the same integer widths. A field added here has to be added there too. Each list is
// preceded by its count, which Read uses to size the vector before filling it.
void Write(QDataStream &s, const TDocReport &r) {
  s << r.Name << r.Title << r.Unit << r.Landscape << r.Params << r.HeaderLeft << r.HeaderRight << r.FooterLeft
    << r.FooterCenter << r.FooterRight << r.HeaderSub << r.HeaderLogo;
  s << quint32(r.Tables.size());
  for (const TDocTable &t : r.Tables) {
    s << quint32(t.Columns.size());
    for (const TDocColumn &c : t.Columns) s << c.Width << c.AlignRight;
    s << t.Header;
  }
  s << quint32(r.Items.size());
  for (const TDocItem &i : r.Items)
    s << qint32(i.Kind) << i.Text << qint32(i.Table) << i.Cells << i.Style << i.File << i.WidthShare << i.MaxHeightMm
      << i.NaturalMm << i.SpaceMm << quint32(i.Formats);
}

TDocReport Read(QDataStream &s) {
  TDocReport r;
  s >> r.Name >> r.Title >> r.Unit >> r.Landscape >> r.Params >> r.HeaderLeft >> r.HeaderRight >> r.FooterLeft >>
      r.FooterCenter >> r.FooterRight >> r.HeaderSub >> r.HeaderLogo;
  quint32 tables = 0;
  s >> tables;
  r.Tables.resize(tables);
  for (TDocTable &t : r.Tables) {
    quint32 columns = 0;
    s >> columns;
    t.Columns.resize(columns);
    for (TDocColumn &c : t.Columns) s >> c.Width >> c.AlignRight;
    s >> t.Header;
  }
  quint32 items = 0;
  s >> items;
  r.Items.resize(items);
  for (TDocItem &i : r.Items) {
    qint32 kind = 0, table = -1;
    quint32 formats = 0;
    s >> kind >> i.Text >> table >> i.Cells >> i.Style >> i.File >> i.WidthShare >> i.MaxHeightMm >> i.NaturalMm >>
        i.SpaceMm >> formats;
    i.Kind = TDocItem::TKind(kind);
    i.Table = table;
    i.Formats = formats;
  }
  return r;
}

} // namespace

TReportSpool::TReportSpool() : FFile(GetTempFolder() + "SolvoSpool_XXXXXX") {
  if (!FFile.open()) throw EError(CannotWriteFile(FFile.fileName(), FFile.errorString()));
}

void TReportSpool::Append(const TDocReport &report) {
  // A call to Report may have left the position in the middle of the file; writing there would
  // overwrite earlier reports.
  FFile.seek(FFile.size());
  FOffsets.push_back(FFile.pos());
  QDataStream s(&FFile);
  Write(s, report);
  if (s.status() != QDataStream::Ok) throw EError(CannotWriteFile(FFile.fileName(), FFile.errorString()));
}

TDocReport TReportSpool::Report(size_t i) const {
  // With a cover, index 0 is the cover and index 1 becomes FOffsets[0]; without one, index 0 is
  // FOffsets[0]. An index past the end makes at() throw.
  if (FCover) {
    if (i == 0) return *FCover;
    --i;
  }
  FFile.seek(FOffsets.at(i));
  QDataStream s(&FFile);
  TDocReport r = Read(s);
  if (s.status() != QDataStream::Ok) throw EError(CannotWriteFile(FFile.fileName(), FFile.errorString()));
  return r;
}
