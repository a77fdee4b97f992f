#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "tests/cli/run_export.h"
#include "tests/print_qt.h"

namespace {

const QString kProjects = QStringLiteral(VANTELO_APP_PROJECTS);

// Each file's size and time, to see that a check wrote nothing.
QStringList Snapshot(const QString& root) {
  QStringList files = FilesUnder(root);
  for (QString& file : files) {
    const QFileInfo info(root + u'/' + file);
    file += QStringLiteral(" %1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
  }
  return files;
}

TEST(CheckCommand, PrintsFindingsAndSummary) {
  const TRun run = RunExport({"check", "react-native"}, kProjects);
  EXPECT_EQ(run.Status, 1) << run.Err.toStdString();
  const QStringList lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 2) << run.Out.toStdString();
  EXPECT_TRUE(lines[0].startsWith(
      "react-native/ios/HelloWorld/Images.xcassets/AppIcon.appiconset/Contents.json: error: the "
      "icon set lists 9 sizes and holds no picture: 20x20@2x iphone"))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith("(ios-icon-files)"));
  EXPECT_EQ(lines[1], "React Native project: 1 error, 0 warnings");
  EXPECT_TRUE(run.Err.isEmpty());
}

// Warnings alone give 0; the folder defaults to the current one; nothing is written.
TEST(CheckCommand, WarningsPassAndNothingChanges) {
  const QString capacitor = kProjects + QStringLiteral("/capacitor");
  const QStringList before = Snapshot(capacitor);
  const TRun run = RunExport({"check"}, capacitor);
  EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
  const QStringList lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 2) << run.Out.toStdString();
  EXPECT_TRUE(lines[0].startsWith(
      "android/app/src/main/res/mipmap-xxxhdpi/ic_launcher_foreground.png: warning: "));
  EXPECT_EQ(lines[1], "Capacitor project: 0 errors, 1 warning");
  EXPECT_EQ(Snapshot(capacitor), before);

  const TRun expo = RunExport({"check", kProjects + "/expo-blank"});
  EXPECT_EQ(expo.Status, 0);
  EXPECT_EQ(Lines(expo.Out).value(0), "Expo project: no findings");
}

TEST(CheckCommand, JsonParses) {
  const TRun run = RunExport({"check", "--format", "json", "react-native"}, kProjects);
  EXPECT_EQ(run.Status, 1);
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(run.Out.toUtf8(), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << run.Out.toStdString();
  ASSERT_TRUE(document.isArray());
  ASSERT_EQ(document.array().size(), 1);
  const QJsonObject finding = document.array()[0].toObject();
  EXPECT_EQ(finding["path"].toString(),
            "react-native/ios/HelloWorld/Images.xcassets/AppIcon.appiconset/Contents.json");
  EXPECT_EQ(finding["severity"].toString(), "error");
  EXPECT_EQ(finding["rule"].toString(), "ios-icon-files");

  const TRun sound = RunExport({"check", "expo-blank", "--format=json"}, kProjects);
  EXPECT_EQ(sound.Status, 0);
  EXPECT_EQ(QJsonDocument::fromJson(sound.Out.toUtf8()).array().size(), 0);
}

TEST(CheckCommand, RefusesWhatIsNoAppProject) {
  QTemporaryDir empty;
  const TRun run = RunExport({"check", empty.path()});
  EXPECT_EQ(run.Status, 2);
  EXPECT_TRUE(run.Out.isEmpty());
  EXPECT_TRUE(run.Err.contains("is not an app project")) << run.Err.toStdString();

  for (const QStringList& args :
       {QStringList{"check", "--format", "xml"}, QStringList{"check", "a", "b"},
        QStringList{"check", "--fromat"}}) {
    const TRun usage = RunExport(args, kProjects);
    EXPECT_EQ(usage.Status, 2) << args.join(u' ').toStdString();
    EXPECT_TRUE(usage.Err.contains("Usage: vantelo-export check")) << usage.Err.toStdString();
  }
  EXPECT_EQ(RunExport({"check", "--help"}).Status, 0);
}

}  // namespace
