// The report preview window on the offscreen platform: size and zoom, page navigation and
// the wheel turning pages at a page's edges.
#include "reports/reportpreview.h"
#include "reportpainter.h"

#include <QApplication>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TReportDocument ThreePages() {
  TDocReport r;
  r.Name = "repTest";
  r.HeaderLeft = "Solvo";
  r.FooterRight = "Sida {#page} av {#pages}";
  r.Tables.push_back({{{0.7, false}, {0.3, true}}, {"Benämning", "Antal"}});
  for (int i = 0; i < 150; ++i) {
    TDocItem item;
    item.Table = 0;
    item.Cells = {QString("Rad %1").arg(i + 1), "1"};
    r.Items.push_back(item);
  }
  TReportDocument doc;
  doc.Reports.push_back(r);
  return doc;
}

} // namespace

TEST(ReportPreview, SizeZoomPagesAndWheel) {
  QTemporaryDir dir;
  const TReportDocument doc = ThreePages();
  const QString pdf = dir.filePath("p.pdf");
  WriteReportPdf(doc, pdf);
  TfmReportPreview preview(pdf, doc);
  preview.show();
  QTest::qWait(50);
  EXPECT_EQ(preview.size(), QSize(840, 740));
  EXPECT_DOUBLE_EQ(preview.View()->zoomFactor(), 1.0);
  ASSERT_GE(preview.View()->document()->pageCount(), 3);
  EXPECT_EQ(preview.CurrentPage(), 0);
  // Wheel down at the bottom of the first page turns to the second at its top.
  QScrollBar *v = preview.View()->verticalScrollBar();
  v->setValue(v->maximum());
  preview.Wheel(false, Qt::NoModifier);
  EXPECT_EQ(preview.CurrentPage(), 1);
  EXPECT_EQ(v->value(), 0);
  // Wheel up at the top of a later page goes back to the previous one.
  preview.Wheel(true, Qt::NoModifier);
  EXPECT_EQ(preview.CurrentPage(), 0);
  // Ctrl+Alt zooms.
  preview.Wheel(true, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_GT(preview.View()->zoomFactor(), 1.0);
  preview.Wheel(false, Qt::ControlModifier | Qt::AltModifier);
  preview.Wheel(false, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_LT(preview.View()->zoomFactor(), 1.0);
  preview.GoToPage(99);
  EXPECT_EQ(preview.CurrentPage(), preview.View()->document()->pageCount() - 1);
}

// The printer path paints the same pages: through a QPrinter writing to a file here, since
// the machine has no printer.
TEST(ReportPrinter, PrinterGetsTheSamePages) {
  QTemporaryDir dir;
  const TReportDocument doc = ThreePages();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("printed.pdf"));
  const std::vector<int> pages = PaintReportDocument(doc, printer);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_GE(pages[0], 3);
  QProcess p;
  p.start("pdftotext", {dir.filePath("printed.pdf"), "-"});
  p.waitForFinished(60000);
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(text.contains("Rad 150"));
  EXPECT_TRUE(text.contains(QString("Sida %1 av %1").arg(pages[0])));
}

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
