#include "integration/project_plan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>
#include <map>

#include "integration/html_edit.h"
#include "integration/json_edit.h"
#include "integration/text_bytes.h"
#include "integration/text_diff.h"
#include "integration/xml_edit.h"

namespace {

const QString AndroidNamespace = QStringLiteral("http://schemas.android.com/apk/res/android");
const char* const Densities[] = {"mdpi", "hdpi", "xhdpi", "xxhdpi", "xxxhdpi"};
// The adaptive icon's layers, as the export names them after its icon.
const char* const Layers[] = {"foreground", "background", "monochrome"};
const char* const IosAppearances[] = {"dark", "tinted"};

QString Join(const QString& dir, const QString& name) {
  return dir.isEmpty() || dir == u'.' ? name : dir + u'/' + name;
}

QString DirOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? QStringLiteral(".") : path.left(slash);
}

class TPlanner {
 public:
  TPlanner(const TProjectMap& map, const std::vector<TProducedFile>& produced,
           const TProjectFiles& files)
      : FMap(map), FFiles(files) {
    for (const TProducedFile& file : produced) FProduced[file.Path] = file.Bytes;
  }

  TProjectPlan Plan() {
    if (FMap.Android) PlanAndroid(*FMap.Android);
    if (FMap.Ios) PlanIos(*FMap.Ios);
    if (FMap.Web) PlanWeb(*FMap.Web);
    if (FMap.Expo) PlanExpo(*FMap.Expo);
    PlanDesktop();
    for (const auto& [path, text] : FEdited) {
      const auto before = FFiles.Read(path);
      if (!before) {
        FSteps[path] = {TPlanAction::Add, path, text, {}};
      } else if (*before == text) {
        FSteps[path] = {TPlanAction::Keep, path, text, {}};
      } else {
        FSteps[path] = {TPlanAction::Edit, path, text, UnifiedDiff(path, *before, text)};
      }
    }
    for (auto& [path, step] : FSteps) FPlan.Steps.push_back(std::move(step));
    return std::move(FPlan);
  }

 private:
  const QByteArray* Produced(const QString& path) const {
    const auto it = FProduced.find(path);
    return it == FProduced.end() ? nullptr : &it->second;
  }

  // A whole file: added, replaced or kept as it is.
  void Put(const QString& path, const QByteArray& bytes) {
    const auto before = FFiles.Read(path);
    const TPlanAction action = !before            ? TPlanAction::Add
                               : *before == bytes ? TPlanAction::Keep
                                                  : TPlanAction::Replace;
    FSteps[path] = {action, path, bytes, {}};
  }
  void Copy(const QString& from, const QString& to) {
    if (const QByteArray* bytes = Produced(from)) Put(to, *bytes);
  }
  // An Android resource file: a resource of that name in another file of the folder (a .webp
  // launcher icon) would make it defined twice, which the build refuses; that one is left as
  // it is, and said.
  void CopyResource(const QString& from, const QString& to) {
    if (!Produced(from)) return;
    const QString base = QFileInfo(to).completeBaseName();
    for (const QString& name : FFiles.List(DirOf(to)))
      if (name != QFileInfo(to).fileName() && QFileInfo(name).completeBaseName() == base) {
        Note(QStringLiteral("%1 is left as it is: the project has this picture as %2")
                 .arg(to, name));
        return;
      }
    Copy(from, to);
  }

  // A text file of the project as the edits so far leave it; nothing when it is missing.
  std::optional<QByteArray> Current(const QString& path) const {
    const auto it = FEdited.find(path);
    return it != FEdited.end() ? std::optional(it->second) : FFiles.Read(path);
  }
  void Note(const QString& text) { FPlan.Notes << text; }
  void NoteNotEditable(const QString& path, const EFileNotEditable& e) {
    Note(QStringLiteral("%1 is left alone: %2").arg(path, e.Message()));
    FPlan.LeftAlone << path;
  }

  void PlanAndroid(const TAndroidPart& part);
  void PlanIos(const TXcodePart& part);
  void PlanIosLaunch(const TXcodePart& part);
  void PlanIosBundle(const TXcodePart& part);
  void FillLaunchSet(const QString& set, bool fills);
  void PlanWeb(const TWebPart& part);
  void PlanExpo(const TExpoPart& part);
  void PlanDesktop();
  // Puts a catalog entry's picture under the name the entry gives, or names it ours.
  void PutEntry(TJsonEdit& json, const QStringList& at, const QString& set, const QString& ours,
                const QByteArray& picture);
  void NoteNoPicture(const QString& contents, int pixels, int entry) {
    Note(QStringLiteral("%1: no picture made for the %2 px entry %3")
             .arg(contents)
             .arg(pixels)
             .arg(entry));
  }
  const QByteArray* DesktopPng(int pixels) const;
  QString ProducedColor(const QString& path, const QString& name) const;
  bool PlanAndroidColor(const TAndroidPart& part, const QString& name, const QByteArray& produced,
                        const QString& folder = QStringLiteral("values"));
  void PlanAndroidSplash(const TAndroidPart& part);
  void PlanAndroidLaunchPictures(const TAndroidPart& part, const TXmlEdit& xml, int style);

  const TProjectMap& FMap;
  const TProjectFiles& FFiles;
  std::map<QString, QByteArray> FProduced;
  std::map<QString, TPlanStep> FSteps;
  std::map<QString, QByteArray> FEdited;
  TProjectPlan FPlan;
};

// --- Android ---------------------------------------------------------------------------------

void TPlanner::PlanAndroid(const TAndroidPart& part) {
  if (!part.Problem.isEmpty()) {
    Note(QStringLiteral("%1; the Android icons are left alone").arg(part.Problem));
    return;
  }
  TResourceRef icon = part.Icon;
  if (icon.IsEmpty()) {
    // A manifest that names no icon gets the usual one.
    icon = {QStringLiteral("mipmap"), QStringLiteral("ic_launcher")};
    try {
      TXmlEdit manifest(Current(part.Manifest).value_or(QByteArray()));
      const int application = manifest.Find(QStringLiteral("manifest/application"));
      QString prefix = manifest.NamespacePrefix(AndroidNamespace);
      if (application < 0 || prefix.isEmpty())
        RaiseNotEditable(manifest.Text(), 0,
                         QStringLiteral("no <application> in the Android namespace"));
      manifest.SetAttribute(application, prefix + QStringLiteral(":icon"), icon.Text());
      FEdited[part.Manifest] = manifest.Text();
    } catch (const EFileNotEditable& e) {
      NoteNotEditable(part.Manifest, e);
      return;
    }
  }
  const TResourceRef& round = part.RoundIcon;
  for (const TResourceRef& ref : {icon, round})
    if (!ref.IsEmpty() && ref.Type != u"mipmap" && ref.Type != u"drawable") {
      Note(QStringLiteral("%1 names its icon %2, which is no picture; the Android icons are left "
                          "alone")
               .arg(part.Manifest, ref.Text()));
      return;
    }

  const QString from = QStringLiteral("android/res/");
  for (const char* density : Densities) {
    const QString d = QString::fromLatin1(density);
    const QString source = from + QStringLiteral("mipmap-") + d + u'/';
    CopyResource(source + QStringLiteral("ic_launcher.png"),
                 Join(part.Res, icon.Type + u'-' + d + u'/' + icon.Name + QStringLiteral(".png")));
    if (!round.IsEmpty())
      CopyResource(
          source + QStringLiteral("ic_launcher_round.png"),
          Join(part.Res, round.Type + u'-' + d + u'/' + round.Name + QStringLiteral(".png")));
    for (const char* layer : Layers)
      CopyResource(
          source + QStringLiteral("ic_launcher_%1.png").arg(QLatin1String(layer)),
          Join(part.Res,
               QStringLiteral("mipmap-%1/%2_%3.png").arg(d, icon.Name, QLatin1String(layer))));
  }

  // The layers are named after the icon, and the round icon shows the same layers.
  auto renamed = [&](QByteArray bytes) {
    return bytes.replace("/ic_launcher_", ('/' + icon.Name + u'_').toUtf8())
        .replace("name=\"ic_launcher_", ("name=\"" + icon.Name + u'_').toUtf8());
  };
  if (const QByteArray* adaptive =
          Produced(from + QStringLiteral("mipmap-anydpi-v26/ic_launcher.xml"))) {
    for (const TResourceRef& ref : {icon, round}) {
      if (ref.IsEmpty()) continue;
      // A project that keeps its adaptive icons in the unversioned folder gets them there.
      const QString plain = ref.Type + QStringLiteral("-anydpi");
      const QString folder =
          FFiles.List(part.Res).contains(plain) &&
                  FFiles.Read(Join(part.Res, plain + u'/' + ref.Name + QStringLiteral(".xml")))
              ? plain
              : ref.Type + QStringLiteral("-anydpi-v26");
      Put(Join(part.Res, folder + u'/' + ref.Name + QStringLiteral(".xml")), renamed(*adaptive));
    }
  }
  if (const QByteArray* color =
          Produced(from + QStringLiteral("values/ic_launcher_background.xml")))
    PlanAndroidColor(part, icon.Name + QStringLiteral("_background"), renamed(*color));
  Copy(QStringLiteral("android/ic_launcher-playstore.png"),
       Join(part.SourceSet, icon.Name + QStringLiteral("-playstore.png")));
  PlanAndroidSplash(part);
}

// The background colour is set where the project defines that name already (a resource
// defined twice fails the build), else in a values file of its own.
bool TPlanner::PlanAndroidColor(const TAndroidPart& part, const QString& name,
                                const QByteArray& produced, const QString& folder) {
  const QString path = QStringLiteral("color[@name='%1']").arg(name);
  QString value;
  try {
    TXmlEdit ours(produced);
    const int color = ours.Find(QStringLiteral("resources/") + path);
    if (color < 0) return false;
    value = ours.Content(color);
  } catch (const EFileNotEditable&) {
    return false;
  }
  const QString values = Join(part.Res, folder);
  const QString own = Join(values, name + QStringLiteral(".xml"));
  QStringList files = FFiles.List(values);
  files.sort();
  for (const QString& file : files) {
    if (!file.endsWith(QStringLiteral(".xml"))) continue;
    const QString filePath = Join(values, file);
    const auto text = Current(filePath);
    if (!text || !text->contains(("\"" + name + "\"").toUtf8())) continue;
    try {
      TXmlEdit xml(*text);
      const int color = xml.Find(QStringLiteral("resources/") + path);
      if (color < 0) continue;
      xml.SetContent(color, value);
      FEdited[filePath] = xml.Text();
      return true;
    } catch (const EFileNotEditable& e) {
      NoteNotEditable(filePath, e);
      return false;
    }
  }
  if (const auto text = Current(own)) {
    // Our file's name, taken by a file of the project's that lacks the colour: it is added.
    try {
      TXmlEdit xml(*text);
      xml.SetContent(xml.Ensure(QStringLiteral("resources/") + path), value);
      FEdited[own] = xml.Text();
    } catch (const EFileNotEditable& e) {
      NoteNotEditable(own, e);
      return false;
    }
    return true;
  }
  Put(own, produced);
  return true;
}

// The size a PNG's header gives; nothing for what is no PNG.
std::optional<QSize> PngSize(const QByteArray& bytes) {
  if (bytes.size() < 24 || !bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.mid(12, 4) != "IHDR")
    return std::nullopt;
  const auto word = [&](int at) {
    return int((uchar(bytes[at]) << 24) | (uchar(bytes[at + 1]) << 16) |
               (uchar(bytes[at + 2]) << 8) | uchar(bytes[at + 3]));
  };
  return QSize(word(16), word(20));
}

QByteArray ColorXml(const QString& name, const QString& value) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n    <color name=\"" +
         EscapeXmlAttribute(name) + "\">" + EscapeXmlText(value) + "</color>\n</resources>\n";
}

// The launch screen: the pictures the launcher's theme shows already, at the sizes the project
// keeps them, and the Android 12 splash icon and colour on that theme. The night look comes
// from the same names in -night folders, so the theme is set once.
void TPlanner::PlanAndroidSplash(const TAndroidPart& part) {
  const QString from = QStringLiteral("android/res/");
  const QByteArray* colors = Produced(from + QStringLiteral("values/splash_colors.xml"));
  if (!colors) return;
  const QString theme = part.LauncherTheme.isEmpty() ? part.ApplicationTheme : part.LauncherTheme;
  if (theme.isEmpty()) {
    Note(QStringLiteral("%1 gives the launcher no theme; the Android launch screen is left alone")
             .arg(part.Manifest));
    return;
  }
  const QString stylePath = QStringLiteral("resources/style[@name='%1']").arg(theme);
  // The theme's file among the values files.
  const QString values = Join(part.Res, QStringLiteral("values"));
  QString themeFile;
  QStringList files = FFiles.List(values);
  files.sort();
  for (const QString& file : files) {
    if (!file.endsWith(QStringLiteral(".xml"))) continue;
    const auto text = Current(Join(values, file));
    if (!text || !text->contains(("\"" + theme + "\"").toUtf8())) continue;
    try {
      if (TXmlEdit(*text).Find(stylePath) >= 0) {
        themeFile = Join(values, file);
        break;
      }
    } catch (const EFileNotEditable& e) {
      NoteNotEditable(Join(values, file), e);
      return;
    }
  }
  if (themeFile.isEmpty()) {
    Note(QStringLiteral("%1 defines no style %2; the Android launch screen is left alone")
             .arg(values, theme));
    return;
  }

  QString light, dark;
  try {
    TXmlEdit ours(*colors);
    light = ours.Content(ours.Find(QStringLiteral("resources/color[@name='splash_background']")));
    dark =
        ours.Content(ours.Find(QStringLiteral("resources/color[@name='splash_background_dark']")));
  } catch (const std::exception&) {
    return;
  }
  const QString color = QStringLiteral("splash_background");
  if (!PlanAndroidColor(part, color, ColorXml(color, light))) return;
  PlanAndroidColor(part, color, ColorXml(color, dark), QStringLiteral("values-night"));
  for (const char* density : Densities) {
    const QString d = QString::fromLatin1(density);
    const QString icon = from + QStringLiteral("drawable-%1/splash_icon").arg(d);
    CopyResource(icon + QStringLiteral(".png"),
                 Join(part.Res, QStringLiteral("drawable-%1/splash_icon.png").arg(d)));
    CopyResource(icon + QStringLiteral("_dark.png"),
                 Join(part.Res, QStringLiteral("drawable-night-%1/splash_icon.png").arg(d)));
  }

  try {
    TXmlEdit base(*Current(themeFile));
    const int style = base.Find(stylePath);
    PlanAndroidLaunchPictures(part, base, style);
    const QString parent = base.Attribute(style, QStringLiteral("parent")).value_or(QString());
    const bool library = parent.section(u'/', -1) == u"Theme.SplashScreen" ||
                         parent.section(u'/', -1).startsWith(QStringLiteral("Theme.SplashScreen."));
    const QString background = QStringLiteral("@color/") + color;
    const QString icon = QStringLiteral("@drawable/splash_icon");
    auto set = [&](TXmlEdit& xml, const QString& item, const QString& value) {
      xml.SetContent(xml.Ensure(stylePath + QStringLiteral("/item[@name='%1']").arg(item)), value);
    };
    if (library) {
      // The splash library's theme takes its own attributes, on every version.
      set(base, QStringLiteral("windowSplashScreenBackground"), background);
      set(base, QStringLiteral("windowSplashScreenAnimatedIcon"), icon);
      // The theme after the launch screen stays the project's choice: an app that sets it in
      // code (a Capacitor app does) would get the wrong one from us.
      FEdited[themeFile] = base.Text();
      return;
    }
    // Android 12's own items: in the theme's values-v31 definition where the project has one,
    // else in a file of ours holding the theme as the project defines it, items and all.
    const QString v31 = Join(part.Res, QStringLiteral("values-v31"));
    QString target = Join(v31, QStringLiteral("splash_theme.xml"));
    QStringList versioned = FFiles.List(v31);
    versioned.sort();
    for (const QString& file : versioned) {
      const auto text = Current(Join(v31, file));
      if (file.endsWith(QStringLiteral(".xml")) && text && TXmlEdit(*text).Find(stylePath) >= 0) {
        target = Join(v31, file);
        break;
      }
    }
    const TXmlElement& element = base.Element(style);
    const QByteArray copy = base.Text().mid(element.Begin, element.End - element.Begin);
    TXmlEdit xml(
        Current(target).value_or("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n    " +
                                 copy + "\n</resources>\n"));
    if (xml.Find(stylePath) < 0) xml.AppendChild(xml.Root(), copy);
    set(xml, QStringLiteral("android:windowSplashScreenBackground"), background);
    set(xml, QStringLiteral("android:windowSplashScreenAnimatedIcon"), icon);
    FEdited[target] = xml.Text();
  } catch (const EFileNotEditable& e) {
    NoteNotEditable(themeFile, e);
  }
}

// The pictures the theme's items name (a Capacitor project's @drawable/splash), in each
// drawable folder that holds one, at its size; the -night folders get the dark look.
void TPlanner::PlanAndroidLaunchPictures(const TAndroidPart& part, const TXmlEdit& xml, int style) {
  const QString prefix = QStringLiteral("@drawable/");
  QStringList folders = FFiles.List(part.Res);
  folders.sort();
  for (int item : xml.Element(style).Children) {
    const QString value = xml.Content(item).trimmed();
    if (!value.startsWith(prefix) || value == u"@drawable/splash_icon") continue;
    const QString name = value.mid(prefix.size()) + QStringLiteral(".png");
    for (const QString& folder : folders) {
      if (folder != u"drawable" && !folder.startsWith(QStringLiteral("drawable-"))) continue;
      const QString path = Join(part.Res, folder + u'/' + name);
      const auto bytes = FFiles.Read(path);
      const auto size = bytes ? PngSize(*bytes) : std::nullopt;
      if (!size) continue;
      TPlanStep step{TPlanAction::Replace, path, {}, {}};
      step.Picture = *size;
      step.Dark = folder.split(u'-').contains(QStringLiteral("night"));
      FSteps[path] = step;
    }
  }
}

// --- iOS -------------------------------------------------------------------------------------

// An icon set entry's size in pixels: its "size" in points times its "scale".
int EntryPixels(const QJsonObject& entry) {
  const double points = entry.value(u"size").toString().section(u'x', 0, 0).toDouble();
  QString scale = entry.value(u"scale").toString();
  scale.chop(scale.endsWith(u'x') ? 1 : 0);
  const double factor = scale.isEmpty() ? 1 : scale.toDouble();
  return int(std::lround(points * factor));
}

QString EntryAppearance(const QJsonObject& entry) {
  for (const QJsonValue& appearance : entry.value(u"appearances").toArray())
    if (appearance.toObject().value(u"appearance").toString() == u"luminosity")
      return appearance.toObject().value(u"value").toString();
  return {};
}

void TPlanner::PlanIos(const TXcodePart& part) {
  if (part.Mac) return;
  PlanIosLaunch(part);
  PlanIosBundle(part);
  const QString from = QStringLiteral("ios/AppIcon.appiconset/");
  if (part.IconSet.isEmpty()) {
    Note(QStringLiteral("%1 has no asset catalog; the iOS icon is left alone").arg(part.Project));
    return;
  }
  const QString contents = Join(part.IconSet, QStringLiteral("Contents.json"));
  const auto text = Current(contents);
  if (!text) {
    // A set that is not there yet is ours whole.
    for (const auto& [path, bytes] : FProduced)
      if (path.startsWith(from) && !path.mid(from.size()).contains(u'/'))
        Put(Join(part.IconSet, path.mid(from.size())), bytes);
    return;
  }
  try {
    TJsonEdit json(*text);
    const int count = json.Size({QStringLiteral("images")});
    if (count < 0) RaiseNotEditable(*text, 0, QStringLiteral("no \"images\" list"));
    bool single = false;
    QStringList present;
    for (int k = 0; k < count; ++k) {
      const QStringList at = {QStringLiteral("images"), QStringLiteral("[%1]").arg(k)};
      const QJsonObject entry = json.Value(at).value_or(QJsonValue()).toObject();
      const int pixels = EntryPixels(entry);
      const QString appearance = EntryAppearance(entry);
      const bool universal = entry.value(u"idiom").toString() == u"universal" && pixels == 1024;
      if (universal && appearance.isEmpty()) single = true;
      if (universal && !appearance.isEmpty()) present << appearance;
      const QString ours = appearance.isEmpty()
                               ? QStringLiteral("AppIcon-%1.png").arg(pixels)
                               : QStringLiteral("AppIcon-%1-%2.png").arg(pixels).arg(appearance);
      const QByteArray* picture = Produced(from + ours);
      if (!picture) {
        NoteNoPicture(contents, pixels, k);
        continue;
      }
      PutEntry(json, at, part.IconSet, ours, *picture);
    }
    // The single-size icon gets its dark and tinted looks beside it.
    for (const char* look : IosAppearances) {
      const QString appearance = QString::fromLatin1(look);
      const QString ours = QStringLiteral("AppIcon-1024-%1.png").arg(appearance);
      const QByteArray* picture = Produced(from + ours);
      if (!single || present.contains(appearance) || !picture) continue;
      json.Append({QStringLiteral("images")},
                  QStringLiteral("{\"appearances\":[{\"appearance\":\"luminosity\",\"value\":"
                                 "\"%1\"}],\"filename\":\"%2\",\"idiom\":\"universal\","
                                 "\"platform\":\"ios\",\"size\":\"1024x1024\"}")
                      .arg(appearance, ours)
                      .toUtf8());
      Put(Join(part.IconSet, ours), *picture);
    }
    FEdited[contents] = json.Text();
  } catch (const EFileNotEditable& e) {
    NoteNotEditable(contents, e);
  }
}

// The layered bundle goes into the app's folder beside the catalog, named after the icon set the
// target builds, as Xcode 26 looks for it. Its folder is no file of a catalog: the target takes it
// once the project names it, which is the user's step in Xcode, said unless the project names it
// already or takes the folder's files as they are (a folder synchronized with the target).
void TPlanner::PlanIosBundle(const TXcodePart& part) {
  const QString from = QStringLiteral("ios/AppIcon.icon/");
  // An Expo app's Xcode project is made from app.json, which names the bundle in assets/.
  if (FMap.Expo || !Produced(from + QStringLiteral("icon.json"))) return;
  // A name the build settings compute ("$(APP_ICON)") or that reaches into other folders is
  // no folder's name here.
  static const QRegularExpression plainName(QStringLiteral("^[^./\\\\$][^/\\\\$]*$"));
  if (!plainName.match(part.IconSetName).hasMatch()) {
    Note(QStringLiteral("%1 names its icon set %2, which is no folder's name; the layered icon "
                        "bundle is not written")
             .arg(part.Project, part.IconSetName));
    return;
  }
  const QString name = part.IconSetName + QStringLiteral(".icon");
  const QString bundle = Join(part.Dir, name);
  for (const auto& [path, bytes] : FProduced)
    if (path.startsWith(from)) Put(Join(bundle, path.mid(from.size())), bytes);
  const QString pbxproj = QString::fromUtf8(
      FFiles.Read(part.Project + QStringLiteral("/project.pbxproj")).value_or(QByteArray()));
  const auto found = [&](const QString& pattern) {
    return QRegularExpression(pattern).match(pbxproj).hasMatch();
  };
  const QString bounded = QStringLiteral("(^|[^\\w.-])%1($|[^\\w.-])");
  if (found(bounded.arg(QRegularExpression::escape(name))) ||
      found(QStringLiteral("isa = PBXFileSystemSynchronizedRootGroup;[^}]*\\bpath = \"?%1\"?;")
                .arg(QRegularExpression::escape(QFileInfo(part.Dir).fileName()))))
    return;
  Note(QStringLiteral("%1: one step left, in Xcode: add this folder to the app's target (File > "
                      "Add Files to \"%2\"..., the app's target ticked). Xcode 26 then builds "
                      "the app's icon from it; older Xcode keeps using %3.appiconset")
           .arg(bundle, QFileInfo(part.Project).completeBaseName(), part.IconSetName));
}

// The launch logo and colour go into the catalog. A storyboard that shows an image set of the
// catalog (a Capacitor project's Splash) gets that set filled; any other is the user's to
// change, so the plan says how, with the text to paste.
void TPlanner::PlanIosLaunch(const TXcodePart& part) {
  const QString from = QStringLiteral("ios/");
  const QString color = QStringLiteral("SplashBackground.colorset/Contents.json");
  if (!Produced(from + color) || part.AssetCatalog.isEmpty()) return;
  Put(Join(part.AssetCatalog, color), *Produced(from + color));
  QString shown;
  bool fills = false;
  if (const auto text =
          part.LaunchStoryboard.isEmpty() ? std::nullopt : Current(part.LaunchStoryboard)) {
    try {
      const TXmlEdit storyboard(*text);
      for (int id = 0; id < storyboard.ElementCount() && shown.isEmpty(); ++id) {
        const QString image = storyboard.Attribute(id, QStringLiteral("image")).value_or(QString());
        if (storyboard.Element(id).Name != "imageView" || image.isEmpty() ||
            !Current(Join(part.AssetCatalog, image + QStringLiteral(".imageset/Contents.json"))))
          continue;
        shown = image;
        // A view that stretches its picture to the screen needs a picture of the screen's size.
        const QString mode =
            storyboard.Attribute(id, QStringLiteral("contentMode")).value_or(QString());
        fills = mode.startsWith(QStringLiteral("scale"));
      }
    } catch (const EFileNotEditable& e) {
      NoteNotEditable(part.LaunchStoryboard, e);
    }
  }
  if (!shown.isEmpty()) {
    FillLaunchSet(Join(part.AssetCatalog, shown + QStringLiteral(".imageset")), fills);
    return;
  }
  const QString set = QStringLiteral("Splash.imageset/");
  for (const auto& [path, bytes] : FProduced)
    if (path.startsWith(from + set)) Put(Join(part.AssetCatalog, path.mid(from.size())), bytes);
  const QByteArray* storyboard = Produced(from + QStringLiteral("LaunchScreen.storyboard"));
  if (!storyboard) return;
  const QString where =
      part.LaunchStoryboard.isEmpty()
          ? QStringLiteral("%1 has no launch storyboard; add %2.storyboard in Xcode")
                .arg(part.Project, part.LaunchStoryboardName.isEmpty()
                                       ? QStringLiteral("LaunchScreen")
                                       : part.LaunchStoryboardName)
          : QStringLiteral(
                "%1 shows no image of the asset catalog; to show the launch logo "
                "(Splash) on its colour (SplashBackground), replace its text")
                .arg(part.LaunchStoryboard);
  Note(where + QStringLiteral(" with this:\n") + QString::fromUtf8(*storyboard).trimmed());
}

// The storyboard's own image set, each entry given our picture of its scale (and the scales it
// lacks added); where the view fills the screen, a launch picture at the size the entry's file
// has, drawn by the apply.
void TPlanner::FillLaunchSet(const QString& set, bool fills) {
  const QString from = QStringLiteral("ios/Splash.imageset/");
  const QString contents = Join(set, QStringLiteral("Contents.json"));
  try {
    TJsonEdit json(*Current(contents));
    const QStringList images = {QStringLiteral("images")};
    const int count = json.Size(images);
    if (count < 0) RaiseNotEditable(json.Text(), 0, QStringLiteral("no \"images\" list"));
    QStringList scales;
    for (int k = 0; k < count; ++k) {
      const QStringList at = {images[0], QStringLiteral("[%1]").arg(k)};
      const QJsonObject entry = json.Value(at).value_or(QJsonValue()).toObject();
      const QString scale = entry.value(u"scale").toString(QStringLiteral("1x"));
      const bool dark = EntryAppearance(entry) == u"dark";
      if (!dark) scales << scale;
      const QString ours = QStringLiteral("Splash%1%2.png")
                               .arg(dark ? QStringLiteral("-dark") : QString(),
                                    scale == u"1x" ? QString() : u'@' + scale);
      QString name = entry.value(u"filename").toString();
      const auto before = name.isEmpty() ? std::nullopt : FFiles.Read(Join(set, name));
      if (fills) {
        const auto size = before ? PngSize(*before) : std::nullopt;
        if (!size) {
          Note(QStringLiteral("%1: entry %2 has no picture to take the size of")
                   .arg(contents)
                   .arg(k));
          continue;
        }
        TPlanStep step{TPlanAction::Replace, Join(set, name), {}, {}};
        step.Picture = *size;
        step.Dark = dark;
        FSteps[step.Path] = step;
        continue;
      }
      const QByteArray* picture = Produced(from + ours);
      if (!picture && dark)
        picture = Produced(from + QString(ours).remove(QStringLiteral("-dark")));
      if (!picture) continue;
      if (name.isEmpty() || name.contains(u'/')) {
        name = ours;
        json.Set(at + QStringList{QStringLiteral("filename")}, QJsonValue(name));
      }
      Put(Join(set, name), *picture);
    }
    if (!fills)
      for (const char* scale : {"1x", "2x", "3x"}) {
        const QString s = QString::fromLatin1(scale);
        const QString suffix = s == u"1x" ? QString() : u'@' + s;
        const QString ours = QStringLiteral("Splash%1.png").arg(suffix);
        if (scales.contains(s) || !Produced(from + ours)) continue;
        // Named after the set, as its own files are.
        const QString name = QFileInfo(set).completeBaseName() + suffix + QStringLiteral(".png");
        json.Append(images, QStringLiteral("{\"idiom\":\"universal\",\"filename\":\"%1\","
                                           "\"scale\":\"%2\"}")
                                .arg(name, s)
                                .toUtf8());
        Put(Join(set, name), *Produced(from + ours));
      }
    FEdited[contents] = json.Text();
  } catch (const EFileNotEditable& e) {
    NoteNotEditable(contents, e);
  }
}

void TPlanner::PutEntry(TJsonEdit& json, const QStringList& at, const QString& set,
                        const QString& ours, const QByteArray& picture) {
  const QStringList key = at + QStringList{QStringLiteral("filename")};
  QString name = json.Value(key).value_or(QJsonValue()).toString();
  if (name.isEmpty() || name.contains(u'/')) {
    name = ours;
    json.Set(key, QJsonValue(name));
  }
  Put(Join(set, name), picture);
}

// --- Web -------------------------------------------------------------------------------------

void TPlanner::PlanWeb(const TWebPart& part) {
  const QString from = QStringLiteral("web/");
  // The icons go beside the manifest; without one, into the public folder a bundler serves
  // from the site's root, or beside the page.
  const QString pageDir = part.IndexHtml.isEmpty() ? QString() : DirOf(part.IndexHtml);
  QString assets = part.Manifest.isEmpty() ? pageDir : DirOf(part.Manifest);
  if (part.Manifest.isEmpty() && pageDir == u"." &&
      FFiles.List(QStringLiteral(".")).contains(QStringLiteral("public")))
    assets = QStringLiteral("public");
  QStringList icons;
  for (const auto& [path, bytes] : FProduced) {
    const QString name = path.mid(from.size());
    if (!path.startsWith(from) || name.contains(u'/') ||
        !(name.endsWith(QStringLiteral(".png")) || name.endsWith(QStringLiteral(".ico"))))
      continue;
    Put(Join(assets, name), bytes);
    icons << name;
  }
  // The startup images beside the icons, in the folder of their own they have in the export.
  const QString startup = from + QStringLiteral("startup/");
  for (const auto& [path, bytes] : FProduced)
    if (path.startsWith(startup) && !path.mid(startup.size()).contains(u'/'))
      Put(Join(assets, path.mid(from.size())), bytes);

  QString manifestName;
  if (const QByteArray* ourIcons = Produced(from + QStringLiteral("manifest-icons.json"))) {
    const QJsonArray entries =
        QJsonDocument::fromJson(*ourIcons).object().value(u"icons").toArray();
    if (part.Manifest.isEmpty()) {
      manifestName = QStringLiteral("manifest.webmanifest");
      Put(Join(assets, manifestName), *ourIcons);
    } else {
      try {
        TJsonEdit json(Current(part.Manifest).value_or(QByteArray()));
        const QStringList list = {QStringLiteral("icons")};
        for (const QJsonValue& value : entries) {
          const QJsonObject entry = value.toObject();
          // Keys in the order a manifest lists them.
          QByteArray text = "{\"src\":" + JsonText(entry.value(u"src")) +
                            ",\"sizes\":" + JsonText(entry.value(u"sizes")) +
                            ",\"type\":" + JsonText(entry.value(u"type"));
          if (entry.contains(u"purpose"))
            text += ",\"purpose\":" + JsonText(entry.value(u"purpose"));
          text += '}';
          // An entry of ours from before is replaced; the project's own entries stay.
          int found = -1;
          for (int k = 0; k < std::max(0, json.Size(list)); ++k) {
            const QString src =
                json.Value({list[0], QStringLiteral("[%1]").arg(k), QStringLiteral("src")})
                    .value_or(QJsonValue())
                    .toString();
            if (QFileInfo(src).fileName() == entry.value(u"src").toString()) found = k;
          }
          if (found >= 0)
            json.Set({list[0], QStringLiteral("[%1]").arg(found)}, text);
          else
            json.Append(list, text);
        }
        FEdited[part.Manifest] = json.Text();
      } catch (const EFileNotEditable& e) {
        NoteNotEditable(part.Manifest, e);
      }
    }
  }

  if (part.IndexHtml.isEmpty()) return;
  // The links as the page reaches the files: beside it, from the site's root for a bundler's
  // public folder, else by the way between the folders.
  QString base;
  if (assets != pageDir) {
    if (pageDir == u"." && (assets == u"public" || assets == u"static"))
      base = QStringLiteral("/");
    else
      base =
          QDir(QStringLiteral("/") + pageDir).relativeFilePath(QStringLiteral("/") + assets) + u'/';
  }
  // A folder's name goes into the page as a URL: percent-encoded, so that a space, '#', '&' or
  // a quote in it can neither end the attribute nor change what the link reaches.
  base = QString::fromLatin1(QUrl::toPercentEncoding(base, "/"));
  QByteArrayList tags;
  if (icons.contains(QStringLiteral("favicon.ico")))
    tags << QStringLiteral("<link rel=\"icon\" href=\"%1favicon.ico\" sizes=\"any\">")
                .arg(base)
                .toUtf8();
  for (const QString& name : icons)
    if (name.startsWith(QStringLiteral("apple-touch-icon")))
      tags << QStringLiteral("<link rel=\"apple-touch-icon\" href=\"%1%2\">")
                  .arg(base, name)
                  .toUtf8();
  if (!manifestName.isEmpty())
    tags << QStringLiteral("<link rel=\"manifest\" href=\"%1%2\">")
                .arg(base, QString::fromLatin1(QUrl::toPercentEncoding(manifestName)))
                .toUtf8();
  try {
    THtmlEdit html(Current(part.IndexHtml).value_or(QByteArray()));
    // The link to the manifest a run before added stays in the block while the manifest does.
    if (manifestName.isEmpty() && !part.Manifest.isEmpty())
      for (const QByteArray& tag : html.Block().value_or(QByteArrayList()))
        if (tag.startsWith("<link rel=\"manifest\"")) tags << tag;
    // The startup images' tags as the export writes them to paste, reaching the images from
    // the page; last, so that the block's order is the same on every run.
    if (const QByteArray* links = Produced(from + QStringLiteral("startup-links.html")))
      for (const QByteArray& line : links->split('\n'))
        if (line.startsWith("<meta ") || line.startsWith("<link "))
          tags << QByteArray(line).replace("href=\"", "href=\"" + base.toUtf8());
    html.SetBlock(tags);
    FEdited[part.IndexHtml] = html.Text();
    for (const QByteArray& own : html.OwnIconLinks())
      Note(QStringLiteral("%1 keeps a link of its own that browsers may prefer to Vantelo's "
                          "icons: %2")
               .arg(part.IndexHtml, QString::fromUtf8(own)));
  } catch (const EFileNotEditable& e) {
    NoteNotEditable(part.IndexHtml, e);
  }
}

// --- Expo ------------------------------------------------------------------------------------

// A colour of a values file the export made, "#RRGGBB"; empty when there is none.
QString TPlanner::ProducedColor(const QString& path, const QString& name) const {
  const QByteArray* bytes = Produced(path);
  if (!bytes) return {};
  try {
    const TXmlEdit xml(*bytes);
    const int color = xml.Find(QStringLiteral("resources/color[@name='%1']").arg(name));
    return color < 0 ? QString() : xml.Content(color).trimmed();
  } catch (const EFileNotEditable&) {
    return {};
  }
}

// app.json names its pictures: each is written where it points into the project (ours in
// assets/ where it names none), and the colours are set beside them.
void TPlanner::PlanExpo(const TExpoPart& part) {
  const auto text = Current(part.AppJson);
  if (!text) return;
  const QString android = QStringLiteral("android/res/");
  try {
    TJsonEdit json(*text);
    // The config is app.json's "expo" object, or the file itself.
    const QStringList top = json.Value({QStringLiteral("expo")}).value_or(QJsonValue()).isObject()
                                ? QStringList{QStringLiteral("expo")}
                                : QStringList();
    const QString base = DirOf(part.AppJson);
    // The pictures are planned only once app.json takes their names.
    std::vector<std::pair<QString, QByteArray>> pictures;
    const auto done = [&] {
      FEdited[part.AppJson] = json.Text();
      for (const auto& [path, bytes] : pictures) Put(path, bytes);
    };
    auto picture = [&](const QString& from, const QStringList& key, const QString& name) {
      const QByteArray* bytes = Produced(from);
      if (!bytes) return;
      QString path = json.Value(top + key).value_or(QJsonValue()).toString();
      if (path.startsWith(QStringLiteral("./"))) path = path.mid(2);
      if (!path.endsWith(QStringLiteral(".png")) || path.startsWith(u'/') ||
          path.split(u'/').contains(QStringLiteral(".."))) {
        path = Join(part.AssetsDir.mid(base == u"." ? 0 : base.size() + 1), name);
        json.Set(top + key, QJsonValue(QStringLiteral("./") + path));
      }
      pictures.emplace_back(Join(base, path), *bytes);
    };
    auto color = [&](const QStringList& key, const QString& value) {
      if (!value.isEmpty()) json.Set(top + key, QJsonValue(value));
    };

    picture(QStringLiteral("ios/AppIcon.appiconset/AppIcon-1024.png"), {QStringLiteral("icon")},
            QStringLiteral("icon.png"));
    const QString adaptive = QStringLiteral("adaptiveIcon");
    for (const char* layer : Layers) {
      const QString l = QString::fromLatin1(layer);
      picture(android + QStringLiteral("mipmap-xxxhdpi/ic_launcher_%1.png").arg(l),
              {QStringLiteral("android"), adaptive, l + QStringLiteral("Image")},
              QStringLiteral("android-icon-%1.png").arg(l));
    }
    // A background of colour alone: a picture the project had would cover it.
    if (!Produced(android + QStringLiteral("mipmap-xxxhdpi/ic_launcher_background.png")))
      json.Remove(top + QStringList{QStringLiteral("android"), adaptive,
                                    QStringLiteral("backgroundImage")});
    color({QStringLiteral("android"), adaptive, QStringLiteral("backgroundColor")},
          ProducedColor(android + QStringLiteral("values/ic_launcher_background.xml"),
                        QStringLiteral("ic_launcher_background")));

    // ios.icon: the layered bundle where the export made one, else the light, dark and tinted
    // looks; a single picture becomes the light one.
    const QStringList iosIcon = {QStringLiteral("ios"), QStringLiteral("icon")};
    const QJsonValue current = json.Value(top + iosIcon).value_or(QJsonValue());
    const QString bundle = QStringLiteral("ios/AppIcon.icon/");
    const QString ourBundle =
        QStringLiteral("./") + Join(part.AssetsDir.mid(base == u"." ? 0 : base.size() + 1),
                                    QStringLiteral("AppIcon.icon"));
    if (Produced(bundle + QStringLiteral("icon.json")) &&
        (!current.isString() || current.toString().endsWith(QStringLiteral(".png")) ||
         current.toString() == ourBundle)) {
      json.Set(top + iosIcon, QJsonValue(ourBundle));
      for (const auto& [path, bytes] : FProduced)
        if (path.startsWith(bundle))
          pictures.emplace_back(Join(base, ourBundle.mid(2) + u'/' + path.mid(bundle.size())),
                                bytes);
    } else if (current.isString() && !current.toString().endsWith(QStringLiteral(".png")) &&
               current.toString() != ourBundle) {
      Note(QStringLiteral("%1: ios.icon names %2, which is left as it is")
               .arg(part.AppJson, current.toString()));
    } else {
      if (current.isString()) json.Set(top + iosIcon, "{\"light\":" + JsonText(current) + '}');
      picture(QStringLiteral("ios/AppIcon.appiconset/AppIcon-1024.png"),
              iosIcon + QStringList{QStringLiteral("light")}, QStringLiteral("ios-icon-light.png"));
      for (const char* look : IosAppearances)
        picture(
            QStringLiteral("ios/AppIcon.appiconset/AppIcon-1024-%1.png").arg(QLatin1String(look)),
            iosIcon + QStringList{QString::fromLatin1(look)},
            QStringLiteral("ios-icon-%1.png").arg(QLatin1String(look)));
    }

    // The splash plugin's options: its entry in "plugins", made where it is missing.
    const QString splashPath = android + QStringLiteral("drawable-xxxhdpi/splash_icon");
    if (!Produced(splashPath + QStringLiteral(".png"))) return done();
    const QString plugin = QStringLiteral("expo-splash-screen");
    const QStringList plugins = top + QStringList{QStringLiteral("plugins")};
    const QString colors = android + QStringLiteral("values/splash_colors.xml");
    const QString light = ProducedColor(colors, QStringLiteral("splash_background"));
    const QByteArray withOptions =
        "[" + JsonText(plugin) + ",{\"backgroundColor\":" + JsonText(light) + "}]";
    int found = -1;
    for (int k = 0; k < std::max(0, json.Size(plugins)) && found < 0; ++k) {
      const QStringList at = plugins + QStringList{QStringLiteral("[%1]").arg(k)};
      const QJsonValue entry = json.Value(at).value_or(QJsonValue());
      if (entry.toString() == plugin) json.Set(at, withOptions);
      if (entry.toString() == plugin || entry.toArray().first().toString() == plugin) found = k;
    }
    if (found < 0) {
      found = std::max(0, json.Size(plugins));
      json.Append(plugins, withOptions);
    }
    const QStringList entry = plugins + QStringList{QStringLiteral("[%1]").arg(found)};
    if (json.Size(entry) < 2) json.Append(entry, "{\"backgroundColor\":" + JsonText(light) + '}');
    QStringList options = entry + QStringList{QStringLiteral("[1]")};
    options = options.mid(top.size());
    picture(splashPath + QStringLiteral(".png"), options + QStringList{QStringLiteral("image")},
            QStringLiteral("splash-icon.png"));
    color(options + QStringList{QStringLiteral("backgroundColor")}, light);
    const QStringList dark = options + QStringList{QStringLiteral("dark")};
    picture(Produced(splashPath + QStringLiteral("_dark.png"))
                ? splashPath + QStringLiteral("_dark.png")
                : splashPath + QStringLiteral(".png"),
            dark + QStringList{QStringLiteral("image")}, QStringLiteral("splash-icon-dark.png"));
    color(dark + QStringList{QStringLiteral("backgroundColor")},
          ProducedColor(colors, QStringLiteral("splash_background_dark")));
    done();
  } catch (const EFileNotEditable& e) {
    NoteNotEditable(part.AppJson, e);
  }
}

// --- Desktop: Tauri's icons/, Flutter's Windows and macOS folders ------------------------------

// The desktop export's picture of that size, whatever name it gave the icon.
const QByteArray* TPlanner::DesktopPng(int pixels) const {
  const QString folder = QStringLiteral("desktop/hicolor/%1x%1/apps/").arg(pixels);
  for (const auto& [path, bytes] : FProduced)
    if (path.startsWith(folder) && path.endsWith(QStringLiteral(".png")) &&
        !path.mid(folder.size()).contains(u'/'))
      return &bytes;
  return nullptr;
}

void TPlanner::PlanDesktop() {
  const QByteArray* ico = nullptr;
  const QByteArray* icns = nullptr;
  for (const auto& [path, bytes] : FProduced)
    if (path.startsWith(QStringLiteral("desktop/")) && !path.mid(8).contains(u'/')) {
      if (path.endsWith(QStringLiteral(".ico"))) ico = &bytes;
      if (path.endsWith(QStringLiteral(".icns"))) icns = &bytes;
    }
  if (!ico && !icns && !DesktopPng(32)) return;

  if (!FMap.WindowsResources.isEmpty() && ico)
    Put(Join(FMap.WindowsResources, QStringLiteral("app_icon.ico")), *ico);

  if (FMap.Tauri) {
    const TTauriPart& part = *FMap.Tauri;
    QStringList missing;
    for (const QString& name : TauriIconNames(part)) {
      const QString path = Join(part.IconsDir, name);
      if (name.endsWith(QStringLiteral(".ico")) && ico) {
        Put(path, *ico);
        continue;
      }
      if (name.endsWith(QStringLiteral(".icns")) && icns) {
        Put(path, *icns);
        continue;
      }
      // "128x128@2x.png" is 256 pixels; "icon.png" the largest the desktop has.
      int pixels = name == u"icon.png" ? 512 : 0;
      const QString base = QFileInfo(name).completeBaseName();
      const QStringList sides = base.section(u'@', 0, 0).split(u'x');
      if (sides.size() == 2 && sides[0] == sides[1])
        pixels = sides[0].toInt() * (base.endsWith(QStringLiteral("@2x")) ? 2 : 1);
      // The Windows Store tiles (Square*Logo.png, StoreLogo.png), drawn under these names.
      const QByteArray* picture =
          name.endsWith(QStringLiteral(".png")) && pixels > 0 ? DesktopPng(pixels) : nullptr;
      if (!picture) picture = Produced(TauriTileProduced(name));
      if (picture)
        Put(path, *picture);
      else
        missing << name;
    }
    if (!missing.isEmpty())
      Note(QStringLiteral("%1: no picture made for %2; left as they are")
               .arg(part.IconsDir, missing.join(QStringLiteral(", "))));
  }

  if (FMap.Mac && !FMap.Mac->IconSet.isEmpty()) {
    const QString contents = Join(FMap.Mac->IconSet, QStringLiteral("Contents.json"));
    const auto text = Current(contents);
    if (!text) return;
    try {
      TJsonEdit json(*text);
      const int count = json.Size({QStringLiteral("images")});
      if (count < 0) RaiseNotEditable(*text, 0, QStringLiteral("no \"images\" list"));
      for (int k = 0; k < count; ++k) {
        const QStringList at = {QStringLiteral("images"), QStringLiteral("[%1]").arg(k)};
        const int pixels = EntryPixels(json.Value(at).value_or(QJsonValue()).toObject());
        // The macOS set's picture on its rounded body, else the desktop's of that size.
        const QByteArray* picture =
            Produced(QStringLiteral("macos/AppIcon.appiconset/AppIcon-%1.png").arg(pixels));
        if (!picture) picture = DesktopPng(pixels);
        if (!picture) {
          NoteNoPicture(contents, pixels, k);
          continue;
        }
        PutEntry(json, at, FMap.Mac->IconSet, QStringLiteral("app_icon_%1.png").arg(pixels),
                 *picture);
      }
      FEdited[contents] = json.Text();
    } catch (const EFileNotEditable& e) {
      NoteNotEditable(contents, e);
    }
  }
}

}  // namespace

QStringList TauriIconNames(const TTauriPart& part) {
  QStringList names;
  for (const QString& path : part.BundleIcons)
    if (DirOf(path) == part.IconsDir) names << path.mid(part.IconsDir.size() + 1);
  for (const char* name :
       {"32x32.png", "128x128.png", "128x128@2x.png", "icon.png", "icon.icns", "icon.ico",
        "Square30x30Logo.png", "Square44x44Logo.png", "Square71x71Logo.png", "Square89x89Logo.png",
        "Square107x107Logo.png", "Square142x142Logo.png", "Square150x150Logo.png",
        "Square284x284Logo.png", "Square310x310Logo.png", "StoreLogo.png"})
    if (!names.contains(QLatin1String(name))) names << QString::fromLatin1(name);
  return names;
}

QString TauriTileProduced(const QString& name) {
  return QStringLiteral("windows/Assets/") + name;
}

TProjectFiles::~TProjectFiles() = default;

std::optional<QByteArray> TDiskProjectFiles::Read(const QString& path) const {
  QFile file(Join(FRoot, path));
  if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

QStringList TDiskProjectFiles::List(const QString& dir) const {
  return QDir(Join(FRoot, dir))
      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

const TPlanStep* TProjectPlan::Step(const QString& path) const {
  for (const TPlanStep& step : Steps)
    if (step.Path == path) return &step;
  return nullptr;
}

bool TProjectPlan::Changes() const {
  return std::any_of(Steps.begin(), Steps.end(),
                     [](const TPlanStep& step) { return step.Action != TPlanAction::Keep; });
}

QString TPlanStep::Line() const {
  const char* word = Action == TPlanAction::Add       ? "add    "
                     : Action == TPlanAction::Replace ? "replace"
                     : Action == TPlanAction::Edit    ? "edit   "
                     : Action == TPlanAction::Remove  ? "remove "
                                                      : "keep   ";
  QString line = QString::fromLatin1(word) + u' ' + Path;
  if (Picture.isValid())
    line += QStringLiteral(" (a %1x%2 launch picture%3)")
                .arg(Picture.width())
                .arg(Picture.height())
                .arg(Dark ? QStringLiteral(", dark") : QString());
  return line;
}

QString TProjectPlan::Text() const {
  QString out;
  for (const TPlanStep& step : Steps) out += step.Line() + u'\n';
  for (const QString& note : Notes) out += note + u'\n';
  for (const TPlanStep& step : Steps)
    if (step.Action == TPlanAction::Edit) out += QString::fromUtf8(step.Diff);
  return out;
}

TProjectPlan PlanIcons(const TProjectMap& map, const std::vector<TProducedFile>& produced,
                       const TProjectFiles& files) {
  return TPlanner(map, produced, files).Plan();
}
