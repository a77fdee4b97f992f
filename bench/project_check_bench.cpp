// vantelo-export check's work on an app project: the Capacitor template (its Android and iOS
// projects, 180-odd files) with Vantelo's Android and iOS sets copied over its own icons, mapped
// and checked, every PNG the rules read decoded. The time is the wall time a user waits.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "engine/target_exporter.h"
#include "integration/project_check.h"
#include "integration/project_map.h"
#include "platform/picture/bitmap.h"
#include "tests/copy_tree.h"

namespace {

// The template, and over its icons the sets Vantelo writes for a 1024 px picture.
void MakeProject(const QString& root) {
  CopyTree(QStringLiteral(VANTELO_APP_PROJECTS "/capacitor"), root);
  QImage image(1024, 1024, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 120, 200));
    painter.drawEllipse(QPointF(512, 512), 300, 300);
  }
  TBitmap source;
  source.SetImage(image);
  TTargetExporter exporter;
  exporter.SetSource(&source);
  QTemporaryDir out;
  exporter.SetOutputDir(out.path());
  for (const auto& [target, folder] :
       {std::pair{TExportTarget::Android, "android"}, std::pair{TExportTarget::Ios, "ios"}})
    ApplySet(out.path(), exporter.PlanSet(target, QString::fromLatin1(folder), {}), {});
  CopyTree(out.filePath("android/res"), root + "/android/app/src/main/res");
  const QString iconSet = root + "/ios/App/App/Assets.xcassets/AppIcon.appiconset";
  QDir(iconSet).removeRecursively();
  CopyTree(out.filePath("ios/AppIcon.appiconset"), iconSet);
}

void BM_CheckCapacitor(benchmark::State& state) {
  QTemporaryDir dir;
  MakeProject(dir.path());
  size_t findings = 0;
  for (auto _ : state) {
    const auto result = CheckProject(MapProject(dir.path()));
    findings = result.size();
    benchmark::DoNotOptimize(result.data());
  }
  state.counters["findings"] = double(findings);
  state.counters["files"] = double([&] {
    int n = 0;
    for (QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext(); it.next())
      ++n;
    return n;
  }());
}
BENCHMARK(BM_CheckCapacitor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
