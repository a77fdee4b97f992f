/*
 * Finds which kind of app project a folder holds and where its Android, Apple, web, Tauri, Expo
 * and Windows icon parts lie. MapProject settles the layout from marker files at the root, asks a
 * TMapper for the parts at that layout's usual places, lets the user's overrides replace them, and
 * throws ENotAnAppProject when nothing is left. TMapper only reads the disk and hands back parts
 * by value; its paths are relative to the root, '/'-separated, with "." for the root itself. A
 * manifest or plist that cannot be read or parsed does not stop the mapping: it leaves a Problem
 * text in its part, which TProjectMap::Problems gathers.
 */
#include "integration/project_map.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cctype>

namespace {

// Attributes are looked up by this URI and not by the "android:" prefix, so a manifest that binds
// another prefix to it reads the same.
const QString AndroidNamespace = QStringLiteral("http://schemas.android.com/apk/res/android");

// Manifests, plists and configs are small; anything larger is not one of them.
constexpr qint64 MaxMarkerBytes = 4 * 1024 * 1024;

// Holds nothing but the root, and its methods are const, so the lookups can run in any order and
// be repeated. A part that is not there is nullopt, not an error; MapProject decides whether that
// matters.
class TMapper {
 public:
  explicit TMapper(QString root) : FRoot(std::move(root)) {}

  QString Abs(const QString& rel) const {
    return rel.isEmpty() || rel == u'.' ? FRoot : FRoot + u'/' + rel;
  }
  // Drops a "." folder instead of writing "./name", so that one file has one spelling: Join(".",
  // "app") is "app". FindAndroid compares such paths as text.
  QString Join(const QString& dir, const QString& name) const {
    return dir.isEmpty() || dir == u'.' ? name : dir + u'/' + name;
  }
  // Cleans the path before making it relative, which also resolves "..": under root /p,
  // "/p/ios/../web" becomes "web". A path outside the root comes out starting with "..", which
  // FindWeb uses to refuse it.
  QString Rel(const QString& absolute) const {
    const QString rel = QDir(FRoot).relativeFilePath(QDir::cleanPath(absolute));
    return rel.isEmpty() ? QStringLiteral(".") : rel;
  }
  // A user's path (relative to the root or absolute) as a map path.
  QString UserPath(const QString& path) const {
    return Rel(QDir::isAbsolutePath(path) ? path : FRoot + u'/' + path);
  }
  bool IsFile(const QString& rel) const { return QFileInfo(Abs(rel)).isFile(); }
  bool IsDir(const QString& rel) const { return QFileInfo(Abs(rel)).isDir(); }

  // A missing file has size 0, passes the size test and then fails to open, so it gives nullopt.
  // An empty file gives an empty array instead; callers can tell the two apart.
  std::optional<QByteArray> Read(const QString& rel) const {
    QFile file(Abs(rel));
    if (file.size() > MaxMarkerBytes || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
  }
  // Takes strict JSON with an object at the top. Comments, TOML or a script give nullopt just as a
  // missing file does, so callers may pass a config of any format and keep their defaults.
  std::optional<QJsonObject> ReadJsonObject(const QString& rel) const {
    const auto bytes = Read(rel);
    if (!bytes) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
  }

  std::optional<TAndroidPart> FindAndroid(const QString& dir) const;
  std::optional<TAndroidPart> AndroidOverride(const QString& dir) const;
  std::optional<TXcodePart> FindXcode(const QString& dir, bool mac) const;
  std::optional<TWebPart> FindWeb(const QStringList& pageDirs) const;
  TTauriPart MakeTauri(const QString& config) const;

 private:
  // The manifest alone is not enough: a Gradle build file, Groovy or Kotlin, must lie beside src.
  bool IsAndroidModule(const QString& dir) const {
    return IsFile(Join(dir, QStringLiteral("src/main/AndroidManifest.xml"))) &&
           (IsFile(Join(dir, QStringLiteral("build.gradle"))) ||
            IsFile(Join(dir, QStringLiteral("build.gradle.kts"))));
  }
  bool AppliesApplicationPlugin(const QString& module) const;
  TAndroidPart MakeAndroid(const QString& module, const QString& sourceSet) const;
  void ReadManifest(TAndroidPart& part) const;
  void ReadInfoPlist(TXcodePart& part) const;
  QString FindAssetCatalog(const QString& srcRoot, const QString& iconSet,
                           const QByteArray& pbxproj) const;
  QString FindManifestFile(const QString& dir) const;

  QString FRoot;
};

// "@style/AppTheme" -> "AppTheme", "@android:style/Theme.X" -> "android:Theme.X".
QString StyleName(const QString& reference) {
  // A reference that does not have this form, such as "?attr/x", is returned trimmed but otherwise
  // as written.
  static const QRegularExpression style(QStringLiteral("^@(?:([A-Za-z0-9_.]+):)?style/(.+)$"));
  const auto match = style.match(reference.trimmed());
  if (!match.hasMatch()) return reference.trimmed();
  return match.captured(1).isEmpty() ? match.captured(2)
                                     : match.captured(1) + u':' + match.captured(2);
}

// "@mipmap/ic_launcher" gives {"mipmap", "ic_launcher"}. A reference with a package, such as
// "@android:drawable/x", does not match because of its colon and gives an empty reference, as an
// absent attribute does.
TResourceRef ResourceRef(const QString& reference) {
  static const QRegularExpression resource(QStringLiteral("^@([A-Za-z]+)/([A-Za-z0-9_.]+)$"));
  const auto match = resource.match(reference.trimmed());
  if (!match.hasMatch()) return {};
  return {match.captured(1), match.captured(2)};
}

QString AndroidAttribute(const QXmlStreamAttributes& attributes, const char* name) {
  return attributes.value(AndroidNamespace, QLatin1String(name)).toString();
}

// A plain text search of the build files, not a parse, so a mention anywhere counts. The shorter
// text also matches a version catalog's alias such as libs.plugins.android.application.
bool TMapper::AppliesApplicationPlugin(const QString& module) const {
  for (const char* name : {"build.gradle", "build.gradle.kts"}) {
    const auto text = Read(Join(module, QString::fromLatin1(name)));
    if (text &&
        (text->contains("com.android.application") || text->contains("android.application")))
      return true;
  }
  return false;
}

// `dir` may be the module itself or the Gradle project one level above its modules; deeper modules
// are not looked for.
std::optional<TAndroidPart> TMapper::FindAndroid(const QString& dir) const {
  if (!IsDir(dir)) return std::nullopt;
  if (IsAndroidModule(dir)) return MakeAndroid(dir, Join(dir, QStringLiteral("src/main")));
  // A Gradle project holding modules: "app" first, then an application module, then any.
  QStringList modules;
  // Sorted by name, so the same module is picked on every machine when several would do.
  const QStringList children =
      QDir(Abs(dir)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& child : children)
    if (IsAndroidModule(Join(dir, child))) modules << Join(dir, child);
  if (modules.isEmpty()) return std::nullopt;
  // The first module by name stands unless "app" or a module with the application plugin is found
  // below.
  QString module = modules.front();
  if (modules.contains(Join(dir, QStringLiteral("app")))) {
    module = Join(dir, QStringLiteral("app"));
  } else {
    for (const QString& candidate : modules)
      if (AppliesApplicationPlugin(candidate)) {
        module = candidate;
        break;
      }
  }
  return MakeAndroid(module, Join(module, QStringLiteral("src/main")));
}

// Accepts what FindAndroid accepts and, failing that, a source set folder. For
// "android/app/src/free" the parent must be named "src" and the folder above it, "android/app",
// must be a module; resources then go to "android/app/src/free/res".
std::optional<TAndroidPart> TMapper::AndroidOverride(const QString& dir) const {
  if (!IsDir(dir)) return std::nullopt;
  if (auto part = FindAndroid(dir)) return part;
  // A source set: src/main itself, or a flavour's beside it (its manifest is optional).
  const QFileInfo info(Abs(dir));
  const QString srcDir = Rel(info.absolutePath());
  if (QFileInfo(Abs(srcDir)).fileName() != u"src") return std::nullopt;
  const QString module = Rel(QFileInfo(Abs(srcDir)).absolutePath());
  if (!IsAndroidModule(module)) return std::nullopt;
  // The module's src/main manifest is read first and stays in force when the source set has none.
  // Where it has one, ReadManifest clears the icons and themes before reading, so the part holds
  // the values of one manifest and not a mix.
  TAndroidPart part = MakeAndroid(module, dir);
  if (IsFile(Join(dir, QStringLiteral("AndroidManifest.xml")))) {
    part.Manifest = Join(dir, QStringLiteral("AndroidManifest.xml"));
    ReadManifest(part);
  }
  return part;
}

// The manifest comes from the module's src/main while the resources come from the source set; the
// two differ for a flavour. Whether the res folder exists is not checked here.
TAndroidPart TMapper::MakeAndroid(const QString& module, const QString& sourceSet) const {
  TAndroidPart part;
  part.Module = module;
  part.SourceSet = sourceSet;
  part.Manifest = Join(module, QStringLiteral("src/main/AndroidManifest.xml"));
  part.Res = Join(sourceSet, QStringLiteral("res"));
  ReadManifest(part);
  return part;
}

// Fills the icons and themes from part.Manifest, which must be set before the call. It can be
// called again on the same part, since everything it sets is reset first.
void TMapper::ReadManifest(TAndroidPart& part) const {
  part.Icon = part.RoundIcon = {};
  part.ApplicationTheme = part.LauncherTheme = part.Problem = QString();
  const auto bytes = Read(part.Manifest);
  if (!bytes) {
    part.Problem = QStringLiteral("%1 cannot be read").arg(part.Manifest);
    return;
  }
  QXmlStreamReader xml(*bytes);
  QString activityTheme;
  QString launcherActivityTheme;
  // The reader sees one element at a time, so these carry what the enclosing activity and intent
  // filter have shown so far. The launcher is known only once the filter has closed, hence the
  // activity's theme is held until its end tag.
  bool inActivity = false, sawLauncher = false, launcherFound = false;
  bool isMain = false, isLauncher = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const auto attributes = xml.attributes();
      const QStringView name = xml.name();
      if (name == u"application") {
        part.Icon = ResourceRef(AndroidAttribute(attributes, "icon"));
        part.RoundIcon = ResourceRef(AndroidAttribute(attributes, "roundIcon"));
        part.ApplicationTheme = StyleName(AndroidAttribute(attributes, "theme"));
      } else if (name == u"activity" || name == u"activity-alias") {
        inActivity = true;
        sawLauncher = false;
        activityTheme = StyleName(AndroidAttribute(attributes, "theme"));
      } else if (name == u"intent-filter") {
        // MAIN and LAUNCHER must stand in the same filter to make a launcher entry, so each filter
        // starts afresh. This also forgets action elements met outside a filter, such as those
        // under queries.
        isMain = isLauncher = false;
      } else if (name == u"action") {
        // Gathered with |= because a filter may list several actions, and a later one must not
        // undo a match.
        isMain |= AndroidAttribute(attributes, "name") == u"android.intent.action.MAIN";
      } else if (name == u"category") {
        isLauncher |= AndroidAttribute(attributes, "name") == u"android.intent.category.LAUNCHER";
      }
    } else if (xml.isEndElement()) {
      const QStringView name = xml.name();
      if (name == u"intent-filter") {
        sawLauncher |= isMain && isLauncher;
      } else if ((name == u"activity" || name == u"activity-alias") && inActivity) {
        inActivity = false;
        // The first launcher activity or alias in the file decides; later ones are ignored, even
        // when the first names no theme.
        if (sawLauncher && !launcherFound) {
          launcherFound = true;
          launcherActivityTheme = activityTheme;
        }
      }
    }
  }
  // A parse error ends the loop with part of the file read. The part is rebuilt with its four
  // paths alone, so that half-read icons and themes are not taken for the manifest's own.
  if (xml.hasError()) {
    part = TAndroidPart{part.Module, part.SourceSet, part.Manifest, part.Res};
    part.Problem = QStringLiteral("%1 does not parse: %2 on line %3")
                       .arg(part.Manifest, xml.errorString())
                       .arg(xml.lineNumber());
    return;
  }
  // An activity without a theme of its own takes the application's, as Android does at run time.
  part.LauncherTheme =
      launcherActivityTheme.isEmpty() ? part.ApplicationTheme : launcherActivityTheme;
}

// `dir` is a folder holding the project or the .xcodeproj itself. The steps depend on each other:
// the icon set's name picks the catalog, the catalog gives the folder, the folder may give the
// Info.plist, and the plist may name the storyboard.
std::optional<TXcodePart> TMapper::FindXcode(const QString& dir, bool mac) const {
  QString project;
  if (dir.endsWith(QStringLiteral(".xcodeproj"))) {
    project = dir;
  } else {
    if (!IsDir(dir)) return std::nullopt;
    const QStringList projects = QDir(Abs(dir)).entryList(
        {QStringLiteral("*.xcodeproj")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Pods.xcodeproj is CocoaPods' own project and holds no app, so it is passed over; the first
    // other one by name that has a project.pbxproj is used.
    for (const QString& name : projects)
      if (name != u"Pods.xcodeproj" &&
          IsFile(Join(dir, name + QStringLiteral("/project.pbxproj")))) {
        project = Join(dir, name);
        break;
      }
  }
  if (project.isEmpty()) return std::nullopt;
  const auto pbxproj = Read(project + QStringLiteral("/project.pbxproj"));
  if (!pbxproj) return std::nullopt;

  TXcodePart part;
  part.Mac = mac;
  part.Project = project;
  // Build settings are the same in every configuration of an app target; the first is taken.
  auto setting = [&](const char* key) {
    // Takes the value with or without quotes: both KEY = AppIcon; and KEY = "AppIcon"; give
    // AppIcon. A key with a condition after it, such as KEY[sdk=...], does not match, and a
    // missing key gives an empty string.
    const QRegularExpression pattern(
        QStringLiteral("\\b%1\\s*=\\s*\"?([^\";\\n]*)\"?\\s*;").arg(QString::fromLatin1(key)));
    return pattern.match(QString::fromUtf8(*pbxproj)).captured(1).trimmed();
  };
  // The folder holding the project is Xcode's default SRCROOT, so the paths in the settings are
  // joined to it.
  const QString srcRoot = Rel(QFileInfo(Abs(project)).absolutePath());
  part.IconSetName = setting("ASSETCATALOG_COMPILER_APPICON_NAME");
  if (part.IconSetName.isEmpty()) part.IconSetName = QStringLiteral("AppIcon");
  QString plist = setting("INFOPLIST_FILE");
  // Paths are joined to srcRoot below, which makes the prefix redundant:
  // "$(SRCROOT)/App/Info.plist" becomes "App/Info.plist".
  plist.remove(QStringLiteral("$(SRCROOT)/"));
  plist.remove(QStringLiteral("${SRCROOT}/"));
  // A value with another build variable in it cannot be resolved here and is left out; the
  // fallback to Info.plist in part.Dir may still find the file. Rel(Abs(...)) removes any ".."
  // from the path.
  if (!plist.isEmpty() && !plist.contains(u'$') && IsFile(Join(srcRoot, plist)))
    part.InfoPlist = Rel(Abs(Join(srcRoot, plist)));

  part.AssetCatalog = FindAssetCatalog(srcRoot, part.IconSetName, *pbxproj);
  if (!part.AssetCatalog.isEmpty()) {
    // The path the icon set has or would have: FindAssetCatalog may return a catalog without this
    // set, so the folder need not exist.
    part.IconSet = part.AssetCatalog + u'/' + part.IconSetName + QStringLiteral(".appiconset");
    part.Dir = Rel(QFileInfo(Abs(part.AssetCatalog)).absolutePath());
  } else if (!part.InfoPlist.isEmpty()) {
    part.Dir = Rel(QFileInfo(Abs(part.InfoPlist)).absolutePath());
  } else {
    part.Dir = srcRoot;
  }
  // Needs part.Dir, so it must come after the catalog has been placed.
  if (part.InfoPlist.isEmpty() && IsFile(Join(part.Dir, QStringLiteral("Info.plist"))))
    part.InfoPlist = Join(part.Dir, QStringLiteral("Info.plist"));
  // Projects whose Info.plist is generated name the storyboard among the build settings.
  part.LaunchStoryboardName = setting("INFOPLIST_KEY_UILaunchStoryboardName");
  // Runs after the build setting is taken, so that a name in the plist replaces it and the setting
  // stands where the plist has none.
  if (!part.InfoPlist.isEmpty()) ReadInfoPlist(part);
  // When no file is found, LaunchStoryboardName keeps the name and LaunchStoryboard stays empty,
  // so the two can be told apart.
  if (!part.LaunchStoryboardName.isEmpty()) {
    const QString file = part.LaunchStoryboardName + QStringLiteral(".storyboard");
    // Beside the catalog, or beside Info.plist where the two are apart.
    QStringList dirs = {part.Dir};
    if (!part.InfoPlist.isEmpty()) dirs << Rel(QFileInfo(Abs(part.InfoPlist)).absolutePath());
    QStringList candidates;
    // In each folder the plain file comes before the one in Base.lproj, and the catalog's folder
    // comes before the plist's.
    for (const QString& dir : dirs)
      candidates << Join(dir, file) << Join(dir, "Base.lproj/" + file);
    for (const QString& candidate : candidates)
      if (IsFile(candidate)) {
        part.LaunchStoryboard = candidate;
        break;
      }
  }
  return part;
}

// Returns an empty string when there is no catalog. A returned catalog need not hold the icon set,
// since the later choices look at the file name or take the first one found.
QString TMapper::FindAssetCatalog(const QString& srcRoot, const QString& iconSet,
                                  const QByteArray& pbxproj) const {
  // Catalog paths in a project file are relative to groups; the catalogs on disk near the
  // project are searched instead, the one holding the icon set first, then one the project
  // names.
  QStringList catalogs;
  // Searches three levels of folders: from srcRoot at depth 1, A/B/X.xcassets is found but
  // A/B/C/X.xcassets is not. The skipped folders hold dependencies and build output, whose
  // catalogs are not the app's. A std::function is used so that the lambda can call itself.
  const std::function<void(const QString&, int)> walk = [&](const QString& dir, int depth) {
    const QStringList children =
        QDir(Abs(dir)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& child : children) {
      if (child.endsWith(QStringLiteral(".xcassets"))) {
        catalogs << Join(dir, child);
      } else if (depth < 3 && !child.startsWith(u'.') && child != u"Pods" && child != u"build" &&
                 child != u"DerivedData" && child != u"node_modules" &&
                 !child.endsWith(QStringLiteral(".xcodeproj")) &&
                 !child.endsWith(QStringLiteral(".xcworkspace"))) {
        walk(Join(dir, child), depth + 1);
      }
    }
  };
  walk(srcRoot, 1);
  for (const QString& catalog : catalogs)
    if (IsDir(catalog + u'/' + iconSet + QStringLiteral(".appiconset"))) return catalog;
  // Compares the bare file name, such as "Assets.xcassets", so two catalogs of the same name both
  // match and the first in walk order is returned.
  for (const QString& catalog : catalogs)
    if (pbxproj.contains(QFileInfo(catalog).fileName().toUtf8())) return catalog;
  return catalogs.isEmpty() ? QString() : catalogs.front();
}

// Adds the launch screen entries to the part. On failure it sets Problem and leaves the storyboard
// name that FindXcode took from the build settings.
void TMapper::ReadInfoPlist(TXcodePart& part) const {
  const auto bytes = Read(part.InfoPlist);
  if (!bytes) {
    part.Problem = QStringLiteral("%1 cannot be read").arg(part.InfoPlist);
    return;
  }
  // Binary plists begin with these bytes; the XML reader could only report them as a confusing
  // syntax error.
  if (bytes->startsWith("bplist")) {
    part.Problem = QStringLiteral("%1 is a binary property list").arg(part.InfoPlist);
    return;
  }
  QXmlStreamReader xml(*bytes);
  // Counts the open elements. readElementText also consumes the end tag, so each call is paired
  // with a --depth: plist is 1, dict 2, key 3, and after reading the key it is 2 again. Without
  // that the key's value would be counted at 4 and missed.
  int depth = 0;
  QString lastKey;
  bool inLaunchScreen = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      ++depth;
      // plist > dict > key/value: the top-level dictionary's entries are at depth 3.
      if (depth == 3 && xml.name() == u"key") {
        lastKey = xml.readElementText();
        --depth;
      } else if (depth == 3 && xml.name() == u"string" && lastKey == u"UILaunchStoryboardName") {
        part.LaunchStoryboardName = xml.readElementText().trimmed();
        --depth;
      } else if (depth == 3 && xml.name() == u"dict" && lastKey == u"UILaunchScreen") {
        // The key counts even when its dictionary is empty: a launch screen may be declared
        // without an image. Clearing lastKey keeps the outer key from being matched against values
        // inside.
        part.HasLaunchScreenKey = true;
        inLaunchScreen = true;
        lastKey.clear();
      } else if (depth == 4 && inLaunchScreen && xml.name() == u"key") {
        lastKey = xml.readElementText();
        --depth;
      } else if (depth == 4 && inLaunchScreen && xml.name() == u"string" &&
                 lastKey == u"UIImageName") {
        part.LaunchScreenImage = xml.readElementText().trimmed();
        --depth;
      }
    } else if (xml.isEndElement()) {
      // A closing tag at depth 3 ends a top-level value, here the launch screen's dictionary.
      // Dictionaries nested in it close at depth 4 or more and leave the flag set.
      if (depth == 3) inLaunchScreen = false;
      --depth;
    }
  }
  // Unlike ReadManifest, this keeps what was read before the error, and FindXcode goes on to look
  // for the storyboard.
  if (xml.hasError())
    part.Problem = QStringLiteral("%1 does not parse: %2 on line %3")
                       .arg(part.InfoPlist, xml.errorString())
                       .arg(xml.lineNumber());
}

// The names are tried in this order, and the content test applies to each; a file that is not
// valid JSON is passed over, not reported.
QString TMapper::FindManifestFile(const QString& dir) const {
  for (const char* name : {"manifest.webmanifest", "site.webmanifest", "manifest.json"}) {
    const QString path = Join(dir, QString::fromLatin1(name));
    if (!IsFile(path)) continue;
    // manifest.json is a common name for other things; a web manifest names the app.
    const auto json = ReadJsonObject(path);
    if (json && (json->contains(u"icons") || json->contains(u"name") ||
                 json->contains(u"short_name") || json->contains(u"start_url")))
      return path;
  }
  return {};
}

// Looks for the page in `pageDirs` in order, then for its manifest, first by the page's link and
// then by the usual names. Either one is enough for a web part; nullopt means neither was found.
std::optional<TWebPart> TMapper::FindWeb(const QStringList& pageDirs) const {
  TWebPart part;
  for (const QString& dir : pageDirs)
    if (IsFile(Join(dir, QStringLiteral("index.html")))) {
      part.IndexHtml = Join(dir, QStringLiteral("index.html"));
      part.Dir = dir;
      break;
    }
  // The page's own <link rel="manifest"> first; a leading "/" is the site's root, which the
  // usual public folders stand for.
  if (!part.IndexHtml.isEmpty()) {
    // [^>] also matches line breaks, so a tag spread over several lines is found, and rel may be
    // quoted or bare.
    static const QRegularExpression link(
        QStringLiteral("<link\\b[^>]*\\brel\\s*=\\s*[\"']?manifest[\"']?[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    // Stops at a quote, "?" or "#": href="site.webmanifest?v=2" gives "site.webmanifest", the name
    // on disk.
    static const QRegularExpression href(QStringLiteral("\\bhref\\s*=\\s*[\"']([^\"'?#]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto bytes = Read(part.IndexHtml);
    const QString tag = bytes ? link.match(QString::fromUtf8(*bytes)).captured(0) : QString();
    const QString target = LinkPath(href.match(tag).captured(1));
    // A link to another host has no file in the project, so the search by name below takes over.
    if (!target.isEmpty() && !target.contains(QStringLiteral("://"))) {
      QStringList bases = {part.Dir};
      if (target.startsWith(u'/'))
        bases = {QStringLiteral("public"), QStringLiteral("static"), part.Dir};
      for (const QString& base : bases) {
        // The round trip through Abs and Rel resolves ".." before the test below, so a link that
        // climbs out of the root is refused even if the file exists.
        const QString candidate = Rel(Abs(Join(base, target.mid(target.startsWith(u'/') ? 1 : 0))));
        if (!candidate.startsWith(QStringLiteral("..")) && IsFile(candidate)) {
          part.Manifest = candidate;
          break;
        }
      }
    }
  }
  if (part.Manifest.isEmpty()) {
    QStringList manifestDirs = pageDirs;
    // The page's own folder goes first, so a manifest beside the page wins; that it may appear
    // twice in the list does no harm.
    if (!part.Dir.isEmpty()) manifestDirs.prepend(part.Dir);
    for (const QString& dir : manifestDirs) {
      part.Manifest = FindManifestFile(dir);
      if (!part.Manifest.isEmpty()) break;
    }
  }
  if (part.IndexHtml.isEmpty() && part.Manifest.isEmpty()) return std::nullopt;
  // Without a page, the folder of the manifest stands for the web part.
  if (part.Dir.isEmpty()) part.Dir = Rel(QFileInfo(Abs(part.Manifest)).absolutePath());
  return part;
}

// The icon paths are relative to the config's folder: "icons/32x32.png" in
// src-tauri/tauri.conf.json becomes "src-tauri/icons/32x32.png". A config that is not strict JSON
// leaves BundleIcons empty, while IconsDir is set either way.
TTauriPart TMapper::MakeTauri(const QString& config) const {
  TTauriPart part;
  part.Config = config;
  const QString dir = Rel(QFileInfo(Abs(config)).absolutePath());
  part.IconsDir = Join(dir, QStringLiteral("icons"));
  if (const auto json = ReadJsonObject(config)) {
    const QJsonArray icons = json->value(u"bundle").toObject().value(u"icon").toArray();
    for (const QJsonValue& icon : icons)
      if (icon.isString()) part.BundleIcons << Rel(Abs(Join(dir, icon.toString())));
  }
  return part;
}

bool DependsOn(const std::optional<QJsonObject>& package, const QString& name) {
  if (!package) return false;
  for (const char* section : {"dependencies", "devDependencies"})
    if (package->value(QString::fromLatin1(section)).toObject().contains(name)) return true;
  return false;
}

// The order is the priority: FindWeb stops at the first folder with an index.html, so a page at
// the root wins over one in public.
const QStringList WebPageDirs = {QStringLiteral("."),      QStringLiteral("public"),
                                 QStringLiteral("src"),    QStringLiteral("web"),
                                 QStringLiteral("static"), QStringLiteral("www")};

}  // namespace

// Empty for an empty reference, so that a bare "@/" does not reach a message or a file.
QString TResourceRef::Text() const {
  return IsEmpty() ? QString() : u'@' + Type + u'/' + Name;
}

// There is no default case, so compilers that check switches over enums can point out a layout
// added without a name.
QString LayoutName(TProjectLayout layout) {
  switch (layout) {
    case TProjectLayout::Android:
      return QStringLiteral("Android project");
    case TProjectLayout::Xcode:
      return QStringLiteral("Xcode project");
    case TProjectLayout::Web:
      return QStringLiteral("Web app");
    case TProjectLayout::ReactNative:
      return QStringLiteral("React Native project");
    case TProjectLayout::Capacitor:
      return QStringLiteral("Capacitor project");
    case TProjectLayout::Flutter:
      return QStringLiteral("Flutter project");
    case TProjectLayout::Tauri:
      return QStringLiteral("Tauri project");
    case TProjectLayout::Expo:
      return QStringLiteral("Expo project");
  }
  return {};
}

// Follows the same rule as TMapper::Abs: an empty path and "." both mean the root.
QString TProjectMap::Absolute(const QString& relative) const {
  return relative.isEmpty() || relative == u'.' ? Root : Root + u'/' + relative;
}

QString TProjectMap::Describe() const {
  QStringList parts;
  if (Expo) parts << QStringLiteral("%1 (Expo)").arg(Expo->AppJson);
  if (Android) {
    // A flavour is shown by its source set, "android/app/src/free", since the module alone would
    // not tell it from src/main.
    const bool flavour = !Android->SourceSet.endsWith(QStringLiteral("src/main"));
    parts << QStringLiteral("%1 (Android)").arg(flavour ? Android->SourceSet : Android->Module);
  }
  for (const auto* xcode : {&Ios, &Mac})
    if (*xcode)
      parts << QStringLiteral("%1 (%2, icon set %3)")
                   .arg((*xcode)->Dir,
                        (*xcode)->Mac ? QStringLiteral("macOS") : QStringLiteral("iOS"),
                        (*xcode)->IconSetName);
  if (Web) {
    QStringList files;
    for (const QString& file : {Web->IndexHtml, Web->Manifest})
      if (!file.isEmpty()) files << file;
    parts << QStringLiteral("%1 (web)").arg(files.join(QStringLiteral(", ")));
  }
  if (Tauri) parts << QStringLiteral("%1 (Tauri)").arg(Tauri->IconsDir);
  if (!WindowsResources.isEmpty()) parts << QStringLiteral("%1 (Windows)").arg(WindowsResources);
  return LayoutName(Layout) + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

QStringList TProjectMap::Problems() const {
  QStringList problems;
  if (Android && !Android->Problem.isEmpty()) problems << Android->Problem;
  for (const auto* xcode : {&Ios, &Mac})
    if (*xcode && !(*xcode)->Problem.isEmpty()) problems << (*xcode)->Problem;
  return problems;
}

// The layout tests go from the most specific to the least, and the first match wins. Expo comes
// before React Native because an Expo app depends on react-native too and would otherwise be taken
// for a plain one.
TProjectMap MapProject(const QString& appDir, const TMapOverrides& overrides) {
  const QFileInfo rootInfo(appDir);
  if (!rootInfo.isDir()) throw ENotAnAppProject(QStringLiteral("%1 is not a folder").arg(appDir));
  TProjectMap map;
  // Made absolute and cleaned once here; the paths in the map are read against it from now on.
  map.Root = QDir::cleanPath(rootInfo.absoluteFilePath());
  TMapper mapper(map.Root);
  std::optional<TProjectLayout> layout;

  const auto package = mapper.ReadJsonObject(QStringLiteral("package.json"));
  const auto appJson = mapper.ReadJsonObject(QStringLiteral("app.json"));

  auto firstFile = [&](std::initializer_list<const char*> names) {
    for (const char* name : names)
      if (mapper.IsFile(QString::fromLatin1(name))) return QString::fromLatin1(name);
    return QString();
  };
  const QString tauriConfig =
      firstFile({"src-tauri/tauri.conf.json", "src-tauri/tauri.conf.json5", "src-tauri/Tauri.toml",
                 "tauri.conf.json", "tauri.conf.json5", "Tauri.toml"});
  const QString capacitorConfig =
      firstFile({"capacitor.config.json", "capacitor.config.ts", "capacitor.config.js"});
  // Read as text: a pubspec.yaml alone marks any Dart package, so the word "flutter" must also
  // occur in it.
  const auto pubspec = mapper.Read(QStringLiteral("pubspec.yaml"));

  if (!tauriConfig.isEmpty()) {
    layout = TProjectLayout::Tauri;
    map.LayoutConfig = tauriConfig;
    map.Tauri = mapper.MakeTauri(tauriConfig);
    // For a config at the root, path() gives ".", and the generated projects are then in "gen" and
    // not "./gen".
    const QString dir = QFileInfo(tauriConfig).path();
    const QString gen = dir == u'.' ? QStringLiteral("gen") : dir + QStringLiteral("/gen");
    map.Android = mapper.FindAndroid(gen + QStringLiteral("/android"));
    map.Ios = mapper.FindXcode(gen + QStringLiteral("/apple"), false);
    map.Web = mapper.FindWeb(WebPageDirs);
  } else if (pubspec && pubspec->contains("flutter")) {
    layout = TProjectLayout::Flutter;
    map.LayoutConfig = QStringLiteral("pubspec.yaml");
    map.Android = mapper.FindAndroid(QStringLiteral("android"));
    map.Ios = mapper.FindXcode(QStringLiteral("ios"), false);
    map.Mac = mapper.FindXcode(QStringLiteral("macos"), true);
    map.Web = mapper.FindWeb({QStringLiteral("web")});
    if (mapper.IsDir(QStringLiteral("windows/runner/resources")))
      map.WindowsResources = QStringLiteral("windows/runner/resources");
  } else if (!capacitorConfig.isEmpty()) {
    layout = TProjectLayout::Capacitor;
    map.LayoutConfig = capacitorConfig;
    QString android = QStringLiteral("android"), ios = QStringLiteral("ios");
    // Only a JSON config can be read; the others keep the default folders.
    if (const auto config = mapper.ReadJsonObject(capacitorConfig)) {
      const QString androidPath = config->value(u"android").toObject().value(u"path").toString();
      const QString iosPath = config->value(u"ios").toObject().value(u"path").toString();
      // UserPath also turns an absolute path in the config into a relative one, as the map's paths
      // are.
      if (!androidPath.isEmpty()) android = mapper.UserPath(androidPath);
      if (!iosPath.isEmpty()) ios = mapper.UserPath(iosPath);
    }
    map.Android = mapper.FindAndroid(android);
    map.Ios = mapper.FindXcode(ios + QStringLiteral("/App"), false);
    // The project is looked for in the App folder first, then in the platform folder itself.
    if (!map.Ios) map.Ios = mapper.FindXcode(ios, false);
    map.Web = mapper.FindWeb(WebPageDirs);
  } else if ((appJson && appJson->contains(u"expo")) ||
             DependsOn(package, QStringLiteral("expo"))) {
    layout = TProjectLayout::Expo;
    map.LayoutConfig = appJson ? QStringLiteral("app.json") : QStringLiteral("package.json");
    // Without an app.json there is no Expo part; such a project is mapped by its android and ios
    // folders alone, if it has them.
    if (mapper.IsFile(QStringLiteral("app.json")))
      map.Expo = TExpoPart{QStringLiteral("app.json"), QStringLiteral("assets")};
    map.Android = mapper.FindAndroid(QStringLiteral("android"));
    map.Ios = mapper.FindXcode(QStringLiteral("ios"), false);
  } else if (DependsOn(package, QStringLiteral("react-native"))) {
    layout = TProjectLayout::ReactNative;
    map.LayoutConfig = QStringLiteral("package.json");
    map.Android = mapper.FindAndroid(QStringLiteral("android"));
    map.Ios = mapper.FindXcode(QStringLiteral("ios"), false);
  } else {
    // With no known layout, the root itself may be the native project; the android and ios folders
    // are tried next. `layout` stays unset and is settled from the parts at the end.
    map.Android = mapper.FindAndroid(QStringLiteral("."));
    if (!map.Android) map.Android = mapper.FindAndroid(QStringLiteral("android"));
    map.Ios = mapper.FindXcode(QStringLiteral("."), false);
    if (!map.Ios) map.Ios = mapper.FindXcode(QStringLiteral("ios"), false);
    map.Web = mapper.FindWeb(WebPageDirs);
  }

  // The user's names win over what the layout says.
  auto refuse = [&](const char* option, const QString& dir, const char* wanted) {
    // Throws in every case, so the code after a call to it can count on the part being there.
    throw ENotAnAppProject(QStringLiteral("%1 %2: no %3 there")
                               .arg(QString::fromLatin1(option), dir, QString::fromLatin1(wanted)));
  };
  // An override replaces the part the layout gave, and one that does not fit is an error, not a
  // return to that part.
  if (!overrides.Android.isEmpty()) {
    map.Android = mapper.AndroidOverride(mapper.UserPath(overrides.Android));
    if (!map.Android)
      refuse("--android", overrides.Android,
             "Android app module (src/main/AndroidManifest.xml beside a Gradle build file) or "
             "source set of one");
  }
  if (!overrides.Ios.isEmpty()) {
    map.Ios = mapper.FindXcode(mapper.UserPath(overrides.Ios), false);
    if (!map.Ios) refuse("--ios", overrides.Ios, "Xcode project (*.xcodeproj)");
  }
  if (!overrides.Web.isEmpty()) {
    // Only the named folder is searched for a page or a manifest by name, not the usual list.
    map.Web = mapper.FindWeb({mapper.UserPath(overrides.Web)});
    if (!map.Web) refuse("--web", overrides.Web, "web manifest or index.html");
  }

  // Stands after the overrides, so that a folder with no part at the usual places is still
  // accepted when the user names one.
  if (!map.Android && !map.Ios && !map.Mac && !map.Web && !map.Tauri && !map.Expo &&
      map.WindowsResources.isEmpty()) {
    const QString what =
        layout ? QStringLiteral("is a %1 with no part that holds icons").arg(LayoutName(*layout))
               : QStringLiteral("is not an app project");
    throw ENotAnAppProject(
        QStringLiteral("%1 %2: looked for an Android app module (src/main/AndroidManifest.xml "
                       "beside a Gradle build file), an Xcode project (*.xcodeproj), a web "
                       "manifest or index.html, and the React Native, Capacitor, Flutter, Tauri "
                       "and Expo layouts")
            .arg(QDir::toNativeSeparators(appDir), what));
  }
  if (layout) {
    map.Layout = *layout;
  } else {
    // Only the branch without a layout leads here, and it can set no parts but these three; with
    // neither Android nor iOS, the web part must be there. Android wins when several exist.
    map.Layout = map.Android ? TProjectLayout::Android
                 : map.Ios   ? TProjectLayout::Xcode
                             : TProjectLayout::Web;
  }
  return map;
}

// Turns percent escapes into the characters of the file name: "icon%20a.png" gives "icon a.png".
// An escape that is cut short or not hexadecimal, as in "100%", is kept as written.
QString LinkPath(const QString& href) {
  // Works on bytes because one character may take several escapes: "%C3%A9" is two bytes that only
  // together decode to one letter, in the conversion at the end.
  const QByteArray bytes = href.toUtf8();
  QByteArray path;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    // isxdigit is undefined for negative values, which bytes above 127 can be where char is
    // signed, hence the casts.
    if (bytes[i] == '%' && i + 2 < bytes.size() && std::isxdigit(uchar(bytes[i + 1])) &&
        std::isxdigit(uchar(bytes[i + 2]))) {
      path += QByteArray::fromHex(bytes.mid(i + 1, 2));
      // Skips the two digits; the loop's own step passes the percent sign.
      i += 2;
    } else {
      path += bytes[i];
    }
  }
  return QString::fromUtf8(path);
}
