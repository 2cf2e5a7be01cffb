#include "cli.h"
#include "sys/sysfunc.h"
#include "clihelp.h"
#include "cliargs.h"
#include "aggcommands.h"
#include "cataloguecommands.h"
#include "energycommands.h"
#include "painting.h"
#include "pricecommands.h"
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
#include <stdexcept>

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

TPaintingCommands &PaintingCommandsToFill() {
  static TPaintingCommands commands;
  return commands;
}

const TPaintingCommands &PaintingCommands() {
  const TPaintingCommands &commands = PaintingCommandsToFill();
  if (!commands.Drawing) throw std::logic_error("solvo-cli: the painting module is not loaded");
  return commands;
}

QString PaintingModuleFile() { return Paths::LibraryFolder() + "/Modules/solvo-cli-painting.so"; }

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

int TCli::Run(QStringList words) {
  try {
    const TGlobalArgs global = ParseGlobalArgs(words);
    const QString &home = global.Home, &lang = global.Lang, &features = global.Features;
    const bool debug = global.Debug, noLog = global.NoLog;
    QStringList args = global.Rest;
    if (global.Help) {
      FOut << UsageText();
      return ecOk;
    }
    // The manual page is written from the same table as the help (the build makes solvo-cli.1).
    if (global.Man) {
      FOut << ManualPage();
      return ecOk;
    }
    if (global.Version) {
      FOut << "solvo-cli (" << TConfig::GetApplicationName() << ") " << TConfig::GetApplicationVersion() << "\n";
      return ecOk;
    }
    if (args.isEmpty()) return Usage();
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
      // Every command is a line of the table: its words are read against it.
      const QString group = args.takeFirst();
      if (group != "project" && group != "agg" && group != "prices" && group != "catalogue") {
        rc = Usage("unknown command: " + group);
      } else if (args.isEmpty()) {
        rc = Usage("missing " + group + " command");
      } else {
        const QString verb = args.takeFirst();
        const TCommandHelp *command = FindCommand(group, verb);
        if (!command) {
          rc = Usage(QString("unknown %1 command: %2").arg(group, verb));
        } else {
          const TCommandArgs parsed(*command, args);
          if (group == "project")
            rc = Project(verb, parsed);
          else if (group == "agg")
            rc = Agg(verb, parsed);
          else if (group == "prices")
            rc = PriceCommands::Run(verb, parsed, FOut, FErr);
          else
            rc = CatalogueCommands::Run(parsed, FOut);
        }
      }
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

namespace {
// The keys of "project set" and "project show".
const std::pair<const char *, QString Projects::TProjectInfo::*> ProjectInfoKeys[] = {
    {"user", &Projects::TProjectInfo::User},
    {"customer", &Projects::TProjectInfo::Customer},
    {"reference", &Projects::TProjectInfo::Reference},
    {"quote", &Projects::TProjectInfo::QuoteNumber},
    {"revision", &Projects::TProjectInfo::Revision},
};
} // namespace

int TCli::Project(const QString &verb, const TCommandArgs &args) {
  const QString name = args.Positional(0);
  if (verb == "new") {
    Projects::CreateProject(name, args.Value("--user"));
  } else if (verb == "sample") {
    TConsoleNotices notices(FErr);
    FOut << MakeSampleProject(name, notices) << '\n';
  } else if (verb == "list") {
    for (const TProjectRec &p : Projects::ListProjects())
      FOut << p.PROJ_NAME << '\t' << p.CRE_DATE.toString("yyyy-MM-dd") << '\n';
  } else if (verb == "rename") {
    RequireProject(name);
    Projects::RenameProject(name, args.Positional(1));
  } else if (verb == "set" || verb == "show") {
    RequireProject(name);
    if (verb == "show") {
      Projects::SelectProject(name);
      const Projects::TProjectInfo info = Projects::ReadProjectInfo();
      for (const auto &[key, field] : ProjectInfoKeys) FOut << key << '\t' << info.*field << '\n';
      return ecOk;
    }
    SelectForWriting(name);
    Projects::TProjectInfo info = Projects::ReadProjectInfo();
    for (const QString &pair : args.Positional().mid(1)) {
      const qsizetype eq = pair.indexOf('=');
      const QString key = pair.left(eq);
      const auto it = std::find_if(std::begin(ProjectInfoKeys), std::end(ProjectInfoKeys),
                                   [&](const auto &k) { return eq > 0 && key == k.first; });
      if (it == std::end(ProjectInfoKeys))
        throw EUsage{"expected KEY=VALUE with KEY one of user, customer, reference, quote, revision: " + pair};
      info.*(it->second) = pair.mid(eq + 1);
    }
    Projects::WriteProjectInfo(info);
  } else if (verb == "delete") {
    RequireProject(name);
    Projects::DeleteProject(name);
  } else if (verb == "ifc") {
    RequireProject(name);
    return PaintingCommands().ProjectIfc(name, args, FOut, FErr);
  } else if (verb == "calc") {
    RequireProject(name);
    return PaintingCommands().ProjectCalc(name, args, FOut, FErr);
  } else if (verb == "report") {
    RequireProject(name);
    return PaintingCommands().ProjectReport(name, args, FOut, FErr);
  }
  return ecOk;
}

int TCli::Agg(const QString &verb, const TCommandArgs &args) {
  const QString project = args.Positional(0), name = args.Positional(1);
  if (verb == "new") {
    int serieId = CompactSeries;
    if (args.IsSet("--series")) {
      bool ok = false;
      serieId = args.Value("--series").toInt(&ok);
      if (!ok) throw EError(Format(Tr("Serien %s finns inte."), {args.Value("--series")}));
    }
    TDesignSession::Create(project, name, serieId, args.Value("--desc"));
  } else if (verb == "list") {
    RequireProject(project);
    Projects::SelectProject(project);
    for (const TAggregateRec &a : Projects::ListAggregates()) FOut << a.AGG_NAME << '\t' << a.AGG_SERIE << '\n';
  } else if (verb == "copy") {
    RequireProject(project);
    SelectForWriting(project);
    const TAggregateRec agg = AggregateByName(project, name);
    QString copyName;
    Projects::CopyAggregate(agg, &copyName);
    FOut << copyName << '\n';
  } else if (verb == "rename") {
    RequireProject(project);
    SelectForWriting(project);
    Projects::RenameAggregate(AggregateByName(project, name).AGG_ID, args.Positional(2), args.Value("--desc"));
  } else if (verb == "delete") {
    RequireProject(project);
    SelectForWriting(project);
    Projects::DeleteAggregate(AggregateByName(project, name).AGG_ID);
  } else if (verb == "set") {
    AggCommands::Set(*TDesignSession::Open(project, name), args.Positional().mid(2));
  } else if (verb == "calc") {
    auto row = [&](const char *option) {
      if (!args.IsSet(option)) return 0;
      bool ok = false;
      const int n = args.Value(option).toInt(&ok);
      if (!ok || n < 0) throw EUsage{QString("%1 needs a row number from 1").arg(option)};
      return n;
    };
    const int fanSa = row("--fan-sa"), fanEa = row("--fan-ea");
    AggCommands::Calc(*TDesignSession::Open(project, name), args.IsSet("--json"), Debug().IsDebugMode(), fanSa, fanEa,
                      FOut, FErr);
  } else if (verb == "drawing" || verb == "dxf" || verb == "view" || verb == "ifc") {
    const auto session = TDesignSession::Open(project, name);
    const TPaintingCommands &painting = PaintingCommands();
    if (verb == "view") return painting.View(*session, args, FOut);
    if (verb == "ifc") return painting.Ifc(*session, args, FOut);
    return verb == "drawing" ? painting.Drawing(*session, args, FOut) : painting.Dxf(*session, args, FOut);
  } else if (verb == "matspec" || verb == "energy" || verb == "lcc") {
    const auto session = TDesignSession::Open(project, name);
    const bool asJson = args.IsSet("--json");
    if (verb == "matspec") return PriceCommands::MatSpec(*session, args.IsSet("--prices"), asJson, FOut);
    if (verb == "energy") return EnergyCommands::Energy(*session, asJson, args.Value("--chart"), FOut);
    return EnergyCommands::Lcc(*session, asJson, args.Value("--chart"), FOut);
  } else if (verb == "report") {
    return PaintingCommands().AggReport(*TDesignSession::Open(project, name), args, FOut, FErr);
  } else if (verb == "states" || verb == "hx") {
    const auto session = TDesignSession::Open(project, name);
    return verb == "states" ? StateCommands::States(*session, args, FOut) : StateCommands::HxChart(*session, args, FOut);
  } else if (verb == "compare") {
    return PaintingCommands().Compare(*TDesignSession::Open(project, name), args, FOut);
  } else if (verb == "show") {
    AggCommands::Show(*TDesignSession::Open(project, name), args.IsSet("--json"), FOut);
  }
  return ecOk;
}
