#pragma once
// Calculations of a unit while a person changes it, on a thread of their own, so the window
// never waits for one: the window hands over a copy of the unit and carries on. The newest
// request wins: an older run still going is told to stop, one not started never starts.
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QObject;
class QThread;
class TAggregate;

struct TLiveResult {
  quint64 Ticket = 0;
  std::shared_ptr<TAggregate> Unit; // the calculated copy; null when the run failed
  QString Inputs;                   // the calculation inputs the copy had when it was handed over
  QString Failure;                  // why it failed, translated
};

class TLiveCalculator {
public:
  // `done` runs on the thread that makes the calculator, in its event loop, for each run that
  // ended and was not overtaken by a newer request.
  explicit TLiveCalculator(std::function<void(TLiveResult &)> done);
  // Stops the run in hand and ends the thread.
  ~TLiveCalculator();
  TLiveCalculator(const TLiveCalculator &) = delete;
  TLiveCalculator &operator=(const TLiveCalculator &) = delete;

  // Calculates `unit` (a TAggregate::Copy, now the worker's) as the live run does: the chosen
  // fans or the first candidate, nothing asked, nothing saved. `inputs`: its CalcInputDigest.
  void Start(std::unique_ptr<TAggregate> unit, const QString &inputs);
  // A run was asked for and has not reported yet.
  bool Running() const { return FReported < FLatest; }
  // Forgets the run in hand: it will not report.
  void Drop() { FReported = ++FLatest; }

private:
  struct TWorker;
  void Run(quint64 ticket, std::shared_ptr<TAggregate> unit, const QString &inputs);

  std::function<void(TLiveResult &)> FDone;
  std::atomic<quint64> FLatest{0};
  quint64 FReported = 0; // interface thread only
  std::unique_ptr<QObject> FHome; // lives on the interface thread: results arrive through it
  std::unique_ptr<QThread> FThread;
  std::unique_ptr<TWorker> FWorker;
};
