#include "integration/project_plan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
  }

  void PlanAndroid(const TAndroidPart& part);
  void PlanIos(const TXcodePart& part);
  void PlanWeb(const TWebPart& part);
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
      if (base.Find(stylePath + QStringLiteral("/item[@name='postSplashScreenTheme']")) < 0) {
        if (!part.ApplicationTheme.isEmpty() && part.ApplicationTheme != theme)
          set(base, QStringLiteral("postSplashScreenTheme"),
              QStringLiteral("@style/") + part.ApplicationTheme);
        else
          Note(QStringLiteral("%1: %2 names no theme for after the launch screen; "
                              "postSplashScreenTheme is for the project to set")
                   .arg(themeFile, theme));
      }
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
                               : QStringLiteral("AppIcon-1024-%1.png").arg(appearance);
      const QByteArray* picture = Produced(from + ours);
      if (!picture) {
        Note(QStringLiteral("%1: no picture made for the %2 px entry %3")
                 .arg(contents)
                 .arg(pixels)
                 .arg(k));
        continue;
      }
      QString name = entry.value(u"filename").toString();
      if (name.isEmpty() || name.contains(u'/')) {
        name = ours;
        json.Set(at + QStringList{QStringLiteral("filename")}, QJsonValue(name));
      }
      Put(Join(part.IconSet, name), *picture);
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
    tags
        << QStringLiteral("<link rel=\"manifest\" href=\"%1%2\">").arg(base, manifestName).toUtf8();
  try {
    THtmlEdit html(Current(part.IndexHtml).value_or(QByteArray()));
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

}  // namespace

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

QString TProjectPlan::Text() const {
  QString out;
  for (const TPlanStep& step : Steps) {
    const char* word = step.Action == TPlanAction::Add       ? "add    "
                       : step.Action == TPlanAction::Replace ? "replace"
                       : step.Action == TPlanAction::Edit    ? "edit   "
                                                             : "keep   ";
    out += QString::fromLatin1(word) + u' ' + step.Path;
    if (step.Picture.isValid())
      out += QStringLiteral(" (a %1x%2 launch picture%3)")
                 .arg(step.Picture.width())
                 .arg(step.Picture.height())
                 .arg(step.Dark ? QStringLiteral(", dark") : QString());
    out += u'\n';
  }
  for (const QString& note : Notes) out += note + u'\n';
  for (const TPlanStep& step : Steps)
    if (step.Action == TPlanAction::Edit) out += QString::fromUtf8(step.Diff);
  return out;
}

TProjectPlan PlanIcons(const TProjectMap& map, const std::vector<TProducedFile>& produced,
                       const TProjectFiles& files) {
  return TPlanner(map, produced, files).Plan();
}
