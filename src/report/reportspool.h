#pragma once
// The reports a painter takes one at a time. A project's document of a thousand units is
// kept in a temporary file rather than in memory, so what a run holds does not grow with the
// number of units.
#include "reportdocument.h"

#include <QTemporaryFile>
#include <optional>

class IReportSource {
public:
  virtual ~IReportSource() = default;
  virtual size_t Count() const = 0;
  virtual TDocReport Report(size_t i) const = 0;
  // A dossier: the first report is its cover (see TReportDocument).
  virtual bool Dossier() const = 0;
  // Whether reading a report again is cheap (held in memory): the painter then keeps what it
  // laid out instead of laying it out again.
  virtual bool InMemory() const { return false; }
};

// A document in memory as a source; the document must outlive it.
class TDocumentSource : public IReportSource {
public:
  explicit TDocumentSource(const TReportDocument &doc) : FDoc(doc) {}
  size_t Count() const override { return FDoc.Reports.size(); }
  TDocReport Report(size_t i) const override { return FDoc.Reports.at(i); }
  bool Dossier() const override { return FDoc.Dossier; }
  bool InMemory() const override { return true; }

private:
  const TReportDocument &FDoc;
};

// Reports written to a temporary file as they are made and read back one at a time; the
// cover, made last from every unit's figures, is held apart and comes first.
class TReportSpool : public IReportSource {
public:
  TReportSpool(); // raises EError when no temporary file can be made
  void Append(const TDocReport &report);
  void SetCover(TDocReport cover) { FCover = std::move(cover); }
  void SetDossier(bool dossier) { FDossier = dossier; }
  size_t Count() const override { return FOffsets.size() + (FCover ? 1 : 0); }
  TDocReport Report(size_t i) const override;
  bool Dossier() const override { return FDossier; }

private:
  mutable QTemporaryFile FFile;
  std::vector<qint64> FOffsets;
  std::optional<TDocReport> FCover;
  bool FDossier = true;
};
