#include "integration/project_export.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/target_exporter.h"
#include "engine/windows_tiles.h"
#include "platform/core/exception.h"
#include "platform/picture/png_encoder.h"

namespace {

// A phone's narrow side is about 320 points: a launch picture that wide shows the logo at 1x,
// one four times as wide at 4x (the densest screens; a larger picture is cut to fit).
constexpr double kNarrowSidePoints = 320;
constexpr int kMaxLaunchScale = 4;

bool Has(const std::vector<TExportTarget>& targets, TExportTarget target) {
  return std::find(targets.begin(), targets.end(), target) != targets.end();
}

// Whether an iOS icon set lists a picture per size (as Xcode did before the single 1024 px
// icon, and a React Native project still does) rather than the single size.
bool ListsSizes(const TProjectMap& map) {
  if (!map.Ios || map.Ios->IconSet.isEmpty()) return false;
  const auto text = TDiskProjectFiles(map.Root).Read(map.Ios->IconSet + "/Contents.json");
  if (!text) return false;
  for (const QJsonValue& image : QJsonDocument::fromJson(*text).object().value(u"images").toArray())
    if (!image.toObject().value(u"size").toString().startsWith(QStringLiteral("1024x")))
      return true;
  return false;
}

// The launch pictures the plan keeps at the project's own sizes, drawn as the launch screens of
// the sets are (the logo centred on the launch colour, or the launch picture cut to cover),
// made on this thread and encoded on all cores.
void DrawLaunchPictures(TProjectPlan& plan, TTargetExporter& exporter, const TProjectMap& map,
                        const TWriteEvents& events) {
  TWritePlan pictures;
  TPlannedSet set;
  set.Name = QStringLiteral("launch pictures");
  set.Begin = [&exporter] { return std::make_shared<TTargetExporter::THeldSources>(exporter); };
  for (const TPlanStep& step : plan.Steps) {
    if (!step.Picture.isValid()) continue;
    const int w = step.Picture.width(), h = step.Picture.height();
    const int scale =
        std::clamp(int(std::lround(std::min(w, h) / kNarrowSidePoints)), 1, kMaxLaunchScale);
    const TIconPicture picture{w, TIconLook::Startup, {}, h, step.Dark, scale};
    TPlannedWrite write;
    write.Path = step.Path;
    write.Pixels = qint64(w) * h;
    write.Make = [&exporter, picture](bool) {
      QImage image = exporter.Picture(picture).convertToFormat(QImage::Format_RGB32);
      // Each size once: the pictures made are not kept for the next (its logo is made again).
      exporter.SetOptions(exporter.Options());
      TFileJob job;
      job.Encode = [image = std::move(image)]() mutable {
        QByteArray bytes = EncodePng(std::move(image));
        if (bytes.isEmpty()) throw Exception(QStringLiteral("a launch picture cannot be encoded"));
        return bytes;
      };
      return job;
    };
    set.Files.push_back(std::move(write));
  }
  if (set.Files.empty()) return;
  pictures.Sets.push_back(std::move(set));
  TWriteEvents quiet;
  quiet.CancelAsked = events.CancelAsked;
  const TDiskProjectFiles files(map.Root);
  for (TRenderedFile& file : RenderPlan(pictures, quiet))
    for (TPlanStep& step : plan.Steps)
      if (step.Path == file.Path) {
        const auto before = files.Read(step.Path);
        step.Action = !before                 ? TPlanAction::Add
                      : *before == file.Bytes ? TPlanAction::Keep
                                              : TPlanAction::Replace;
        step.Bytes = std::move(file.Bytes);
      }
}

// An icon set entry's size in pixels ("20x20" at "3x" is 60) and its appearance ("dark",
// "tinted"; empty for the default).
std::pair<int, QString> EntrySize(const QJsonObject& entry) {
  const double points = entry.value(u"size").toString().section(u'x', 0, 0).toDouble();
  QString scale = entry.value(u"scale").toString();
  scale.chop(scale.endsWith(u'x') ? 1 : 0);
  QString appearance;
  for (const QJsonValue& a : entry.value(u"appearances").toArray())
    if (a.toObject().value(u"appearance").toString() == u"luminosity")
      appearance = a.toObject().value(u"value").toString();
  return {int(std::lround(points * (scale.isEmpty() ? 1 : scale.toDouble()))), appearance};
}

// The pictures of the sizes an old list names that the set of every size has not (an iPad's
// 1x sizes), drawn as the iOS set draws its own, under the set's names.
void AddIosSizes(std::vector<TProducedFile>& produced, TTargetExporter& exporter,
                 const TProjectMap& map) {
  if (!map.Ios || map.Ios->IconSet.isEmpty()) return;
  const auto text = TDiskProjectFiles(map.Root).Read(map.Ios->IconSet + "/Contents.json");
  if (!text) return;
  std::set<QString> have;
  for (const TProducedFile& file : produced) have.insert(file.Path);
  const TTargetExporter::THeldSources held(exporter);
  for (const QJsonValue& image :
       QJsonDocument::fromJson(*text).object().value(u"images").toArray()) {
    const auto [pixels, appearance] = EntrySize(image.toObject());
    const TIconLook look = appearance.isEmpty()    ? TIconLook::Opaque
                           : appearance == u"dark" ? TIconLook::Dark
                                                   : TIconLook::Tinted;
    const QString path = QStringLiteral("ios/AppIcon.appiconset/AppIcon-%1%2.png")
                             .arg(pixels)
                             .arg(appearance.isEmpty() ? QString() : u'-' + appearance);
    const bool known = appearance.isEmpty() || appearance == u"dark" || appearance == u"tinted";
    if (pixels <= 0 || pixels > 1024 || !known || !have.insert(path).second) continue;
    QImage picture = exporter.Picture({pixels, look, {}});
    // The default icon is opaque, as stores ask; the appearances keep their transparency.
    if (look == TIconLook::Opaque) picture = picture.convertToFormat(QImage::Format_RGB32);
    produced.push_back({path, EncodePng(picture)});
  }
}

// Tauri's Windows Store tiles, each drawn as the Windows package draws the tile of its size
// (its art in that tile's box, on its plate) under the name Tauri gives it.
void AddTauriTiles(std::vector<TProducedFile>& produced, TTargetExporter& exporter,
                   const TProjectMap& map) {
  if (!map.Tauri) return;
  const TTargetExporter::THeldSources held(exporter);
  for (const QString& name : TauriIconNames(*map.Tauri)) {
    if (!name.endsWith(QStringLiteral(".png"))) continue;
    if (const std::optional<TIconPicture> tile = WindowsSizedAsset(name.chopped(4)))
      produced.push_back({TauriTileProduced(name), EncodePng(exporter.Picture(*tile))});
  }
}

}  // namespace

TIconProject ProjectExportSets(const TIconProject& project, const TProjectMap& map) {
  TIconProject p = project;
  const bool launch = Has(project.Targets, TExportTarget::Splash);
  p.Targets.clear();
  p.SplashPlatforms.clear();
  const bool android = map.Android || map.Expo;
  const bool ios = (map.Ios && !map.Ios->Mac) || map.Expo;
  if (ios) p.Targets.push_back(TExportTarget::Ios);
  if (android) p.Targets.push_back(TExportTarget::Android);
  if (map.Web) p.Targets.push_back(TExportTarget::Web);
  if (map.Tauri || map.Mac || !map.WindowsResources.isEmpty())
    p.Targets.push_back(TExportTarget::Desktop);
  if (map.Mac) p.Targets.push_back(TExportTarget::Macos);
  // The launch screens of the project's platforms, a web app's startup images among them.
  if (launch && (android || ios || map.Web)) {
    p.Targets.push_back(TExportTarget::Splash);
    if (ios) p.SplashPlatforms.push_back(TExportTarget::Ios);
    if (android) p.SplashPlatforms.push_back(TExportTarget::Android);
    if (map.Web) p.SplashPlatforms.push_back(TExportTarget::Web);
  }
  p.Icons = p.Launch = false;
  p.SetFolders = true;
  p.Sizes.clear();
  if (ListsSizes(map)) p.IosAllSizes = true;
  return p;
}

TProjectPlan PlanProjectExport(const TIconProject& project, const TProjectMap& map,
                               const TSourceLoader& load, const TWriteEvents& events) {
  const TIconProject sets = ProjectExportSets(project, map);
  TProjectPlan plan;
  TProjectBuild build(sets);
  TWriteEvents making;
  making.OnNote = events.OnNote;
  making.OnWarning = events.OnWarning;
  making.CancelAsked = events.CancelAsked;
  build.Plan(load, making, [&](const TWritePlan& writes, TTargetExporter& exporter) {
    std::vector<TProducedFile> produced;
    for (TRenderedFile& file : RenderPlan(writes, making))
      produced.push_back({std::move(file.Path), std::move(file.Bytes)});
    // A plan of part of the sets would take away what the rest would have written.
    if (events.CancelAsked && events.CancelAsked())
      throw EProjectExportCancelled(QStringLiteral("Cancelled"));
    if (sets.IosAllSizes) AddIosSizes(produced, exporter, map);
    AddTauriTiles(produced, exporter, map);
    plan = PlanIcons(map, produced, TDiskProjectFiles(map.Root));
    produced.clear();
    DrawLaunchPictures(plan, exporter, map, making);
    if (events.CancelAsked && events.CancelAsked())
      throw EProjectExportCancelled(QStringLiteral("Cancelled"));
    return true;
  });
  return plan;
}
