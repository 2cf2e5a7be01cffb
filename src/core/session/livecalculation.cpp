#include "session/livecalculation.h"
#include "data/datamodule.h"
#include "model/aggregate.h"
#include "model/calcstamp.h"
#include "report/reportprep.h"
#include "sys/errors.h"
#include "sys/feedback.h"
#include "sys/translate.h"

#include <QObject>
#include <QThread>

namespace {
// Stops a run between steps once a newer request came.
class TOvertaken : public IFeedback {
public:
  TOvertaken(const std::atomic<quint64> &latest, quint64 ticket) : FLatest(latest), FTicket(ticket) {}
  bool IsCanceled() const override { return FLatest != FTicket; }

private:
  const std::atomic<quint64> &FLatest;
  quint64 FTicket;
};
} // namespace

// Lives on the worker thread: its own connections to the product data, made on first use.
struct TLiveCalculator::TWorker {
  QObject Context;
  std::unique_ptr<TThreadDataModule> Data;
};

TLiveCalculator::TLiveCalculator(std::function<void(TLiveResult &)> done)
    : FDone(std::move(done)), FHome(std::make_unique<QObject>()), FThread(std::make_unique<QThread>()),
      FWorker(std::make_unique<TWorker>()) {
  FThread->setObjectName("live calculation");
  FWorker->Context.moveToThread(FThread.get());
  FThread->start();
}

TLiveCalculator::~TLiveCalculator() {
  ++FLatest; // a run still going stops at its next step
  // The thread's data module is closed on its own thread, after the runs queued before.
  QMetaObject::invokeMethod(&FWorker->Context, [w = FWorker.get()] { w->Data.reset(); }, Qt::BlockingQueuedConnection);
  FThread->quit();
  FThread->wait();
}

void TLiveCalculator::Start(std::unique_ptr<TAggregate> unit, const QString &inputs) {
  const quint64 ticket = ++FLatest;
  std::shared_ptr<TAggregate> shared(std::move(unit));
  QMetaObject::invokeMethod(
      &FWorker->Context, [this, ticket, shared, inputs] { Run(ticket, shared, inputs); }, Qt::QueuedConnection);
}

void TLiveCalculator::Run(quint64 ticket, std::shared_ptr<TAggregate> unit, const QString &inputs) {
  if (ticket != FLatest) return; // overtaken before it started
  TLiveResult result;
  result.Ticket = ticket;
  result.Inputs = inputs;
  try {
    // The texts and number formats stay as they are until the run ends.
    const std::shared_lock language(Translation::LanguageMutex());
    if (!FWorker->Data || !FWorker->Data->Current()) {
      FWorker->Data.reset(); // one module per thread at a time
      FWorker->Data = std::make_unique<TThreadDataModule>();
    }
    TOvertaken feedback(FLatest, ticket);
    CalculateForReports(*unit, feedback);
    result.Unit = std::move(unit);
  } catch (const ECanceled &) {
    return;
  } catch (const EError &e) {
    result.Failure = e.Message();
  } catch (const std::exception &e) {
    result.Failure = QString::fromUtf8(e.what());
  }
  if (ticket != FLatest) return;
  QMetaObject::invokeMethod(
      FHome.get(),
      [this, result = std::make_shared<TLiveResult>(std::move(result))] {
        if (result->Ticket != FLatest) return; // a newer request came while this one travelled
        FReported = result->Ticket;
        FDone(*result);
      },
      Qt::QueuedConnection);
}
