#include "reportcommands.h"

#include "cli.h"
#include "cliargs.h"
#include "session/designsession.h"
#include "energycommands.h"
#include "session/projectsession.h"
#include "report/reportprep.h"
#include "reportpainter.h"
#include "reportrunner.h"
#include "sys/errors.h"
#include "sys/feedback.h"
#include "sys/formats.h"
#include "sys/sysfunc.h"
#include "sys/translate.h"

#include "sys/config.h"
#include "sys/systemerror.h"

#include <QDir>
#include <csignal>
#include <unistd.h>
#include <QFileInfo>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace ReportCommands {

namespace {

TOutputMethod Method(const QString &format) {
  if (format == "pdf") return omPdf;
  if (format == "rtf") return omRtf;
  if (format == "txt") return omTxt;
  throw EUsage{"--format must be pdf, rtf or txt"};
}

// The output folder must exist before anything is calculated or prepared.
void CheckOutputFolder(const QString &path) {
  const QFileInfo info(path);
  if (!info.absoluteDir().exists())
    throw EError(Format(Tr("Mappen %s finns inte."), {QDir::toNativeSeparators(info.absolutePath())}));
  if (info.isDir()) throw EError(Format(Tr("%s är en mapp, inte en fil."), {path}));
}

class TCliFront : public IReportFront {
public:
  explicit TCliFront(QString path) : FPath(std::move(path)) {}
  QString ChooseOutputFile(const QString &, TOutputMethod) override { return FPath; }

private:
  QString FPath;
};

// A picture folder of its own per run, so parallel runs and several aggregates never share files.
QString PictureFolder(QTemporaryDir &dir, const QString &sub = QString()) {
  if (!dir.isValid()) throw EError(CannotWriteFile(dir.path(), dir.errorString()));
  const QString folder = dir.path() + "/" + sub;
  QDir().mkpath(folder);
  return folder.endsWith('/') ? folder : folder + "/";
}

volatile std::sig_atomic_t Interrupted = 0;

extern "C" void OnInterrupt(int) {
  Interrupted = 1;
  std::signal(SIGINT, SIG_DFL); // a second Ctrl+C ends the program at once
}

// Project-wide work: "Aggregat 12 av 100" on standard error when it is a terminal, and Ctrl+C
// taken as a request to stop, which the work answers at its next step with ECanceled; what
// the command writes is then left unwritten.
class TProjectRun : public TConsoleNotices {
public:
  explicit TProjectRun(QTextStream &err) : TConsoleNotices(err), FErr(err), FTerminal(isatty(STDERR_FILENO) == 1) {
    Interrupted = 0;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &FOld);
  }
  ~TProjectRun() override {
    sigaction(SIGINT, &FOld, nullptr);
    EndLine();
  }
  bool IsCanceled() const override { return Interrupted != 0; }
  void Information(const QString &text) override {
    EndLine();
    TConsoleNotices::Information(text);
  }
  void Unit(int index, int count, const QString &name) {
    if (!FTerminal) return;
    FErr << "\r\033[K" << Format(Tr("Aggregat %s av %s"), {QString::number(index), QString::number(count)}) << ": "
         << name << Qt::flush;
    FOpen = true;
  }
  void EndLine() {
    if (FOpen) FErr << "\r\033[K" << Qt::flush;
    FOpen = false;
  }

private:
  QTextStream &FErr;
  bool FTerminal;
  bool FOpen = false;
  struct sigaction FOld {};
};

// The exit status of a run stopped with Ctrl+C, as shells report it.
constexpr int ecInterrupted = 128 + SIGINT;

} // namespace

int AggReport(TDesignSession &session, const TCommandArgs &args, QTextStream &out, QTextStream &err) {
  const QString list = args.Required("--reports");
  const QString path = args.Required("--out");
  QString format = args.Value("--format");
  if (format.isEmpty()) format = QFileInfo(path).suffix().toLower();
  const TOutputMethod method = Method(format);
  QString leftOut;
  const TReportTypes types = ChooseReports(list, &leftOut);
  CheckOutputExtension(path, method);
  CheckOutputFolder(path);
  if (!leftOut.isEmpty()) err << leftOut << Qt::endl;

  TConsoleNotices notices(err);
  QTemporaryDir pictures(GetTempFolder() + "SolvoReport_XXXXXX");
  const TReportData data = session.PrepareReports(types, method, PictureFolder(pictures), notices);
  if (data.PriceListExpired) err << PriceListValidityText(data) << Qt::endl;
  TCliFront front(path);
  const QString written = RunReports(session.Aggregate(), data, front);
  out << written << Qt::endl;
  return ecOk;
}

int ProjectCalc(const QString &project, const TCommandArgs &args, QTextStream &out, QTextStream &err) {
  const bool asJson = args.IsSet("--json");
  TProjectRun run(err);
  std::vector<TProjectUnitLine> lines;
  try {
    lines = CalculateProject(project, run, [&](int i, int n, const QString &name) { run.Unit(i, n, name); });
  } catch (const ECanceled &) {
    run.EndLine();
    err << Tr("Avbrutet; de aggregat som hann beräknas är sparade.") << Qt::endl;
    return ecInterrupted;
  }
  run.EndLine();
  json rows = json::array();
  int failed = 0;
  for (const TProjectUnitLine &line : lines) {
    if (!line.Error.isEmpty()) {
      ++failed;
      rows.push_back({{"name", line.Name.toStdString()}, {"ok", false}, {"error", line.Error.toStdString()}});
      err << line.Name << ": " << line.Error << Qt::endl;
      continue;
    }
    rows.push_back({{"name", line.Name.toStdString()},
                    {"ok", true},
                    {"size", line.Size.toStdString()},
                    {"flow_sa", line.FlowSaValue},
                    {"flow_ea", line.FlowEaValue},
                    {"sfpv", line.SfpvValue},
                    {"eta", line.Eta.toStdString()},
                    {"ecodesign_2018", line.Complies}});
  }
  if (asJson) {
    out << QString::fromStdString(
               json{{"project", project.toStdString()}, {"aggregates", rows}, {"failed", failed}}.dump(2))
        << '\n';
    return failed ? ecUserError : ecOk;
  }
  TProjectUnitLine head;
  head.Name = Tr("Aggregat");
  head.Size = Tr("Storlek");
  head.FlowSa = Tr("Tilluft") + " " + FlowUnitText();
  head.FlowEa = Tr("Frånluft") + " " + FlowUnitText();
  head.Sfpv = "SFPv";
  head.Eta = QString::fromUtf8("η %");
  head.Verdict = Tr("Ekodesign");
  std::vector<TProjectUnitLine> all{head};
  all.insert(all.end(), lines.begin(), lines.end());
  int w[6] = {0, 0, 0, 0, 0, 0};
  for (const TProjectUnitLine &l : all) {
    const QString cells[6] = {l.Name, l.Size, l.FlowSa, l.FlowEa, l.Sfpv, l.Eta};
    for (int i = 0; i < 6; ++i) w[i] = std::max(w[i], int(cells[i].size()));
  }
  for (const TProjectUnitLine &l : all) {
    out << l.Name.leftJustified(w[0]) << "  " << l.Size.leftJustified(w[1]) << "  " << l.FlowSa.rightJustified(w[2])
        << "  " << l.FlowEa.rightJustified(w[3]) << "  " << l.Sfpv.rightJustified(w[4]) << "  "
        << l.Eta.rightJustified(w[5]) << "  " << l.Verdict << '\n';
  }
  out << Format(Tr("%s aggregat beräknade, %s med fel."),
                {QString::number(int(lines.size()) - failed), QString::number(failed)})
      << Qt::endl;
  return failed ? ecUserError : ecOk;
}

int ProjectReport(const QString &project, const TCommandArgs &args, QTextStream &out, QTextStream &err) {
  const QString list = args.Required("--reports");
  const QString path = args.Required("--out");
  if (QFileInfo(path).suffix().toLower() != "pdf") throw EUsage{"--out must name a .pdf file"};
  QString leftOut;
  const TReportTypes types = ChooseReports(list, &leftOut);
  CheckOutputFolder(path);
  if (!leftOut.isEmpty()) err << leftOut << Qt::endl;
  TProjectRun notices(err);
  int count = 0;
  try {
    count = WriteProjectDossier(project, types, path, notices,
                        [&](int i, int n, const QString &name) { notices.Unit(i, n, name); });
  } catch (const ECanceled &) {
    notices.EndLine();
    err << Tr("Avbrutet; ingen fil skrevs.") << Qt::endl;
    return ecInterrupted;
  }
  out << path << '\t' << count << Qt::endl;
  return ecOk;
}

} // namespace ReportCommands
