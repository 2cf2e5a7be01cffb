#include "pricecommands.h"
#include "cli.h"
#include "cliargs.h"
#include "session/designsession.h"
#include "pricing/matspec.h"
#include "pricing/pricelist.h"
#include "sys/config.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include <QFileInfo>
#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

// Messages on stdout, the question answered by --yes; a row step per price record.
class TPriceFeedback : public IFeedback {
public:
  TPriceFeedback(QTextStream &out, QTextStream &err, bool yes) : FOut(out), FErr(err), FYes(yes) {}
  void Information(const QString &text) override {
    QString t = text;
    FOut << t.replace("\r\n", "\n") << Qt::endl;
  }
  bool Confirm(const QString &question) override {
    FErr << question << Qt::endl;
    return FYes;
  }

private:
  QTextStream &FOut;
  QTextStream &FErr;
  bool FYes;
};

void RequirePriceMode() {
  if (!Config().PriceMode())
    throw EError(Tr("Prisfunktionerna är avstängda (PriceMode i [CONFIG], eller --features price)."));
}

QString PriceText(int price) {
  if (price == PRICE_NOT_FOUND) return "[" + Tr("hittas inte") + "]";
  if (price == PRICE_INVALID) return "?";
  if (price == NO_PRICE) return QString();
  return QString::number(price);
}

} // namespace

namespace PriceCommands {

int Run(const QString &verb, const TCommandArgs &args, QTextStream &out, QTextStream &err) {
  if (verb == "import") {
    RequirePriceMode();
    TPriceFeedback feedback(out, err, false);
    const TPriceImportResult r = ImportPriceList(QFileInfo(args.Positional(0)).absoluteFilePath(), feedback);
    for (const QString &line : r.FailureLines) err << line << Qt::endl;
    return ecOk;
  }
  if (verb == "clear") {
    TPriceFeedback feedback(out, err, args.IsSet("--yes"));
    if (ClearPriceList(false, feedback) == TClearResult::Declined)
      throw EError(Tr("Prislistan har inte tömts; bekräfta med --yes."));
    return ecOk;
  }
  if (verb == "lookup") {
    const QString code = args.Positional(0);
    QString text;
    const int price = TPriceLookup(true).LookupPrice(code, &text);
    if (price == PRICE_NOT_FOUND || price == NO_PRICE)
      throw EError(Format(Tr("Koden %s finns inte i prislistan."), {ShownName(code)}));
    out << code << '\t' << text << '\t' << PriceText(price) << Qt::endl;
    return ecOk;
  }
  if (verb == "valid") {
    const QString date = PriceListValidUntil();
    if (IsPriceListValid()) {
      out << Format(Tr("Prislistan gäller till och med %s."), {date}) << Qt::endl;
      return ecOk;
    }
    out << Tr("Prislistans giltighetsdatum har passerats.") << " (" << (date.isEmpty() ? Tr("datum saknas") : date)
        << ")" << Qt::endl;
    return ecUserError;
  }
  throw EUsage{"unknown prices command: " + verb};
}

int MatSpec(TDesignSession &session, bool prices, bool asJson,
            QTextStream &out) {
  if (prices) RequirePriceMode();
  TMatSpecData data;
  data.CreateMatSpecData(session.Aggregate(), prices);

  const char *const columns[7] = {"Benamning", "Prodkod", "Antal", "Apris", "Pris", "UtokadText", "CtrlStr"};
  json rows = json::array();
  QStringList lines;
  for (const QVariantList &material : TMatSpecData::MaterialRows()) {
    json row = json::object();
    QStringList cells;
    for (int i = 0; i < 7; ++i) {
      const QVariant v = material.value(i);
      row[columns[i]] = v.isNull() ? json(nullptr) : json(v.toString().toStdString());
      cells << v.toString();
    }
    rows.push_back(row);
    lines << cells.join('\t');
  }
  const QString complete = data.FSumPriceComplete ? QString() : " " + Tr("(ej komplett)");
  if (asJson) {
    json all = {{"rows", rows}};
    if (prices)
      all["totals"] = {{"sum", data.FSumPrice},
                       {"discount_percent", session.Aggregate().PriceDiscountPercent()},
                       {"shipping", data.FTotShipCost},
                       {"total", data.FTotSumPrice},
                       {"complete", data.FSumPriceComplete}};
    out << QString::fromStdString(all.dump(2)) << '\n';
    return ecOk;
  }
  for (const QString &line : lines) out << line << '\n';
  if (prices) {
    out << '\n' << Tr("Summa") << '\t' << FormatNumber(data.FSumPrice, 0) << complete << '\n';
    out << Tr("Rabatt") << '\t' << FormatFloat("0.##", session.Aggregate().PriceDiscountPercent()) << " %\n";
    out << Tr("Frakt") << '\t' << FormatNumber(data.FTotShipCost, 0) << '\n';
    out << Tr("Totalt") << '\t' << FormatNumber(data.FTotSumPrice, 0) << complete << '\n';
  }
  return ecOk;
}

} // namespace PriceCommands
