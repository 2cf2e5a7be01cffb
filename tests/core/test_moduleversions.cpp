// The about box's list of calculation libraries, read from the real libraries on disk.
#include "calc/moduleversions.h"
#include "sys/config.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(ModuleVersions, EveryStandInLibraryGivesItsVersionData) {
  const std::vector<TModuleVersion> list = CalcModuleVersions();
  ASSERT_EQ(list.size(), 4u);
  const char *const names[] = {"libEbmPapstFan.so", "libFANselect.so", "libCASER.so", "libREcalc.so"};
  const char *const products[] = {"EbmPapstFan", "FANselect", "CASER", "REcalc"};
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(list[i].Module, names[i]);
    EXPECT_TRUE(list[i].Present);
    EXPECT_EQ(list[i].FileVersion, TConfig::GetApplicationVersion());
    EXPECT_EQ(list[i].ProductName, products[i]);
    EXPECT_EQ(list[i].CompanyName, "Solvo");
    EXPECT_FALSE(list[i].FileDescription.isEmpty());
  }
}

TEST(ModuleVersions, MissingLibraryShowsItsNameOnly) {
  const TModuleVersion v = ReadModuleVersion("Calc/Nowhere/libMissing.so");
  EXPECT_EQ(v.Module, "libMissing.so");
  EXPECT_FALSE(v.Present);
  EXPECT_TRUE(v.FileVersion.isEmpty());
  EXPECT_TRUE(v.ProductName.isEmpty());
}

TEST(ModuleVersions, LibraryWithoutVersionEntryShowsItsNameOnly) {
  // The broken rotor library of the tests has no version entry.
  const QString fake = QFileInfo(QStringLiteral(SOLVO_FAKE_CASER)).absoluteFilePath();
  const QString program = QStringLiteral(SOLVO_PROGRAM_DIR);
  const TModuleVersion v = ReadModuleVersion(QDir(program).relativeFilePath(fake));
  EXPECT_EQ(v.Module, "libCASER.so");
  EXPECT_TRUE(v.Present);
  EXPECT_TRUE(v.FileVersion.isEmpty());
}
