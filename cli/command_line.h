#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "engine/icon_bundle.h"

// One option of a command line: its names ("quiet", "q"), the long one first, and the name of
// its value, or none for a switch.
struct TOptionSpec {
  QStringList Names;
  QString ValueName;
};

// What the platform sets' commands (the export commands and build) take beyond their own:
// --padding PERCENT, --trim, --ios-sizes single|all and --appearance light|dark|tinted.
struct TArtOptions {
  std::optional<double> Padding;  // a share (0 .. TTargetOptions::MaxPadding), when given
  bool Trim = false;
  std::optional<bool> IosAllSizes;  // when given
  // The look a layered icon bundle source is drawn in, when given.
  std::optional<TBundleAppearance> Appearance;
  static const std::vector<TOptionSpec>& Specs();
  // The usage text's lines for them.
  static const QString& Usage();
};

class TCommandLine;
// Reads the art options; nothing, with the reason in `problem`, for a padding that is no
// percent in range.
std::optional<TArtOptions> ReadArtOptions(const TCommandLine& line, QString& problem);

// What a mask report line is printed as on standard error.
QString MaskWarningLine(const QString& line);

// A command line read as GNU tools read it: options before, between or after the arguments,
// "--name value" and "--name=value" alike, "--" ending the options. Every command of the
// program reads its line through this one place.
class TCommandLine {
 public:
  explicit TCommandLine(const std::vector<TOptionSpec>& options);

  // Reads the arguments (the program's name left out); false, with Problem() saying why, on an
  // unknown option (naming the nearest known one when it is close) or a value left out.
  bool Parse(const QStringList& arguments);
  const QString& Problem() const { return FProblem; }

  // What is not an option, in order.
  QStringList Arguments() const { return FParser.positionalArguments(); }
  bool IsSet(const QString& name) const { return FParser.isSet(name); }
  // The value given last, or an empty text.
  QString Value(const QString& name) const { return FParser.value(name); }

 private:
  QCommandLineParser FParser;
  QStringList FLongNames;
  QString FProblem;
};
