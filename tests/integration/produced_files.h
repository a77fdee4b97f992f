#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <vector>

#include "engine/export_targets.h"
#include "engine/windows_tiles.h"
#include "integration/project_plan.h"

// A PNG of one colour.
inline QByteArray Png(QSize size, QColor color) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The files the Android, iOS, web, launch and desktop exports make, by their real names, and
// Tauri's tiles as the export into a project draws them; metadata is the export's own text. A
// picture's bytes stand for it by its path, or, where `pngs`, each PNG is a small one of the
// background's colour (a build tool reads it). With `layered`, the icon has a foreground layer,
// which brings the layered bundle.
inline std::vector<TProducedFile> Produced(QColor background = QColor(0x10, 0x20, 0x30),
                                           bool pngs = false, bool layered = false) {
  TTargetOptions options;
  options.Background = background;
  options.ForegroundLayer = layered;
  options.IosDark = options.IosTinted = true;
  // A project's icon set keeps the form it has, so an old list of sizes is filled from every
  // size the All Sizes form makes.
  options.IosAllSizes = true;
  options.SplashBackground = QColor(0xf0, 0xe0, 0xd0);
  options.SplashDarkBackground = QColor(0x01, 0x02, 0x03);
  options.SplashDarkPicture = true;
  const QByteArray png = pngs ? Png(QSize(4, 4), background) : QByteArray();
  std::vector<TProducedFile> produced;
  for (TExportTarget target : {TExportTarget::Android, TExportTarget::Ios, TExportTarget::Web,
                               TExportTarget::Splash, TExportTarget::Desktop})
    for (const TPlannedFile& file : PlanTarget(target, options)) {
      const QString folder = TargetFolder(target);
      const QString path = folder.isEmpty() ? file.Path : folder + u'/' + file.Path;
      produced.push_back({path, file.Kind == TFileKind::Text ? file.Text
                                : pngs && path.endsWith(QStringLiteral(".png"))
                                    ? png
                                    : "picture " + path.toUtf8()});
    }
  // The Windows Store tiles of Tauri's usual set, drawn under Tauri's names.
  for (const QString& name : TauriIconNames({}))
    if (name.endsWith(QStringLiteral(".png")) && WindowsSizedAsset(name.chopped(4))) {
      const QString path = TauriTileProduced(name);
      produced.push_back({path, pngs ? png : "picture " + path.toUtf8()});
    }
  return produced;
}
