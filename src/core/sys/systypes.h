#pragma once
// Record and enumeration types shared across the program.
#include <QDateTime>
#include <QString>

enum TAirStream { AsIn, AsOut, AsBoth, AsNone };
enum TAirStreamExt { aseOutdoor, aseSupply, aseExtract, aseExhaust, aseUnknown };
enum TSide { sLeft, sRight, sTop, sBottom, sNone };

struct TProductRow {
  QString Code;
  QString Text;
  int Quant = 0;
  bool AllowTextFromPriceList = true;
  QString AdditionalPriceCode;
};

struct TProjectRec {
  int PROJ_ID = 0;
  QString PROJ_NAME;
  QString PROJ_USER;
  QDateTime CRE_DATE;
  QDateTime UPD_DATE;
};

struct TAggregateRec {
  int AGG_ID = 0;
  QString AGG_NAME;
  QString AGG_DESC;
  QString AGG_SERIE; // the series name
  int PROJ_ID = 0;
  int AGG_SERIE_ID = 0;
};
