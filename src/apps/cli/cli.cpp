#include "cli.h"
#include "sys/sysfunc.h"
#include "clihelp.h"
#include "aggcommands.h"
#include "cataloguecommands.h"
#include "drawcommands.h"
#include "energycommands.h"
#include "pricecommands.h"
#include "reportcommands.h"
#include "statecommands.h"
#include "sys/config.h"
#include "project/projects.h"
#include "session/designsession.h"
#include "session/sampleproject.h"
#include "sys/debuglog.h"
#include "sys/errors.h"
#include "sys/formats.h"
#include "sys/language.h"
#include "sys/paths.h"
#include "app/startup.h"
#include "sys/translate.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QVariant>
#include <memory>

namespace {

// Debug lines go to stderr in place of the trace window.
class TConsoleTrace : public ITraceWindow {
public:
  explicit TConsoleTrace(QTextStream &err) : FErr(err) {}
  void AddLine(const QString &line) override { FErr << "debug: " << line << Qt::endl; }
  bool IsVisible() const override { return true; }
  void Show() override {}

private:
  QTextStream &FErr;
};

QString TakeFirst(QStringList &args, const char *what) {
  if (args.isEmpty()) throw EUsage{QString("missing %1").arg(what)};
  return args.takeFirst();
}

// Takes "--name VALUE" out of the arguments; `def` when it is not there.
QString TakeOption(QStringList &args, const QString &name, const QString &def = QString()) {
  const qsizetype i = args.indexOf(name);
  if (i < 0) return def;
  if (i + 1 >= args.size()) throw EUsage{QString("%1 needs a value").arg(name)};
  const QString value = args.at(i + 1);
  args.remove(i, 2);
  return value;
}

void NoMoreArguments(const QStringList &args) {
  if (!args.isEmpty()) throw EUsage{QString("unexpected argument: %1").arg(args.first())};
}

TAggregateRec AggregateByName(const QString &project, const QString &name) {
  Projects::SelectProject(project);
  return Projects::FindAggregateByName(1, name, project);
}

// The project file brought up to date before a command writes it.
void SelectForWriting(const QString &project) { Projects::SelectProjectForWriting(project); }

void RequireProject(const QString &name) {
  if (!Projects::ProjectExists(name)) throw EError(Format(Tr("Projektet %s finns inte."), {ShownName(name)}));
}

} // namespace

void RequireCurrentResults(TDesignSession &session) {
  QTextStream err(stderr);
  TConsoleNotices notices(err);
  session.MakeResultsCurrent(notices);
}

int TCli::Usage(const QString &problem) {
  if (!problem.isEmpty()) FErr << "solvo-cli: " << problem << "\n";
  FErr << UsageText();
  FErr.flush();
  return ecUsage;
}

int TCli::Run(QStringList args) {
  try {
    const QString home = TakeOption(args, "--home");
    const QString lang = TakeOption(args, "--lang");
    const bool debug = args.removeAll("--debug") > 0;
    const bool noLog = args.removeAll("--no-log") > 0;
    const QString features = TakeOption(args, "--features");
    if (args.isEmpty()) return Usage();
    if (args.first() == "--help" || args.first() == "-h") {
      FOut << UsageText();
      return ecOk;
    }
    // The manual page is written from the same table as the help (the build makes solvo-cli.1).
    if (args.first() == "--man") {
      FOut << ManualPage();
      return ecOk;
    }
    if (args.first() == "--version") {
      FOut << "solvo-cli (" << TConfig::GetApplicationName() << ") " << TConfig::GetApplicationVersion() << "\n";
      return ecOk;
    }
    if (!lang.isEmpty() && IndexOfLanguage(lang) < 0) return Usage("unknown language: " + lang);
    if (!home.isEmpty()) Paths::SetHomeFolder(home);

    if (debug) Debug().SetTraceWindowFactory([this] { return std::make_unique<TConsoleTrace>(FErr); });
    InitializeModules(debug);
    EnergyCommands::ApplyFeatures(features);
    Debug().SetLogToFile(!noLog);
    int rc = ecOk;
    try {
      // --lang applies to this run only; the stored interface language stays.
      if (lang.isEmpty()) {
        SelectStartupLanguage(QString());
      } else {
        Translation::SetLanguage(lang);
        ApplyLanguageFormats(lang);
      }
      // A new home is made; one that cannot be would fail later with a message about some file in it.
      if (!home.isEmpty() && !QDir().mkpath(home)) throw EError(Format(Tr("Mappen %s finns inte."), {home}));
      OpenDataModule();
      // COMMAND --help: that command alone; "agg set --help" lists the ids this system offers.
      if (args.contains("--help") || args.contains("-h")) {
        const TCommandHelp *command = args.size() >= 2 ? FindCommand(args.at(0), args.at(1)) : nullptr;
        if (command) FOut << CommandHelpText(*command);
        ShutdownCore();
        if (command) return ecOk;
        if (args.size() < 2 || args.at(1).startsWith('-')) {
          FOut << UsageText();
          return ecOk;
        }
        return Usage("unknown command: " + args.mid(0, 2).join(' '));
      }
      const QString command = args.takeFirst();
      if (command == "project")
        rc = Project(args);
      else if (command == "agg")
        rc = Agg(args);
      else if (command == "prices")
        rc = PriceCommands::Run(args, FOut, FErr);
      else if (command == "catalogue")
        rc = CatalogueCommands::Run(args, FOut);
      else
        rc = Usage("unknown command: " + command);
    } catch (...) {
      ShutdownCore();
      throw;
    }
    ShutdownCore();
    return rc;
  } catch (const EUsage &u) {
    return Usage(u.Message);
  } catch (const EError &e) {
    FErr << e.Message() << Qt::endl;
    Debug().Log(e.Message(), llError);
    return ecUserError;
  } catch (const std::exception &e) {
    // Failures from below the program's own checks (a library's malformed reply and the like).
    FErr << QString::fromUtf8(e.what()) << Qt::endl;
    Debug().Log(QString::fromUtf8(e.what()), llError);
    return ecUserError;
  }
}

int TCli::Project(QStringList &args) {
  const QString verb = TakeFirst(args, "project command");
  if (verb == "new") {
    const QString user = TakeOption(args, "--user");
    const QString name = TakeFirst(args, "project name");
    NoMoreArguments(args);
    Projects::CreateProject(name, user);
  } else if (verb == "sample") {
    const QString name = args.isEmpty() ? QString() : args.takeFirst();
    NoMoreArguments(args);
    TConsoleNotices notices(FErr);
    FOut << MakeSampleProject(name, notices) << '\n';
  } else if (verb == "list") {
    NoMoreArguments(args);
    for (const TProjectRec &p : Projects::ListProjects())
      FOut << p.PROJ_NAME << '\t' << p.CRE_DATE.toString("yyyy-MM-dd") << '\n';
  } else if (verb == "rename") {
    const QString oldName = TakeFirst(args, "project name");
    const QString newName = TakeFirst(args, "new project name");
    NoMoreArguments(args);
    RequireProject(oldName);
    Projects::RenameProject(oldName, newName);
  } else if (verb == "delete") {
    const QString name = TakeFirst(args, "project name");
    NoMoreArguments(args);
    RequireProject(name);
    Projects::DeleteProject(name);
  } else if (verb == "calc" || verb == "report") {
    const QString name = TakeFirst(args, "project name");
    RequireProject(name);
    return verb == "calc" ? ReportCommands::ProjectCalc(name, args, FOut, FErr)
                          : ReportCommands::ProjectReport(name, args, FOut, FErr);
  } else {
    return Usage("unknown project command: " + verb);
  }
  return ecOk;
}

int TCli::Agg(QStringList &args) {
  const QString verb = TakeFirst(args, "agg command");
  if (verb == "new") {
    const QString series = TakeOption(args, "--series");
    const QString desc = TakeOption(args, "--desc");
    const QString project = TakeFirst(args, "project name");
    const QString name = TakeFirst(args, "aggregate name");
    NoMoreArguments(args);
    int serieId = CompactSeries;
    if (!series.isEmpty()) {
      bool ok = false;
      serieId = series.toInt(&ok);
      if (!ok) throw EError(Format(Tr("Serien %s finns inte."), {series}));
    }
    TDesignSession::Create(project, name, serieId, desc);
  } else if (verb == "list") {
    const QString project = TakeFirst(args, "project name");
    NoMoreArguments(args);
    RequireProject(project);
    Projects::SelectProject(project);
    for (const TAggregateRec &a : Projects::ListAggregates()) FOut << a.AGG_NAME << '\t' << a.AGG_SERIE << '\n';
  } else if (verb == "copy") {
    const QString project = TakeFirst(args, "project name");
    const QString name = TakeFirst(args, "aggregate name");
    NoMoreArguments(args);
    RequireProject(project);
    SelectForWriting(project);
    const TAggregateRec agg = AggregateByName(project, name);
    QString copyName;
    Projects::CopyAggregate(agg, &copyName);
    FOut << copyName << '\n';
  } else if (verb == "rename") {
    const QString desc = TakeOption(args, "--desc");
    const QString project = TakeFirst(args, "project name");
    const QString name = TakeFirst(args, "aggregate name");
    const QString newName = TakeFirst(args, "new aggregate name");
    NoMoreArguments(args);
    RequireProject(project);
    SelectForWriting(project);
    Projects::RenameAggregate(AggregateByName(project, name).AGG_ID, newName, desc);
  } else if (verb == "delete") {
    const QString project = TakeFirst(args, "project name");
    const QString name = TakeFirst(args, "aggregate name");
    NoMoreArguments(args);
    RequireProject(project);
    SelectForWriting(project);
    Projects::DeleteAggregate(AggregateByName(project, name).AGG_ID);
  } else if (verb == "set") {
    const QString project = TakeFirst(args, "project name");
    const QString name = TakeFirst(args, "aggregate name");
    if (args.isEmpty()) throw EUsage{"missing KEY=VALUE"};
    AggCommands::Set(*TDesignSession::Open(project, name), args);
  } else if (verb == "calc") {
    const bool asJson = args.removeAll("--json") > 0;
    auto row = [&](const char *option) {
      const QString text = TakeOption(args, option, "0");
      bool ok = false;
      const int n = text.toInt(&ok);
      if (!ok || n < 0) throw EUsage{QString("%1 needs a row number from 1").arg(option)};
      return n;
    };
    const int fanSa = row("--fan-sa"), fanEa = row("--fan-ea");
    const QString project = TakeFirst(args, "project name");
    const QString name = TakeFirst(args, "aggregate name");
    NoMoreArguments(args);
    AggCommands::Calc(*TDesignSession::Open(project, name), asJson, Debug().IsDebugMode(), fanSa, fanEa, FOut, FErr);
  } else if (verb == "drawing" || verb == "dxf" || verb == "view") {
    const QString project = TakeFirst(args, "project name");
    const QString name = TakeFirst(args, "aggregate name");
    const auto session = TDesignSession::Open(project, name);
    if (verb == "view") return DrawCommands::View(*session, args, FOut);
    return verb == "drawing" ? DrawCommands::Drawing(*session, args, FOut) : DrawCommands::Dxf(*session, args, FOut);
  } else if (verb == "matspec" || verb == "energy" || verb == "lcc") {
    const bool asJson = args.removeAll("--json") > 0;
    const bool prices = verb == "matspec" && args.removeAll("--prices") > 0;
    const QString chart = verb == "matspec" ? QString() : TakeOption(args, "--chart");
    const QString project = TakeFirst(args, "project name");
    const QString name = TakeFirst(args, "aggregate name");
    NoMoreArguments(args);
    const auto session = TDesignSession::Open(project, name);
    if (verb == "matspec") return PriceCommands::MatSpec(*session, prices, asJson, FOut);
    if (verb == "energy") return EnergyCommands::Energy(*session, asJson, chart, FOut);
    return EnergyCommands::Lcc(*session, asJson, chart, FOut);
  } else if (verb == "report") {
    const QString project = TakeFirst(args, "project name");
    const QString name = TakeFirst(args, "aggregate name");
    return ReportCommands::AggReport(*TDesignSession::Open(project, name), args, FOut, FErr);
  } else if (verb == "states" || verb == "hx") {
    const QString project = TakeFirst(args, "project name");
    const QString name = TakeFirst(args, "aggregate name");
    const auto session = TDesignSession::Open(project, name);
    return verb == "states" ? StateCommands::States(*session, args, FOut) : StateCommands::HxChart(*session, args, FOut);
  } else if (verb == "show") {
    const bool asJson = args.removeAll("--json") > 0;
    const QString project = TakeFirst(args, "project name");
    const QString name = TakeFirst(args, "aggregate name");
    NoMoreArguments(args);
    AggCommands::Show(*TDesignSession::Open(project, name), asJson, FOut);
  } else {
    return Usage("unknown agg command: " + verb);
  }
  return ecOk;
}
