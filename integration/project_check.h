#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "integration/project_map.h"

// The checks of an app project's icons and launch screens, the ones a store, a build tool or a
// launcher would otherwise report late. A check reads the project through its map and changes
// nothing. The rules are data: each names the public source it follows and its severity, and
// the read-me lists them.

enum class TCheckSeverity { Error, Warning };

// One thing wrong, at one file of the project.
struct TFinding {
  QString Path;  // relative to the map's root, '/'-separated; a folder or file the rule read
  TCheckSeverity Severity = TCheckSeverity::Error;
  QString Message;           // what is wrong, one line
  QString Rule;              // the rule's name, "ios-store-icon-alpha"
  bool ExportMends = false;  // the rule's: an export into the project writes what it checks
};

class TCheckRun;

struct TCheckRule {
  QString Name;      // "ios-store-icon-alpha"
  QString Platform;  // "iOS", "Android", "Web", "Desktop", "Expo", "Any"
  TCheckSeverity Severity;
  // An export into the project writes what the rule checks, so that an apply clears its
  // findings (an icon set's files, the launcher icon's densities); false where the rule looks at
  // what stays the user's (their own manifest entries, the art's margins, a storyboard).
  bool ExportMends;
  QString Checks;  // what it checks, one line for the table
  QString Source;  // the public source it follows
  // Looks at the run's project (its map, and the files the run reads once for every rule) and
  // reports each fault it finds there under this rule.
  void (*Test)(TCheckRun& run, const TCheckRule& rule);
};

// The rules in the order they run and their findings are listed.
const std::vector<TCheckRule>& CheckRules();

// Every finding of every rule on the mapped project, in the rules' order and, within a rule,
// in the order of the project's files.
std::vector<TFinding> CheckProject(const TProjectMap& map);

// "error" or "warning".
QString SeverityName(TCheckSeverity severity);
// The line a compiler would print: "PATH: error: what is wrong (rule)". `path` stands for the
// finding's own (the command gives it as the user named the folder).
QString FindingLine(const TFinding& finding, const QString& path);
// "React Native project: 2 errors, 1 warning", or "...: no findings".
QString CheckSummary(const TProjectMap& map, const std::vector<TFinding>& findings);
// The findings as a JSON array of {"path", "severity", "message", "rule"}, each path with
// `prefix` before it as PrefixedPath puts it.
QByteArray FindingsJson(const std::vector<TFinding>& findings, const QString& prefix);
// A finding's path with a prefix the user gave for the folder: "app/ios/x" for "app", the path
// itself for "." or an empty prefix.
QString PrefixedPath(const QString& prefix, const QString& path);
bool HasError(const std::vector<TFinding>& findings);
