#include "cli/command_line.h"

#include <QCommandLineOption>
#include <algorithm>
#include <numeric>

#include "engine/export_targets.h"
#include "platform/core/sysutils.h"

namespace {

// How many characters must be added, removed or changed to turn one text into the other.
int EditDistance(const QString& a, const QString& b) {
  std::vector<int> row(size_t(b.size()) + 1);
  std::iota(row.begin(), row.end(), 0);
  for (qsizetype i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = int(i);
    for (qsizetype j = 1; j <= b.size(); ++j) {
      const int above = row[size_t(j)];
      row[size_t(j)] =
          std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row.back();
}

}  // namespace

const std::vector<TOptionSpec>& TArtOptions::Specs() {
  static const std::vector<TOptionSpec> specs = {
      {{QStringLiteral("padding")}, QStringLiteral("PERCENT")},
      {{QStringLiteral("trim")}, {}},
      {{QStringLiteral("ios-sizes")}, QStringLiteral("single|all")},
      {{QStringLiteral("appearance")}, QStringLiteral("light|dark|tinted")},
  };
  return specs;
}

const QString& TArtOptions::Usage() {
  static const QString usage =
      QStringLiteral(
          "  --padding PERCENT         the platform sets: room around the art, each box it is\n"
          "                            fitted into shrunk by PERCENT of its side (0 to %1)\n"
          "  --trim                    the platform sets: the source's transparent margins cut\n"
          "                            before it is fitted\n"
          "  --ios-sizes single|all    the iOS set: the one 1024 px icon that Xcode makes every\n"
          "                            size from (single, the default), or every size (all)\n"
          "  --appearance light|dark|tinted\n"
          "                            a layered icon bundle (NAME.icon) given as a source is\n"
          "                            drawn in this appearance (default light)\n")
          .arg(Round(TTargetOptions::MaxPadding * 100));
  return usage;
}

std::optional<TArtOptions> ReadArtOptions(const TCommandLine& line, QString& problem) {
  TArtOptions art;
  art.Trim = line.IsSet(QStringLiteral("trim"));
  if (line.IsSet(QStringLiteral("ios-sizes"))) {
    const QString sizes = line.Value(QStringLiteral("ios-sizes"));
    if (sizes != u"single" && sizes != u"all") {
      problem = QStringLiteral("bad --ios-sizes value '%1' (single or all)").arg(sizes);
      return std::nullopt;
    }
    art.IosAllSizes = sizes == u"all";
  }
  if (line.IsSet(QStringLiteral("appearance"))) {
    const QString name = line.Value(QStringLiteral("appearance"));
    art.Appearance = FindBundleAppearance(name);
    if (!art.Appearance) {
      problem = QStringLiteral("bad --appearance value '%1' (light, dark or tinted)").arg(name);
      return std::nullopt;
    }
  }
  if (!line.IsSet(QStringLiteral("padding"))) return art;
  const QString text = line.Value(QStringLiteral("padding"));
  bool number = false;
  const double percent = QString(text).remove(u'%').toDouble(&number);
  const int most = Round(TTargetOptions::MaxPadding * 100);
  if (!number || !(percent >= 0 && percent <= most)) {
    problem =
        QStringLiteral("bad --padding value '%1' (a percent from 0 to %2)").arg(text).arg(most);
    return std::nullopt;
  }
  art.Padding = percent / 100;
  return art;
}

QString MaskWarningLine(const QString& line) {
  return QStringLiteral("vantelo-export: warning: ") + line;
}

TCommandLine::TCommandLine(const std::vector<TOptionSpec>& options) {
  // "-quiet" reads as "--quiet", not as "-q -u -i -e -t".
  FParser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  FParser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
  for (const TOptionSpec& option : options) {
    FParser.addOption(QCommandLineOption(option.Names, QString(), option.ValueName));
    FLongNames << option.Names.first();
  }
}

bool TCommandLine::Parse(const QStringList& arguments) {
  FProblem.clear();
  // The parser takes the first text for the program's name.
  if (FParser.parse(QStringList(QStringLiteral("vantelo-export")) + arguments)) return true;
  const QStringList unknown = FParser.unknownOptionNames();
  if (unknown.isEmpty()) {  // a value left out
    FProblem = FParser.errorText();
    return false;
  }
  const QString& name = unknown.first();
  const QString dashes = name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
  FProblem = QStringLiteral("unknown option %1%2").arg(dashes, name);
  // The nearest known name, when a slip of a character or two (or a third of it) away.
  QString nearest;
  int best = std::max<int>(2, int(name.size()) / 3) + 1;
  for (const QString& known : FLongNames)
    if (const int distance = EditDistance(name, known); distance < best) {
      best = distance;
      nearest = known;
    }
  if (nearest.isEmpty())  // or the start of one
    for (const QString& known : FLongNames)
      if (name.size() >= 3 && known.startsWith(name)) nearest = known;
  if (!nearest.isEmpty()) FProblem += QStringLiteral(" (did you mean --%1?)").arg(nearest);
  return false;
}
