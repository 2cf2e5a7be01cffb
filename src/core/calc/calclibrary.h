#pragma once
// A component maker's calculation library in Calc/<Maker>/, bound with dlopen on first use.
// A library or entry that cannot be bound raises EDelayedError, so that a missing library
// fails only the calculation that needs it.
#include <QString>
#include <mutex>

class TCalcLibrary {
public:
  // `relativePath` below the library folder (Paths::LibraryFolder), e.g. "Calc/RoenEst/libREcalc.so".
  explicit TCalcLibrary(QString relativePath) : FRelativePath(std::move(relativePath)) {}
  ~TCalcLibrary();
  TCalcLibrary(const TCalcLibrary &) = delete;
  TCalcLibrary &operator=(const TCalcLibrary &) = delete;

  // The entry's address; raises EDelayedError "Could not load %s." or "Could not load %s from %s.".
  void *Entry(const char *name);
  template <typename F> F Function(const char *name) { return reinterpret_cast<F>(Entry(name)); }

  QString FileName() const; // full path
  const QString &RelativePath() const { return FRelativePath; }
  QString Folder() const; // the library's folder (its data lies there)
  // Whether the library bound so far is the one the program folder now points at; a
  // library bound from another folder is let go at the next Entry().
  bool IsCurrent() const { return FHandle && FLoadedFile == FileName(); }

private:
  QString FRelativePath;
  void *FHandle = nullptr;
  QString FLoadedFile;
};

// The makers' libraries are loaded once per process and keep state between calls (paths set,
// data read, the wheel library's session): every call into one, from whichever thread, holds
// this lock for the whole exchange.
std::recursive_mutex &CalcLibraryMutex();
using TCalcLibraryLock = std::lock_guard<std::recursive_mutex>;
