#include "cli/command_line.h"

#include <QCommandLineOption>
#include <algorithm>
#include <numeric>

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
