#include "engine/icon_bundle.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kBundle = QStringLiteral("AppIcon.icon/");
const QString kBundleJson = QStringLiteral("icon.json");
const QString kBundleEnding = QStringLiteral(".icon");
constexpr int kCanvas = 1024;  // the bundle's canvas, in points; a picture of this side fills it

QJsonObject Layer(const QString& name, const QString& image) {
  return {{QStringLiteral("glass"), false},
          {QStringLiteral("image-name"), image},
          {QStringLiteral("name"), name}};
}

// A group's shadow and translucency, as the icon editor sets them on a new group (the art's),
// or turned off (the background's, which is the canvas itself).
QJsonObject Group(const QJsonObject& layer, bool effects) {
  return {
      {QStringLiteral("layers"), QJsonArray{layer}},
      {QStringLiteral("shadow"),
       QJsonObject{
           {QStringLiteral("kind"), effects ? QStringLiteral("neutral") : QStringLiteral("none")},
           {QStringLiteral("opacity"), effects ? 0.5 : 0}}},
      {QStringLiteral("translucency"), QJsonObject{{QStringLiteral("enabled"), effects},
                                                   {QStringLiteral("value"), effects ? 0.5 : 0}}}};
}

QJsonObject Specialization(const QString& appearance, const QString& value) {
  QJsonObject entry{{QStringLiteral("value"), value}};
  if (!appearance.isEmpty()) entry.insert(QStringLiteral("appearance"), appearance);
  return entry;
}

}  // namespace

bool IsIconBundle(const QString& path) {
  const QFileInfo info(path);
  if (info.isFile())
    return info.fileName() == kBundleJson &&
           info.absoluteDir().dirName().endsWith(kBundleEnding, Qt::CaseInsensitive);
  return info.isDir() && (info.fileName().endsWith(kBundleEnding, Qt::CaseInsensitive) ||
                          QFileInfo(QDir(path).filePath(kBundleJson)).isFile());
}

const QString& IconBundleJsonFile() {
  return kBundleJson;
}

QString IconBundleFolder(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() ? info.absolutePath() : path;
}

QString BundleColor(const QColor& color) {
  const auto c = [](double v) { return QString::number(v, 'f', 5); };
  return QStringLiteral("srgb:%1,%2,%3,%4")
      .arg(c(color.redF()), c(color.greenF()), c(color.blueF()), c(color.alphaF()));
}

QByteArray IconBundleJson(const TIconBundleLayers& layers) {
  QJsonArray groups;  // front first, as the editor lists them
  if (!layers.Foreground.isEmpty()) {
    QJsonObject art = Layer(QStringLiteral("foreground"), layers.Foreground);
    if (!layers.Dark.isEmpty() || !layers.Tinted.isEmpty()) {
      // The default picture and each appearance's own; the name alone is then left out.
      QJsonArray names{Specialization({}, layers.Foreground)};
      if (!layers.Dark.isEmpty()) names.append(Specialization(QStringLiteral("dark"), layers.Dark));
      if (!layers.Tinted.isEmpty())
        names.append(Specialization(QStringLiteral("tinted"), layers.Tinted));
      art.remove(QStringLiteral("image-name"));
      art.insert(QStringLiteral("image-name-specializations"), names);
    }
    groups.append(Group(art, true));
  }
  if (!layers.Background.isEmpty())
    groups.append(Group(Layer(QStringLiteral("background"), layers.Background), false));
  const QJsonObject root{
      {QStringLiteral("fill"), QJsonObject{{QStringLiteral("solid"), BundleColor(layers.Fill)}}},
      {QStringLiteral("groups"), groups},
      {QStringLiteral("supported-platforms"),
       QJsonObject{{QStringLiteral("squares"), QStringLiteral("shared")}}}};
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void PlanIconBundle(const TTargetOptions& options, std::vector<TPlannedFile>& files) {
  if (!options.ForegroundLayer) return;
  TIconBundleLayers layers{options.Background, {}, QStringLiteral("foreground.png")};
  const auto picture = [&](const QString& name, TIconLook look) {
    files.push_back(
        {kBundle + QStringLiteral("Assets/") + name, TFileKind::Png, {{kCanvas, look, {}}}});
  };
  picture(layers.Foreground, TIconLook::BundleArt);
  if (options.BackgroundPicture) {
    layers.Background = QStringLiteral("background.png");
    picture(layers.Background, TIconLook::BundleBack);
  }
  if (options.IosDarkLayer) {
    layers.Dark = QStringLiteral("foreground-dark.png");
    picture(layers.Dark, TIconLook::Dark);
  }
  if (options.IosTintedLayer) {
    layers.Tinted = QStringLiteral("foreground-tinted.png");
    picture(layers.Tinted, TIconLook::Tinted);
  }
  files.push_back(
      {kBundle + QStringLiteral("icon.json"), TFileKind::Text, {}, IconBundleJson(layers)});
}
