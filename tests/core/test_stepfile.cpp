// The STEP physical file's encoding as the IFC export writes it: strings, reals and the
// 22-character GUIDs (files read back by web-ifc in tests/cli/test_cli_ifc.cpp).
#include "export/stepfile.h"
#include "sys/errors.h"

#include <QSet>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(StepFile, StringsAreAsciiWithEscapes) {
  const struct {
    const char *Text, *Encoded;
  } cases[] = {
      {"LB 01", "'LB 01'"},
      {"Kv. Åkern 'A'", "'Kv. \\X2\\00C5\\X0\\kern ''A'''"},
      {"ÄÖ", "'\\X2\\00C4\\X0\\\\X2\\00D6\\X0\\'"},
      {"a\\b", "'a\\\\b'"},
      {"m³/s", "'m\\X2\\00B3\\X0\\/s'"},
      {"two\nlines", "'two\\X2\\000A\\X0\\lines'"},
      {"\xF0\x9F\x8C\xA1", "'\\X4\\0001F321\\X0\\'"},
      {"", "''"},
  };
  for (const auto &c : cases) EXPECT_EQ(Step::String(QString::fromUtf8(c.Text)), QString(c.Encoded)) << c.Text;
}

TEST(StepFile, RealsCarryAPoint) {
  const struct {
    double Value;
    const char *Text;
  } cases[] = {{0, "0."},        {1, "1."},         {-2.5, "-2.5"},
               {0.25, "0.25"},   {1e-6, "1.E-06"},  {1234.5678, "1234.5678"},
               {1e20, "1.E+20"}, {0.1 + 0.2, "0.3"}};
  for (const auto &c : cases) EXPECT_EQ(Step::Real(c.Value), QString(c.Text)) << c.Value;
  EXPECT_THROW(Step::Real(std::numeric_limits<double>::quiet_NaN()), EError);
  EXPECT_THROW(Step::Real(std::numeric_limits<double>::infinity()), EError);
}

TEST(StepFile, GuidsAreStableAndDistinct) {
  const QString alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";
  QSet<QString> seen;
  for (const char *name : {"P\nA\nunit", "P\nA\ntype", "P\nB\nunit", "Q\nA\nunit", "P\nA\nport UL"}) {
    const QString guid = IfcGuid(QString::fromUtf8(name));
    ASSERT_EQ(guid.size(), 22) << guid.toStdString();
    // The first character holds the top two bits only.
    EXPECT_LT(alphabet.indexOf(guid[0]), 4);
    for (const QChar c : guid) EXPECT_GE(alphabet.indexOf(c), 0) << guid.toStdString();
    EXPECT_EQ(IfcGuid(QString::fromUtf8(name)), guid);
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 5);
}

TEST(StepFile, InstancesNumberedInOrderUnderAHeader) {
  TStepFile file({"ViewDefinition [DesignTransferView]", "a.ifc", QDateTime(QDate(2026, 12, 18), QTime(3, 4, 5)), "",
                  "", "Solvo 1", "IFC4"});
  EXPECT_EQ(file.Add("IFCCARTESIANPOINT", {Step::List({Step::Real(0), Step::Real(1), Step::Real(2)})}), 1);
  EXPECT_EQ(file.Add("IFCDIRECTION", {Step::List({Step::Real(0), Step::Real(0), Step::Real(1)})}), 2);
  EXPECT_EQ(file.Add("IFCAXIS2PLACEMENT3D", {Step::Ref(1), Step::Ref(2), Step::Null}), 3);
  const QByteArray text = file.Text();
  EXPECT_TRUE(
      text.startsWith("ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('ViewDefinition [DesignTransferView]'),'2;1');\n"
                      "FILE_NAME('a.ifc','2026-12-18T03:04:05',(''),(''),'Solvo 1','Solvo 1','');\n"
                      "FILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("#1=IFCCARTESIANPOINT((0.,1.,2.));\n#2=IFCDIRECTION((0.,0.,1.));\n"
                            "#3=IFCAXIS2PLACEMENT3D(#1,#2,$);\n"));
  EXPECT_TRUE(text.endsWith("ENDSEC;\nEND-ISO-10303-21;\n"));
}
