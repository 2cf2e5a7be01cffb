// Every article code the model can produce for the compact series has a row in the price list.
#include "testenv.h"
#include "editor/aggregateeditor.h"
#include "project/projects.h"

#include <QSet>
#include <gtest/gtest.h>

// Walks new aggregates through combinations of size, delivery, accessories, heater and filter
// class, gathers the codes they report in one set, and looks each up among the codes read from
// price_list at the start. Settings pile up within an aggregate, so the codes an inner loop sees
// also depend on what the earlier steps left set. No calculation is run.
TEST(PriceList, EveryCodeTheModelProducesIsPriced) {
  QSet<QString> priced;
  {
    QSqlQuery q(dmData().SysConnection().Database());
    Exec(q, "select prod_kod from price_list");
    while (q.next()) priced << q.value(0).toString();
  }
  TestEnv::NewProject("prices");
  QSet<QString> produced;
  const struct {
    const char *size;
    double flow;
  } sizes[] = {{"110", 0.1}, {"200", 0.18}, {"350", 0.3}, {"550", 0.5}, {"700", 0.85}, {"1000", 1.0}, {"1400", 1.6}};
  for (const auto &s : sizes) {
    for (int delivery : {6, 7}) {
      TAggregateEditor e(Projects::NewAggregate(QString("%1-%2").arg(s.size).arg(delivery)), 2, "prices", "A");
      e.LeaveFlowField(AsIn, s.flow);
      e.LeaveFlowField(AsOut, s.flow);
      // The size is not set directly but follows from the two flows, so a flow that lands on
      // another size must stop the test here.
      ASSERT_EQ(e.Aggregate().Size(), s.size);
      e.ChangeDelivery(delivery);
      for (int acc = 41; acc <= 44; ++acc) e.ChangeDamper(acc, 2);
      TAggregate &a = e.Aggregate();
      for (int acc : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) a.SetAcc(acc, 1);
      for (int styr : {1, 2}) {
        TestEnv::HoldControlEquipment(a, styr);
        // Asked again for each styr, since the held control equipment may change which accessories
        // are enabled.
        for (int acc : {50, 51, 52, 53, 54, 55})
          if (a.IsAccEnabled(acc)) a.SetAcc(acc, 1);
        for (int group : {1, 2})
          for (const TProductRow &r : a.GetAccessoryCodes(group)) produced << r.Code;
      }
      for (const TProductRow &r : a.GetProductCodes()) produced << r.Code;
      for (int heater : {2, 3}) {
        if (!Offers(e.OfferedHeaterTypes(), heater)) continue;
        e.ChangeHeater(heater);
        for (int vvx : {1, 2, 5}) {
          e.ChangeVVX(vvx);
          for (int fklass : {1, 2, 3, 4, 5}) {
            a.SetFKlassSa(fklass);
            for (const auto &part : a.Parts()) {
              // Fan codes are read once per FAN_VAR value written straight into the calculation
              // data; "3" stays set afterwards.
              if (part->IsPartType(ptFan))
                for (const char *variant : {"1", "2", "3"}) {
                  (*part->CalcData())["FAN_VAR"].SetAsString(variant);
                  for (const TProductRow &r : part->GetProductCodes()) produced << r.Code;
                }
              for (const TProductRow &r : part->GetProductCodes()) produced << r.Code;
            }
          }
        }
      }
    }
  }
  // An empty code has no row to find.
  produced.remove(QString());
  QStringList missing;
  for (const QString &code : produced)
    if (!priced.contains(code)) missing << code;
  missing.sort();
  EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
  // Keeps the test from passing merely because the loops produced few codes.
  EXPECT_GT(produced.size(), 100);
}
