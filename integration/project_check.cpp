/*
 * Runs a table of rules over an app project and gathers what they find as lines of path, severity,
 * message and rule name. CheckProject builds one TCheckRun for the project map and calls the rules
 * in table order; a rule reads files through the run and hands its results to Report. The run
 * caches picture headers and the Android resource index, so later rules reuse what earlier ones
 * read. The picture cache also serves as a work list: the last rule decodes the PNGs the others
 * looked at, so it has to stay last. A rule tends to pass over input that another rule reports,
 * which keeps one fault from giving several findings. The functions at the end turn findings into
 * text lines, a summary and JSON.
 */
#include "integration/project_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "engine/platform_views.h"
#include "platform/core/exception.h"
#include "platform/core/sysutils.h"
#include "platform/picture/bitmap.h"

namespace {

// Attributes are looked up by this namespace and not by the text "android:", so a file that binds
// the namespace to another prefix reads the same.
const QString AndroidNamespace = QStringLiteral("http://schemas.android.com/apk/res/android");

// Text files a rule reads (manifests, configs, storyboards) are small; pictures may be large.
constexpr qint64 MaxTextBytes = 4 * 1024 * 1024;
// PicturesDecode names this limit as 64 MiB in its message, so the two have to change together.
constexpr qint64 MaxPictureBytes = 64 * 1024 * 1024;

// Both an empty dir and "." stand for the project's root, and neither is put before the name:
// Join(".", "app.json") is "app.json". One file therefore keeps one spelling, which matters
// because these paths are the keys of the picture cache.
QString Join(const QString& dir, const QString& name) {
  return dir.isEmpty() || dir == u'.' ? name : dir + u'/' + name;
}

// "web/index.html" gives "web", and a file in the root such as "app.json" gives ".", which Join
// and Resolve take as the root.
QString DirOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? QStringLiteral(".") : path.left(slash);
}

// Only exactly 1 takes the singular: 0 gives "0 errors", 1 gives "1 error".
QString Plural(qsizetype n, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
}

// What a picture file's header says, read once per run; its pixels decoded on demand.
struct TPictureFile {
  // True for a file too large to read as well; Bytes then stays empty, and PicturesDecode tells
  // that case from a file that is not a PNG.
  bool Exists = false;
  bool Png = false;       // the file starts with PNG's signature
  bool HeaderOk = false;  // and a sound header chunk
  QSize Size;
  bool Alpha = false;  // an alpha channel, or a transparent colour (tRNS)
  // Kept after the header is read, so that decoding and the search for identical copies need no
  // second read of the file.
  QByteArray Bytes;
  // Unset until a decode is tried. A failure is stored as false, so a broken file is tried once
  // and not again by each rule that asks for its pixels.
  std::optional<bool> Decodes;
  // Filled only by a decode that was asked to keep its result; null otherwise, also after a failed
  // decode.
  QImage Pixels;
};

// The caller makes sure that four bytes can be read at p. Going through uchar keeps a byte of 0x80
// or more from being sign-extended: the bytes 00 00 01 00 give 256.
quint32 BigEndian32(const char* p) {
  const auto* u = reinterpret_cast<const uchar*>(p);
  return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | u[3];
}

// The header of a PNG: its size, and whether it carries alpha (colour types 4 and 6) or a
// transparent colour in a tRNS chunk before the pixels.
void ReadPngHeader(TPictureFile& picture) {
  const QByteArray& b = picture.Bytes;
  picture.Png = b.startsWith("\x89PNG\r\n\x1a\n");
  // 33 bytes are the 8 of the signature and a whole IHDR chunk: 4 of length, 4 of type, 13 of data
  // and 4 of checksum. Once that many are there, the fixed offsets below (16, 20 and 25) lie
  // inside the data.
  if (!picture.Png || b.size() < 33 || b.mid(12, 4) != "IHDR") return;
  const quint32 width = BigEndian32(b.constData() + 16), height = BigEndian32(b.constData() + 20);
  // QSize holds signed ints, so a side above 0x7fffffff would turn negative. Such a header, like
  // one with a zero side, leaves HeaderOk false, and the size rules then pass the picture over.
  if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) return;
  picture.HeaderOk = true;
  picture.Size = QSize(int(width), int(height));
  // The byte at 25 follows the width, the height and the bit depth. Types 4 and 6 are grey and
  // colour with an alpha channel.
  const int colourType = uchar(b[25]);
  picture.Alpha = colourType == 4 || colourType == 6;
  // The walk starts at the first chunk, right after the signature. A chunk takes 12 bytes besides
  // its data, so IHDR with its 13 bytes leads from 8 to 33.
  qsizetype at = 8;
  while (at + 8 <= b.size()) {
    const quint32 length = BigEndian32(b.constData() + at);
    const QByteArray type = b.mid(at + 4, 4);
    // A tRNS chunk stands before the pixel data, so nothing after the first IDAT can change the
    // answer, and large pictures are not walked to their end.
    if (type == "IDAT" || type == "IEND") break;
    if (type == "tRNS") picture.Alpha = true;
    // A length greater than the whole file means a damaged chunk, and the walk ends there. With
    // sound lengths each turn moves on by at least 12 bytes, so the loop ends in any case.
    if (length > quint32(b.size())) break;
    at += 12 + qsizetype(length);
  }
}

// What an Android resource folder's qualifiers say of its density.
struct TDensity {
  const char* Qualifier;
  double Scale;  // of the 160 dpi baseline
};
// The entries' addresses serve as identities: FolderDensity returns pointers into this array and
// CheckDensities collects them in a set. The order, smallest first, is the order in which missing
// densities are listed.
const TDensity Densities[] = {
    {"mdpi", 1}, {"hdpi", 1.5}, {"xhdpi", 2}, {"xxhdpi", 3}, {"xxxhdpi", 4}};

// The density of a folder whose only qualifiers are a density (and an API level): "mipmap-hdpi",
// "mipmap-hdpi-v4"; none for "mipmap", "mipmap-anydpi-v26" or "mipmap-night-hdpi".
const TDensity* FolderDensity(const QString& folder, const QString& type) {
  // The dash belongs to the test: a plain "mipmap" folder has no qualifier and gives none.
  if (!folder.startsWith(type + u'-')) return nullptr;
  const QStringList qualifiers = folder.mid(type.size() + 1).split(u'-');
  static const QRegularExpression api(QStringLiteral("^v\\d+$"));
  // A second qualifier is accepted only when it is an API level. "night-hdpi" fails here since
  // "hdpi" is no level; "anydpi-v26" passes and then finds no match in the table below.
  if (qualifiers.size() > 2 || (qualifiers.size() == 2 && !api.match(qualifiers[1]).hasMatch()))
    return nullptr;
  for (const TDensity& d : Densities)
    if (qualifiers[0] == QLatin1String(d.Qualifier)) return &d;
  // A single qualifier that is no density, such as "night", ends here.
  return nullptr;
}

// A resource's files: every folder of its type, any qualifiers, any extension.
struct TResourceFile {
  // Relative to the project's root, as TCheckRun's file methods expect.
  QString Path;
  QString Folder;  // "mipmap-hdpi"
  // Marks files that are not bitmaps: an adaptive icon or a vector drawable. Rules that measure
  // pixels skip them, and Adaptive looks at these alone.
  bool Xml = false;
};

// One adaptive icon's layers, as its XML names them.
struct TAdaptiveIcon {
  QString Path;
  bool Background = false, Foreground = false, Monochrome = false;
  // Empty when the foreground does not name a resource as "@type/name", for example when its
  // drawable is written inside the element. The layer still counts as present through Foreground.
  TResourceRef ForegroundRef;
};

}  // namespace

// What one check of a project holds: the map, the files read so far, the findings.
class TCheckRun {
 public:
  // Keeps a reference to the map, so the map has to outlive the run.
  explicit TCheckRun(const TProjectMap& map) : FMap(map) {}

  const TProjectMap& Map() const { return FMap; }
  // Not const, so that CheckProject can move the list out when the rules are done.
  std::vector<TFinding>& Findings() { return FFindings; }

  // Severity, rule name and ExportMends are copied from the rule's table row, so a rule function
  // gives only the place and the words. Findings stay in the order they are reported.
  void Report(const TCheckRule& rule, const QString& path, const QString& message) {
    FFindings.push_back({path, rule.Severity, message, rule.Name, rule.ExportMends});
  }

  QString Abs(const QString& rel) const { return FMap.Absolute(rel); }
  // An empty path is never a file, so the empty results of Resolve and WebTarget can be passed in
  // without a test of their own.
  bool IsFile(const QString& rel) const { return !rel.isEmpty() && QFileInfo(Abs(rel)).isFile(); }
  bool IsDir(const QString& rel) const { return !rel.isEmpty() && QFileInfo(Abs(rel)).isDir(); }
  // A path inside the project from one a file names, relative to `dir`; empty when it leaves
  // the project.
  QString Resolve(const QString& dir, const QString& name) const {
    // cleanPath folds the ".." steps first: "../img/a.png" named from "web/app" becomes
    // "web/img/a.png", which is inside the project and is kept.
    const QString rel = QDir(FMap.Root).relativeFilePath(QDir::cleanPath(Abs(dir) + u'/' + name));
    // A path that climbs out starts with "..", and on Windows one on another drive stays absolute;
    // both become empty.
    return rel.startsWith(QStringLiteral("..")) || QDir::isAbsolutePath(rel) ? QString() : rel;
  }
  QStringList Entries(const QString& dir, QDir::Filters filters) const {
    // Sorted by name, so the order of findings, and the choice between files of equal standing,
    // does not depend on how the disk lists them.
    return QDir(Abs(dir)).entryList(filters | QDir::NoDotAndDotDot, QDir::Name);
  }

  std::optional<QByteArray> Text(const QString& rel) const {
    QFile file(Abs(rel));
    // A missing file has size 0, passes the size test and then fails to open. Too large, missing
    // and unreadable all give nullopt, so a caller that must tell them apart has to test the file
    // itself.
    if (file.size() > MaxTextBytes || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
  }
  // A binary file of at most a picture's size (ICO, ICNS).
  std::optional<QByteArray> Binary(const QString& rel) const {
    QFile file(Abs(rel));
    if (file.size() > MaxPictureBytes || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
  }
  std::optional<QJsonObject> Json(const QString& rel) const {
    const auto bytes = Text(rel);
    if (!bytes) return std::nullopt;
    // Text that does not parse gives a null document, which is no object either. Callers thus get
    // nullopt for a file that is missing, malformed, or holds an array at its top.
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject()) return std::nullopt;
    return document.object();
  }

  // A picture file's header, read once.
  TPictureFile& Picture(const QString& rel) {
    // The entry is made before the file is touched, so a missing file is remembered too.
    // References into a std::map stay valid as it grows, so a rule may hold one picture while it
    // asks for others. Having an entry here is also what puts a file before PicturesDecode.
    auto [it, fresh] = FPictures.try_emplace(rel);
    TPictureFile& picture = it->second;
    if (!fresh) return picture;
    QFile file(Abs(rel));
    // Set before the size test, so that a file over the limit is recorded as present with no
    // bytes.
    picture.Exists = QFileInfo(file).isFile();
    if (picture.Exists && file.size() <= MaxPictureBytes && file.open(QIODevice::ReadOnly)) {
      picture.Bytes = file.readAll();
      ReadPngHeader(picture);
    }
    return picture;
  }
  // Its pixels, through the program's own decoder, which refuses cut and hostile files; null
  // when it does not decode.
  const QImage& Pixels(const QString& rel) {
    TPictureFile& picture = Picture(rel);
    // Decodes only when no decode has been tried. The pixels are kept here, so two rules measuring
    // one picture share the work.
    if (!picture.Decodes) Decode(picture, true);
    return picture.Pixels;
  }
  // Static, and writes to nothing but the picture it is given, so PicturesDecode can run it on two
  // threads over different pictures. With keep false the pixels are dropped at once, and a project
  // full of launch images does not fill the memory.
  static void Decode(TPictureFile& picture, bool keep) {
    // Without a signature and a sound header the answer is no, and the decoder is not called.
    if (!picture.Png || !picture.HeaderOk) {
      picture.Decodes = false;
      return;
    }
    try {
      TBitmap bitmap;
      bitmap.LoadFromData(picture.Bytes, "png");
      // Set only after the load has returned; an Exception from the decoder lands in the handler,
      // which records the failure without reporting it. The finding comes from PicturesDecode.
      picture.Decodes = true;
      if (keep) picture.Pixels = bitmap.Image();
    } catch (const Exception&) {
      picture.Decodes = false;
    }
  }
  std::map<QString, TPictureFile>& Pictures() { return FPictures; }

  // The Android part's resource files, by resource: "mipmap/ic_launcher".
  const std::vector<TResourceFile>& Resource(const TResourceRef& ref) {
    // The resource folder is listed at the first question, so a project without Android resources
    // to check never pays for it.
    if (!FResourcesRead) ReadResources();
    // The method returns a reference, so a resource that does not exist needs an empty list that
    // outlives the call.
    static const std::vector<TResourceFile> none;
    const auto it = FResources.find(ref.Type + u'/' + ref.Name);
    return it == FResources.end() ? none : it->second;
  }
  // The adaptive icon a resource names, when one of its files is one.
  std::optional<TAdaptiveIcon> Adaptive(const TResourceRef& ref);
  // The resource's bitmap in the largest density that has one.
  QString LargestBitmap(const TResourceRef& ref) {
    // The density folders are tried first. Of "mipmap-hdpi" and "mipmap-hdpi-v4", equal in scale,
    // the first one listed stays, since only a strictly larger scale replaces it.
    QString best;
    double scale = 0;
    for (const TResourceFile& file : Resource(ref)) {
      const TDensity* d = FolderDensity(file.Folder, ref.Type);
      if (!file.Xml && d && d->Scale > scale) {
        scale = d->Scale;
        best = file.Path;
      }
    }
    // No density folder holds a bitmap, so one from another folder, such as "drawable" or
    // "drawable-nodpi", is taken, the last in folder order. The result is empty when the resource
    // is XML only, and callers then measure nothing.
    if (best.isEmpty())
      for (const TResourceFile& file : Resource(ref))
        if (!file.Xml) best = file.Path;
    return best;
  }

 private:
  void ReadResources() {
    // Set before the early return, so that a missing resource folder is looked for once.
    FResourcesRead = true;
    const QString res = FMap.Android ? FMap.Android->Res : QString();
    if (!IsDir(res)) return;
    for (const QString& folder : Entries(res, QDir::Dirs)) {
      // The type is the folder's name up to the first dash: "mipmap-anydpi-v26" files its contents
      // under "mipmap".
      const QString type = folder.section(u'-', 0, 0);
      for (const QString& file : Entries(Join(res, folder), QDir::Files)) {
        // Cut at the first dot and not the last, so a nine-patch "panel.9.png" is found as
        // "panel".
        const QString base = file.section(u'.', 0, 0);
        FResources[type + u'/' + base].push_back(
            {Join(Join(res, folder), file), folder, file.endsWith(QStringLiteral(".xml"))});
      }
    }
  }

  const TProjectMap& FMap;
  std::vector<TFinding> FFindings;
  std::map<QString, TPictureFile> FPictures;
  // Keyed by type and name, "mipmap/ic_launcher", with a resource's files from all its folders in
  // one list.
  std::map<QString, std::vector<TResourceFile>> FResources;
  bool FResourcesRead = false;
};

// Goes through the resource's XML files in folder order and returns the first whose root is
// <adaptive-icon>; a vector drawable's root ends its own parse at once. A parse error also ends
// the loop, and the layers read up to there are still returned.
std::optional<TAdaptiveIcon> TCheckRun::Adaptive(const TResourceRef& ref) {
  for (const TResourceFile& file : Resource(ref)) {
    if (!file.Xml) continue;
    const auto bytes = Text(file.Path);
    if (!bytes) continue;
    QXmlStreamReader xml(*bytes);
    TAdaptiveIcon icon;
    icon.Path = file.Path;
    // Depth 1 is the root and depth 2 its layers. Counting keeps elements nested inside a layer,
    // as in a drawable written in place, from being taken for layers.
    int depth = 0;
    bool adaptive = false;
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isStartElement()) {
        ++depth;
        if (depth == 1) {
          adaptive = xml.name() == u"adaptive-icon";
          if (!adaptive) break;
        } else if (depth == 2) {
          const QString drawable =
              xml.attributes().value(AndroidNamespace, QStringLiteral("drawable")).toString();
          if (xml.name() == u"background") icon.Background = true;
          if (xml.name() == u"monochrome") icon.Monochrome = true;
          if (xml.name() == u"foreground") {
            icon.Foreground = true;
            static const QRegularExpression resource(
                QStringLiteral("^@([A-Za-z]+)/([A-Za-z0-9_.]+)$"));
            // Only references into the project's own resources match. "@android:color/white" does
            // not, because of its colon, and leaves the reference empty.
            const auto match = resource.match(drawable.trimmed());
            if (match.hasMatch()) icon.ForegroundRef = {match.captured(1), match.captured(2)};
          }
        }
      } else if (xml.isEndElement()) {
        --depth;
      }
    }
    if (adaptive) return icon;
  }
  return std::nullopt;
}

namespace {

// ---- iOS and macOS: the icon set, the launch screen ----

std::vector<const TXcodePart*> XcodeParts(const TProjectMap& map) {
  // The pointers lead into the map, which owns the parts. iOS comes before macOS, and a project
  // with neither gives an empty list, so the rules' loops do nothing.
  std::vector<const TXcodePart*> parts;
  for (const auto* part : {&map.Ios, &map.Mac})
    if (*part) parts.push_back(&**part);
  return parts;
}

// One entry of the icon set's "images" list, its texts kept as written so that messages can quote
// them.
struct TIconEntry {
  QString Filename, Idiom, Platform, Size, Scale;
  QStringList Appearances;  // "luminosity:dark"
  bool Malformed = false;   // an appearance that is not an object of two texts
  // Gives texts such as "60x60@2x iphone" or "1024x1024 universal luminosity:dark". IosAppearances
  // uses the label as part of its key for double entries, so a change here also changes what
  // counts as listed twice.
  QString Label() const {
    QString label = Size + (Scale.isEmpty() ? QString() : u'@' + Scale);
    if (!Idiom.isEmpty()) label += u' ' + Idiom;
    if (!Appearances.isEmpty()) label += u' ' + Appearances.join(u',');
    return label;
  }
  // The pixels the entry asks for; nothing when the size does not read.
  std::optional<QSize> Pixels() const {
    const QStringList sides = Size.split(u'x');
    // okS starts true because the scale is not converted when it is missing; a missing scale
    // counts as 1.
    bool okW = false, okH = false, okS = true;
    if (sides.size() != 2) return std::nullopt;
    const double w = sides[0].toDouble(&okW), h = sides[1].toDouble(&okH);
    // The size is in points and may be a fraction: "83.5x83.5" at "2x" gives 167 x 167 pixels. The
    // "x" is taken out of the scale before it is converted.
    const double s = Scale.isEmpty() ? 1 : QString(Scale).remove(u'x').toDouble(&okS);
    // A zero or negative side or scale is treated as text that does not read, so no caller
    // compares against an empty size.
    if (!okW || !okH || !okS || w <= 0 || h <= 0 || s <= 0) return std::nullopt;
    return QSize(Round(w * s), Round(h * s));
  }
  // The App Store's icon: the marketing entry, or the single-size form's light 1024.
  bool IsStoreIcon() const {
    // Dark and tinted variants are left out by the first test, even at 1024x1024.
    return Appearances.isEmpty() &&
           (Idiom == u"ios-marketing" ||
            (Idiom == u"universal" && Platform == u"ios" && Size == u"1024x1024"));
  }
};

// Read stays false when Contents.json is missing or does not parse. Entries is then empty, so the
// other icon rules find nothing to loop over and only IosIconFiles speaks.
struct TIconSet {
  QString Dir, Contents;
  bool Read = false;
  std::vector<TIconEntry> Entries;
};

// Parses the file anew at each call, since only pictures are cached; each icon rule calls it for
// itself.
TIconSet ReadIconSet(TCheckRun& run, const TXcodePart& part) {
  TIconSet set;
  set.Dir = part.IconSet;
  set.Contents = Join(part.IconSet, QStringLiteral("Contents.json"));
  const auto json = run.Json(set.Contents);
  if (!json) return set;
  set.Read = true;
  for (const QJsonValue& value : json->value(u"images").toArray()) {
    const QJsonObject image = value.toObject();
    TIconEntry entry{image.value(u"filename").toString(),
                     image.value(u"idiom").toString(),
                     image.value(u"platform").toString(),
                     image.value(u"size").toString(),
                     image.value(u"scale").toString(),
                     {},
                     false};
    if (image.contains(u"appearances")) {
      // toArray turns anything that is no array into an empty one, so the wrong type has to be
      // noticed here or the entry would pass as one without appearances.
      if (!image.value(u"appearances").isArray()) entry.Malformed = true;
      for (const QJsonValue& a : image.value(u"appearances").toArray()) {
        const QJsonObject o = a.toObject();
        // Only well-formed pairs go into Appearances, joined as "luminosity:dark", the form
        // IosAppearances compares with. One bad pair marks the whole entry.
        if (!a.isObject() || !o.value(u"appearance").isString() || !o.value(u"value").isString())
          entry.Malformed = true;
        else
          entry.Appearances << o.value(u"appearance").toString() + u':' +
                                   o.value(u"value").toString();
      }
    }
    set.Entries.push_back(entry);
  }
  return set;
}

void IosIconFiles(TCheckRun& run, const TCheckRule& rule) {
  for (const TXcodePart* part : XcodeParts(run.Map())) {
    // No set was found at all, so there is no path inside a catalog to blame and the finding goes
    // to the part's folder.
    if (part->IconSet.isEmpty()) {
      run.Report(
          rule, part->Dir,
          QStringLiteral("no asset catalog holds the app icon set %1").arg(part->IconSetName));
      continue;
    }
    const TIconSet set = ReadIconSet(run, *part);
    if (!set.Read) {
      // The path says what is wrong: the set's folder when that is missing, its Contents.json when
      // the folder is there.
      run.Report(rule, run.IsDir(set.Dir) ? set.Contents : set.Dir,
                 run.IsDir(set.Dir) ? QStringLiteral("Contents.json is missing or does not parse")
                                    : QStringLiteral("the app icon set is missing"));
      continue;
    }
    // Dark and tinted slots may stay empty: the system makes those looks from the light icon.
    QStringList empty;
    // Counts the entries without an appearance, with or without a picture; compared below with the
    // number of empty ones.
    int light = 0;
    for (const TIconEntry& entry : set.Entries) {
      // An appearance entry is reported only when it names a file that is missing, and it does not
      // count towards the light icons.
      if (!entry.Appearances.isEmpty()) {
        if (!entry.Filename.isEmpty() && !run.IsFile(Join(set.Dir, entry.Filename)))
          run.Report(rule, Join(set.Dir, entry.Filename),
                     QStringLiteral("the icon set lists %1 for %2 and the file is missing")
                         .arg(entry.Filename, entry.Label()));
        continue;
      }
      ++light;
      if (entry.Filename.isEmpty())
        empty << entry.Label();
      else if (!run.IsFile(Join(set.Dir, entry.Filename)))
        run.Report(rule, Join(set.Dir, entry.Filename),
                   QStringLiteral("the icon set lists %1 for %2 and the file is missing")
                       .arg(entry.Filename, entry.Label()));
    }
    // Three outcomes. No light entry at all is one finding. Ten light entries with no file give
    // one finding that lists the ten sizes. Two empty ones among ten give a finding each, and so
    // does a single-size set whose one entry is empty.
    if (light == 0)
      run.Report(rule, set.Contents, QStringLiteral("the icon set lists no icon"));
    else if (empty.size() == light && light > 1)
      run.Report(rule, set.Contents,
                 QStringLiteral("the icon set lists %1 and holds no picture: %2")
                     .arg(Plural(light, "size", "sizes"), empty.join(QStringLiteral(", "))));
    else
      for (const QString& label : empty)
        run.Report(rule, set.Contents, QStringLiteral("no picture for %1").arg(label));
  }
}

// Looks at dark and tinted entries as well, since their pictures have to fit the entry's size just
// as the light ones do.
void IosIconSizes(TCheckRun& run, const TCheckRule& rule) {
  for (const TXcodePart* part : XcodeParts(run.Map())) {
    const TIconSet set = ReadIconSet(run, *part);
    for (const TIconEntry& entry : set.Entries) {
      const QString path = Join(set.Dir, entry.Filename);
      // A file that is listed and missing has been reported by IosIconFiles.
      if (entry.Filename.isEmpty() || !run.IsFile(path)) continue;
      const TPictureFile& picture = run.Picture(path);
      const std::optional<QSize> wanted = entry.Pixels();
      // The fault lies in the entry's text and not in the picture, so the finding goes to
      // Contents.json.
      if (!wanted) {
        run.Report(rule, set.Contents,
                   QStringLiteral("%1 has a size that does not read: \"%2\"")
                       .arg(entry.Filename, entry.Size));
      } else if (picture.HeaderOk && picture.Size != *wanted) {
        run.Report(rule, path,
                   QStringLiteral("%1 x %2 px where %3 asks for %4 x %5")
                       .arg(picture.Size.width())
                       .arg(picture.Size.height())
                       .arg(entry.Label())
                       .arg(wanted->width())
                       .arg(wanted->height()));
      }
    }
  }
}

void IosStoreIconAlpha(TCheckRun& run, const TCheckRule& rule) {
  // Only the iOS part is looked at; a macOS icon may be transparent.
  if (!run.Map().Ios) return;
  const TIconSet set = ReadIconSet(run, *run.Map().Ios);
  for (const TIconEntry& entry : set.Entries) {
    const QString path = Join(set.Dir, entry.Filename);
    if (!entry.IsStoreIcon() || entry.Filename.isEmpty() || !run.IsFile(path)) continue;
    const TPictureFile& picture = run.Picture(path);
    // The header decides: a PNG with an alpha channel is reported even when all its pixels are
    // opaque.
    if (picture.HeaderOk && picture.Alpha)
      run.Report(rule, path,
                 QStringLiteral("the App Store icon has an alpha channel; the upload is refused"));
  }
}

void IosAppearances(TCheckRun& run, const TCheckRule& rule) {
  for (const TXcodePart* part : XcodeParts(run.Map())) {
    const TIconSet set = ReadIconSet(run, *part);
    // Starts empty for each part, so an iOS set and a macOS set may hold the same entry.
    std::set<QString> seen;
    for (const TIconEntry& entry : set.Entries) {
      // Skips the remaining tests: a malformed entry's label lacks the bad appearance, and it
      // could look like a double of a sound entry.
      if (entry.Malformed) {
        run.Report(rule, set.Contents,
                   QStringLiteral("%1: each appearance is an object with the texts "
                                  "\"appearance\" and \"value\"")
                       .arg(entry.Label()));
        continue;
      }
      for (const QString& appearance : entry.Appearances)
        if (appearance != u"luminosity:dark" && appearance != u"luminosity:tinted")
          run.Report(rule, set.Contents,
                     QStringLiteral("%1: an icon's appearance is luminosity dark or tinted, not %2")
                         .arg(entry.Label(), appearance));
      // Reported besides the test above, so an entry with a dark and a tinted appearance gets this
      // finding alone.
      if (entry.Appearances.size() > 1)
        run.Report(rule, set.Contents,
                   QStringLiteral("%1: an icon has one appearance").arg(entry.Label()));
      // The platform is joined to the key because the label does not show it: a universal
      // 1024x1024 for iOS and one for watchOS are two entries, not a double.
      if (!seen.insert(entry.Label() + u'|' + entry.Platform).second)
        run.Report(rule, set.Contents, QStringLiteral("%1 is listed twice").arg(entry.Label()));
    }
  }
}

void IosLaunchScreen(TCheckRun& run, const TCheckRule& rule) {
  const auto& ios = run.Map().Ios;
  if (!ios) return;
  // A project without an Info.plist of its own has its settings in the Xcode project, so that is
  // named instead.
  const QString where = ios->InfoPlist.isEmpty() ? ios->Project : ios->InfoPlist;
  // A named storyboard settles the question either way: found, all is well; not found, that is the
  // one finding, and the key and the build setting below are not consulted.
  if (!ios->LaunchStoryboardName.isEmpty()) {
    if (ios->LaunchStoryboard.isEmpty())
      run.Report(rule, where,
                 QStringLiteral("the launch storyboard %1 is named and not found (%1.storyboard "
                                "in %2)")
                     .arg(ios->LaunchStoryboardName, ios->Dir));
    return;
  }
  if (ios->HasLaunchScreenKey) return;
  // A generated Info.plist may get its launch screen key from the build settings.
  const auto pbxproj = run.Text(ios->Project + QStringLiteral("/project.pbxproj"));
  // A plain search for the line as Xcode writes it. YES in one build configuration is enough, and
  // a project file that cannot be read counts as not having the setting.
  if (pbxproj && pbxproj->contains("INFOPLIST_KEY_UILaunchScreen_Generation = YES")) return;
  run.Report(rule, where,
             QStringLiteral("no launch screen: neither UILaunchStoryboardName nor UILaunchScreen "
                            "is set, and the App Store asks for one"));
}

// Where a launch screen's image of this name may be: an image set in one of the part's
// catalogs.
QStringList Catalogs(TCheckRun& run, const TXcodePart& part) {
  // The part's main catalog comes first, then other .xcassets folders directly inside the part's
  // folder, without repeating the first. Deeper folders are not searched.
  QStringList catalogs;
  if (!part.AssetCatalog.isEmpty()) catalogs << part.AssetCatalog;
  for (const QString& name : run.Entries(part.Dir, QDir::Dirs))
    if (name.endsWith(QStringLiteral(".xcassets")) && !catalogs.contains(Join(part.Dir, name)))
      catalogs << Join(part.Dir, name);
  return catalogs;
}

void IosLaunchImages(TCheckRun& run, const TCheckRule& rule) {
  const auto& ios = run.Map().Ios;
  // The names come from two sources: the storyboard's XML and the image named under
  // UILaunchScreen. Each is kept with the file that names it, so that a missing image is reported
  // where it can be corrected.
  if (!ios) return;
  std::vector<std::pair<QString, QString>> wanted;  // image name, the file naming it
  if (!ios->LaunchStoryboard.isEmpty()) {
    if (const auto bytes = run.Text(ios->LaunchStoryboard)) {
      QXmlStreamReader xml(*bytes);
      // A list and not a set, so findings follow the storyboard's order; a name used by several
      // views is still checked once.
      QStringList names;
      while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const auto attributes = xml.attributes();
        // A storyboard names an image in two places: an <image name="Logo"> among its resources,
        // and an image="Logo" attribute on the view showing it. Pictures marked catalog="system"
        // come with iOS and need no file in the project.
        QString name;
        if (xml.name() == u"image" && attributes.value(QLatin1String("catalog")) != u"system")
          name = attributes.value(QLatin1String("name")).toString();
        else if (xml.name() != u"image" && attributes.hasAttribute(QLatin1String("image")) &&
                 attributes.value(QLatin1String("catalog")) != u"system")
          name = attributes.value(QLatin1String("image")).toString();
        if (!name.isEmpty() && !names.contains(name)) names << name;
      }
      for (const QString& name : names) wanted.emplace_back(name, ios->LaunchStoryboard);
    }
  }
  if (!ios->LaunchScreenImage.isEmpty())
    wanted.emplace_back(ios->LaunchScreenImage, ios->InfoPlist);
  const QStringList catalogs = Catalogs(run, *ios);
  for (const auto& [name, from] : wanted) {
    QString set;
    // The loop goes on after a match, so when two catalogs hold a set of this name, the later one
    // is checked.
    for (const QString& catalog : catalogs)
      if (run.IsDir(Join(catalog, name + QStringLiteral(".imageset"))))
        set = Join(catalog, name + QStringLiteral(".imageset"));
    if (set.isEmpty()) {
      // A picture in the bundle, named with its extension.
      if (!run.IsFile(Join(ios->Dir, name)))
        run.Report(rule, from,
                   QStringLiteral("the launch screen shows the image %1 and no image set of that "
                                  "name exists")
                       .arg(name));
      continue;
    }
    const auto json = run.Json(Join(set, QStringLiteral("Contents.json")));
    // Counts the entries that name a file, whether or not it exists. A set whose only file is
    // missing gets that finding and not also the one for an empty set.
    int files = 0;
    if (json)
      for (const QJsonValue& value : json->value(u"images").toArray()) {
        const QString file = value.toObject().value(u"filename").toString();
        if (file.isEmpty()) continue;
        ++files;
        // When the file exists, the call to Picture is made for its effect alone: it enters the
        // picture into the cache, so that PicturesDecode will look at it.
        if (!run.IsFile(Join(set, file)))
          run.Report(
              rule, Join(set, file),
              QStringLiteral("the image set %1 lists %2 and the file is missing").arg(name, file));
        else
          run.Picture(Join(set, file));
      }
    // Also reached when Contents.json is missing or does not parse, since no file is counted then.
    if (files == 0)
      run.Report(rule, set,
                 QStringLiteral("the launch screen's image set %1 holds no picture").arg(name));
  }
}

// ---- Android ----

std::vector<std::pair<QString, TResourceRef>> ManifestIcons(const TAndroidPart& part) {
  // At most two entries, the icon before the round icon, each with its attribute's name for
  // messages. AndroidAdaptiveLayers compares the two by position.
  std::vector<std::pair<QString, TResourceRef>> icons;
  if (!part.Icon.IsEmpty()) icons.emplace_back(QStringLiteral("android:icon"), part.Icon);
  if (!part.RoundIcon.IsEmpty())
    icons.emplace_back(QStringLiteral("android:roundIcon"), part.RoundIcon);
  return icons;
}

void AndroidIconResolves(TCheckRun& run, const TCheckRule& rule) {
  const auto& android = run.Map().Android;
  // With a problem noted on the Android part, an empty icon may only mean that it was not read,
  // and reporting it as not named would mislead.
  if (!android || !android->Problem.isEmpty()) return;
  // Only android:icon has to be there. A missing roundIcon is no finding, and ManifestIcons leaves
  // it out.
  if (android->Icon.IsEmpty())
    run.Report(rule, android->Manifest,
               QStringLiteral("<application> names no android:icon; the launcher shows a default"));
  for (const auto& [attribute, ref] : ManifestIcons(*android))
    if (run.Resource(ref).empty())
      run.Report(rule, android->Manifest,
                 QStringLiteral("%1=\"%2\" names no resource in %3")
                     .arg(attribute, ref.Text(), android->Res));
}

// The densities of a bitmap resource: each density folder holds it at its side, none left out
// once one has it.
void CheckDensities(TCheckRun& run, const TCheckRule& rule, const TResourceRef& ref, double dp) {
  // Holds pointers into Densities, so the test for missing ones below compares addresses.
  std::set<const TDensity*> have;
  for (const TResourceFile& file : run.Resource(ref)) {
    const TDensity* d = FolderDensity(file.Folder, ref.Type);
    if (!d || file.Xml) continue;
    // Counted before the size is checked, so a picture of the wrong size gives the size finding
    // and is not also called missing.
    have.insert(d);
    const TPictureFile& picture = run.Picture(file.Path);
    // For a launcher icon of 48 dp, hdpi asks for 48 x 1.5 = 72 px; for an adaptive layer of 108
    // dp, xxxhdpi asks for 108 x 4 = 432 px.
    const int side = Round(dp * d->Scale);
    if (picture.HeaderOk && picture.Size != QSize(side, side))
      run.Report(rule, file.Path,
                 QStringLiteral("%1 x %2 px where %3 asks for %4 x %4")
                     .arg(picture.Size.width())
                     .arg(picture.Size.height())
                     .arg(QString::fromLatin1(d->Qualifier))
                     .arg(side));
  }
  // A resource with no bitmap in a density folder, such as a vector drawable, has no densities to
  // complete.
  if (have.empty()) return;
  QStringList missing;
  // With only mdpi and hdpi present at 48 dp, the list reads "xhdpi (96 px), xxhdpi (144 px),
  // xxxhdpi (192 px)".
  for (const TDensity& d : Densities)
    if (!have.count(&d))
      missing << QStringLiteral("%1 (%2 px)")
                     .arg(QString::fromLatin1(d.Qualifier))
                     .arg(Round(dp * d.Scale));
  if (!missing.isEmpty())
    run.Report(rule, run.Map().Android->Res,
               QStringLiteral("%1 has no picture for %2")
                   .arg(ref.Text(), missing.join(QStringLiteral(", "))));
}

// The side of a launcher icon that is a plain bitmap. Adaptive layers have a larger side of their
// own, passed separately to CheckDensities.
constexpr double LauncherIconDp = 48;

void AndroidDensities(TCheckRun& run, const TCheckRule& rule) {
  const auto& android = run.Map().Android;
  if (!android) return;
  // The icon and the round icon may name the same resource, or two adaptive icons may share one
  // foreground; each resource is checked once, so no finding comes twice.
  std::set<QString> done;
  for (const auto& [attribute, ref] : ManifestIcons(*android)) {
    if (!done.insert(ref.Text()).second) continue;
    CheckDensities(run, rule, ref, LauncherIconDp);
    // A resource may have both plain bitmaps and an adaptive XML, so this is done in addition to
    // the check of the icon itself.
    if (const auto adaptive = run.Adaptive(ref); adaptive && !adaptive->ForegroundRef.IsEmpty())
      if (done.insert(adaptive->ForegroundRef.Text()).second)
        CheckDensities(run, rule, adaptive->ForegroundRef, TPlatformZones::AdaptiveLayer);
  }
}

void AndroidAdaptiveLayers(TCheckRun& run, const TCheckRule& rule) {
  const auto& android = run.Map().Android;
  if (!android) return;
  // Holds the icons that are adaptive; those that are plain bitmaps have no layers to compare.
  std::vector<std::pair<TResourceRef, TAdaptiveIcon>> icons;
  for (const auto& [attribute, ref] : ManifestIcons(*android)) {
    const auto adaptive = run.Adaptive(ref);
    if (!adaptive) continue;
    QStringList missing;
    if (!adaptive->Foreground) missing << QStringLiteral("<foreground>");
    if (!adaptive->Background) missing << QStringLiteral("<background>");
    // A missing layer comes first. Only with both present is the foreground's reference looked up,
    // and an empty reference, as for a drawable written in place, is not taken for a missing
    // resource.
    if (!missing.isEmpty())
      run.Report(rule, adaptive->Path,
                 QStringLiteral("the adaptive icon has no %1")
                     .arg(missing.join(QStringLiteral(" and no "))));
    else if (!adaptive->ForegroundRef.IsEmpty() && run.Resource(adaptive->ForegroundRef).empty())
      run.Report(rule, adaptive->Path,
                 QStringLiteral("the foreground %1 names no resource")
                     .arg(adaptive->ForegroundRef.Text()));
    icons.emplace_back(ref, *adaptive);
  }
  // The comparison needs two adaptive icons. With one icon, or one of the two a plain bitmap, the
  // monochrome layer is not asked about.
  if (icons.size() == 2 && icons[0].second.Monochrome != icons[1].second.Monochrome) {
    // The finding goes to the file that lacks the layer and names the other as the example.
    const auto& without = icons[0].second.Monochrome ? icons[1] : icons[0];
    const auto& with = icons[0].second.Monochrome ? icons[0] : icons[1];
    run.Report(rule, without.second.Path,
               QStringLiteral("%1 has no <monochrome> layer where %2 has one: themed icons show "
                              "the two differently")
                   .arg(without.first.Text(), with.first.Text()));
  }
}

// The launcher masks' views, in the mask report's order, with the shapes they cut to.
const std::pair<TPlatformView, TMaskShape> LauncherMasks[] = {
    {TPlatformView::AndroidCircle, TMaskShape::Circle},
    {TPlatformView::AndroidSquircle, TMaskShape::Squircle},
    {TPlatformView::AndroidRoundedSquare, TMaskShape::RoundedSquare},
    {TPlatformView::AndroidTeardrop, TMaskShape::Teardrop},
};

// A picture at the side the mask report measures at, so that a file and the Platforms page
// give the same figure for the same art; smaller pictures as they are.
QImage Measured(const QImage& picture) {
  // A null picture is handed back as null, so callers test once, after this call. Small pictures
  // are not enlarged, which would only blur the edges that are measured.
  if (picture.isNull() || std::max(picture.width(), picture.height()) <= MaskCutSide)
    return picture;
  return picture.scaled(MaskCutSide, MaskCutSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// A square in the middle of a picture, `share` of its side.
QRectF Middle(const QSize& size, double share) {
  // For a layer of 432 x 432 and a share of 66/108 this is a square of 264, placed at 84, 84. Each
  // side takes its own share, so a picture that is not square gives a rectangle.
  const double w = size.width() * share, h = size.height() * share;
  return QRectF((size.width() - w) / 2, (size.height() - h) / 2, w, h);
}

// An adaptive foreground layer's ink against its safe zone and each launcher's mask.
void CheckForeground(TCheckRun& run, const TCheckRule& rule, const QString& path) {
  const QImage art = Measured(run.Pixels(path));
  // Null when the picture did not decode; PicturesDecode reports that.
  if (art.isNull()) return;
  const double outside =
      InkCut(art, TMaskShape::Circle,
             Middle(art.size(), TPlatformZones::AdaptiveSafe / TPlatformZones::AdaptiveLayer));
  // One text for each launcher mask that cuts visibly, measured against the part of the layer that
  // a launcher shows, which is a different area from the safe zone above.
  QStringList cuts;
  for (const auto& [view, shape] : LauncherMasks) {
    const double cut =
        InkCut(art, shape,
               Middle(art.size(), TPlatformZones::AdaptiveShown / TPlatformZones::AdaptiveLayer));
    if (cut > MaskCutShown)
      cuts << QStringLiteral("%1: %2").arg(PlatformView(view).Name, CutCaption(cut));
  }
  // The safe zone alone decides whether there is a finding; the launchers' cuts only add detail in
  // brackets. The figure is at least 1, since a share of 0.4 % would round to "0 %" and contradict
  // the message.
  if (outside > MaskCutShown)
    run.Report(
        rule, path,
        QStringLiteral("%1 % of the foreground's ink lies outside the 66/108 safe zone%2")
            .arg(std::max(1, Round(outside * 100)))
            .arg(cuts.isEmpty() ? QString()
                                : QStringLiteral(" (%1)").arg(cuts.join(QStringLiteral(", ")))));
}

void AndroidSafeZone(TCheckRun& run, const TCheckRule& rule) {
  // Shared by the Android part and the Expo part below, so a picture that both lead to is measured
  // once.
  std::set<QString> done;
  if (const auto& android = run.Map().Android)
    for (const auto& [attribute, ref] : ManifestIcons(*android))
      if (const auto adaptive = run.Adaptive(ref); adaptive && !adaptive->ForegroundRef.IsEmpty()) {
        // One density stands for all, the largest, since it shows the art in most detail. Empty
        // for a vector foreground, which is not measured.
        const QString path = run.LargestBitmap(adaptive->ForegroundRef);
        if (!path.isEmpty() && done.insert(path).second) CheckForeground(run, rule, path);
      }
  // Expo makes the adaptive icon from the foreground picture app.json names.
  if (const auto& expo = run.Map().Expo)
    if (const auto json = run.Json(expo->AppJson)) {
      // A missing key, or one of another type, gives an empty object at its step and so an empty
      // text at the end; no step needs a test.
      const QString foreground = json->value(u"expo")
                                     .toObject()
                                     .value(u"android")
                                     .toObject()
                                     .value(u"adaptiveIcon")
                                     .toObject()
                                     .value(u"foregroundImage")
                                     .toString();
      const QString path =
          foreground.isEmpty() ? QString() : run.Resolve(DirOf(expo->AppJson), foreground);
      // The path is empty when no picture is named or when it lies outside the project, and IsFile
      // then answers no. A named picture that is missing is left to ExpoListedFiles.
      if (run.IsFile(path) && done.insert(path).second) CheckForeground(run, rule, path);
    }
}

// The style's items and parent, from the part's values folders.
struct TStyle {
  // As written in the file, so it may carry "@style/"; AndroidSplashIcon takes that off.
  QString Parent;
  std::map<QString, QString> Items;
};

// Merges the styles of all matching folders into one map. Folders come in name order, so an item
// in "values-v31" replaces the same item from "values", and items found in just one of them are
// all kept.
std::map<QString, TStyle> ReadStyles(TCheckRun& run, const QString& res) {
  std::map<QString, TStyle> styles;
  for (const QString& folder : run.Entries(res, QDir::Dirs)) {
    // Only the default values and those for an API level. Variants such as "values-night" would
    // otherwise overwrite the defaults.
    if (folder != u"values" && !folder.startsWith(QStringLiteral("values-v"))) continue;
    for (const QString& file : run.Entries(Join(res, folder), QDir::Files)) {
      const auto bytes = run.Text(Join(Join(res, folder), file));
      // A cheap search of the bytes, so that files of strings or colours are not parsed.
      if (!bytes || !bytes->contains("<style")) continue;
      QXmlStreamReader xml(*bytes);
      QString current;
      while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"style") {
          current = xml.attributes().value(QLatin1String("name")).toString();
          // Indexing creates the style, also one without items, so that the search through the
          // parents can pass over it.
          styles[current].Parent = xml.attributes().value(QLatin1String("parent")).toString();
        } else if (xml.name() == u"item" && !current.isEmpty()) {
          const QString name = xml.attributes().value(QLatin1String("name")).toString();
          // Reads on to the item's end tag. An item with elements inside it is an error to this
          // call, and the rest of that file is then not read.
          styles[current].Items[name] = xml.readElementText().trimmed();
        }
      }
    }
  }
  return styles;
}

void AndroidSplashIcon(TCheckRun& run, const TCheckRule& rule) {
  const auto& android = run.Map().Android;
  if (!android || android->LauncherTheme.isEmpty()) return;
  const std::map<QString, TStyle> styles = ReadStyles(run, android->Res);
  // Starts at the launcher activity's theme and climbs through the parents until one sets a splash
  // icon. A theme that is not in the project's own files, as one from a library, ends the search.
  QString style = android->LauncherTheme, icon;
  // The limit of eight steps also ends a chain in which styles name each other as parents.
  for (int depth = 0; depth < 8 && icon.isEmpty(); ++depth) {
    const auto it = styles.find(style);
    if (it == styles.end()) break;
    // The item is written without a prefix for the compatibility library and with "android:" for
    // the platform. Where a style has both, the platform's is used, as it is looked up last.
    for (const char* name :
         {"windowSplashScreenAnimatedIcon", "android:windowSplashScreenAnimatedIcon"}) {
      const auto item = it->second.Items.find(QString::fromLatin1(name));
      if (item != it->second.Items.end()) icon = item->second;
    }
    // The parent named, or the name's prefix ("Theme.App.Starting" inherits "Theme.App").
    QString parent = it->second.Parent;
    parent.remove(QStringLiteral("@style/"));
    // A parent that is written out wins; the dotted name is used only without one. With neither,
    // the name becomes empty and the next turn finds no style.
    if (parent.isEmpty() && style.contains(u'.')) parent = style.section(u'.', 0, -2);
    style = parent;
  }
  static const QRegularExpression resource(QStringLiteral("^@([A-Za-z]+)/([A-Za-z0-9_.]+)$"));
  const auto match = resource.match(icon);
  // No icon found, or a value that is not a plain "@type/name": there is nothing to look up, and a
  // splash screen without its own icon is no finding.
  if (!match.hasMatch()) return;
  const TResourceRef ref{match.captured(1), match.captured(2)};
  // The finding goes to the manifest because the style's own file is not recorded by ReadStyles.
  if (run.Resource(ref).empty()) {
    run.Report(rule, android->Manifest,
               QStringLiteral("the splash screen's icon %1 names no resource").arg(ref.Text()));
    return;
  }
  const QString path = run.LargestBitmap(ref);
  if (path.isEmpty()) return;  // a vector drawable: not drawn here
  const QImage art = Measured(run.Pixels(path));
  if (art.isNull()) return;
  // 192 of 288 is two thirds, so on a picture of 432 px the circle is 288 px across.
  const double cut =
      InkCut(art, TMaskShape::Circle,
             Middle(art.size(), TPlatformZones::SplashCircle / TPlatformZones::SplashIcon));
  if (cut > MaskCutShown)
    run.Report(rule, path,
               QStringLiteral("%1 % of the splash icon's ink lies outside its 192/288 circle (%2)")
                   .arg(std::max(1, Round(cut * 100)))
                   .arg(PlatformView(TPlatformView::AndroidSplash).Name));
}

void AndroidPlayIcon(TCheckRun& run, const TCheckRule& rule) {
  const auto& android = run.Map().Android;
  if (!android) return;
  QStringList candidates = {
      Join(android->SourceSet, QStringLiteral("ic_launcher-playstore.png")),
      Join(android->Module, QStringLiteral("src/main/ic_launcher-playstore.png"))};
  // Where the source set is the module's src/main, both candidates are the same file and it would
  // be reported twice.
  candidates.removeDuplicates();
  for (const QString& path : candidates) {
    // A project need not hold this picture, so its absence is no finding.
    if (!run.IsFile(path)) continue;
    const TPictureFile& picture = run.Picture(path);
    QStringList wrong;
    if (picture.HeaderOk && picture.Size != QSize(512, 512))
      wrong << QStringLiteral("%1 x %2 px, not 512 x 512")
                   .arg(picture.Size.width())
                   .arg(picture.Size.height());
    // The limit is 1,048,576 bytes, counted on the file as it is stored. A wrong size and too many
    // bytes are joined into one finding.
    if (picture.Bytes.size() > 1024 * 1024)
      wrong << QStringLiteral("%1 bytes, more than 1 MiB").arg(picture.Bytes.size());
    if (!wrong.isEmpty())
      run.Report(
          rule, path,
          QStringLiteral("the Play listing icon is %1").arg(wrong.join(QStringLiteral(" and "))));
  }
}

// ---- Web ----

// Where a web path points: relative to the file naming it, or, with a leading '/', the site's
// root, which the usual public folders stand for. Empty for other sites and data.
QString WebTarget(TCheckRun& run, const QString& fromDir, QString url) {
  // The placeholder of a page template is dropped: "%PUBLIC_URL%/icon.png" becomes "/icon.png", a
  // path from the site's root.
  url.remove(QStringLiteral("%PUBLIC_URL%"));
  // A query or fragment is no part of the file's name: "/icon.png?v=2" becomes "/icon.png".
  url = url.section(u'?', 0, 0).section(u'#', 0, 0).trimmed();
  // A URL's path names the file percent-encoded ("my%20icons/" is the folder "my icons").
  if (!url.contains(QStringLiteral("://"))) url = LinkPath(url);
  // Empty means that there is no file of the project to look for. Callers test for it before they
  // call something missing, so a link to another site gives no finding.
  if (url.isEmpty() || url.contains(QStringLiteral("://")) ||
      url.startsWith(QStringLiteral("//")) || url.startsWith(QStringLiteral("data:")))
    return {};
  if (!url.startsWith(u'/')) return run.Resolve(fromDir, url);
  const QString webDir = run.Map().Web ? run.Map().Web->Dir : QStringLiteral(".");
  QString first;
  // For "/icons/a.png" this tries public/icons/a.png, static/icons/a.png and then the web part's
  // own folder, and the first that exists wins.
  for (const QString& base : {QStringLiteral("public"), QStringLiteral("static"), webDir}) {
    const QString candidate = run.Resolve(base, url.mid(1));
    if (first.isEmpty()) first = candidate;
    if (run.IsFile(candidate)) return candidate;
  }
  // No candidate exists. A path is still returned, and not an empty one, so that the caller sees a
  // file of the project that is missing.
  return run.Resolve(webDir, url.mid(1));
}

struct TManifestIcon {
  // Path is empty when Src leads to another site or holds its data in place.
  QString Src, Path;  // as written, and the file it points at
  QStringList Sizes;  // "192x192", "any"
  // Empty when the manifest gives none; WebInstallSizes treats that as "any".
  QStringList Purposes;
};

std::vector<TManifestIcon> ManifestIconList(TCheckRun& run) {
  std::vector<TManifestIcon> icons;
  const auto& web = run.Map().Web;
  // No manifest, or one that is no JSON object, gives an empty list, so the rules built on it need
  // no test of their own.
  if (!web || web->Manifest.isEmpty()) return icons;
  const auto json = run.Json(web->Manifest);
  if (!json) return icons;
  for (const QJsonValue& value : json->value(u"icons").toArray()) {
    const QJsonObject o = value.toObject();
    TManifestIcon icon;
    icon.Src = o.value(u"src").toString();
    // Relative to the manifest's own folder and not to the page that links it.
    icon.Path = WebTarget(run, DirOf(web->Manifest), icon.Src);
    // Lower case lets "512X512" match "512x512", and empty parts are dropped, so double spaces do
    // no harm.
    icon.Sizes = o.value(u"sizes").toString().toLower().split(u' ', Qt::SkipEmptyParts);
    icon.Purposes = o.value(u"purpose").toString().toLower().split(u' ', Qt::SkipEmptyParts);
    icons.push_back(icon);
  }
  return icons;
}

// Tells three cases apart: no src at all, a file of the project that is missing, and a src without
// a path in the project, which passes.
void WebManifestIcons(TCheckRun& run, const TCheckRule& rule) {
  for (const TManifestIcon& icon : ManifestIconList(run))
    if (icon.Src.isEmpty())
      run.Report(rule, run.Map().Web->Manifest, QStringLiteral("an icon has no src"));
    else if (!icon.Path.isEmpty() && !run.IsFile(icon.Path))
      run.Report(rule, run.Map().Web->Manifest,
                 QStringLiteral("the icon %1 is missing").arg(icon.Src));
}

void WebIconSizes(TCheckRun& run, const TCheckRule& rule) {
  for (const TManifestIcon& icon : ManifestIconList(run)) {
    // Covers both an icon on another site, whose path is empty, and a missing one, which
    // WebManifestIcons reports.
    if (!run.IsFile(icon.Path)) continue;
    const TPictureFile& picture = run.Picture(icon.Path);
    if (!picture.HeaderOk) continue;  // an SVG, or a picture that does not decode
    // Written in the manifest's own form, "192x192", so that the comparison is one of texts.
    const QString actual =
        QStringLiteral("%1x%2").arg(picture.Size.width()).arg(picture.Size.height());
    // Missing sizes are a finding of their own against the manifest. Otherwise one match in the
    // list is enough, and "any" accepts every size.
    if (icon.Sizes.isEmpty())
      run.Report(rule, run.Map().Web->Manifest,
                 QStringLiteral("the icon %1 gives no sizes; it is %2").arg(icon.Src, actual));
    else if (!icon.Sizes.contains(actual) && !icon.Sizes.contains(u"any"))
      run.Report(rule, icon.Path,
                 QStringLiteral("%1 px where the manifest's sizes say %2")
                     .arg(actual, icon.Sizes.join(u' ')));
  }
}

void WebInstallSizes(TCheckRun& run, const TCheckRule& rule) {
  const auto& web = run.Map().Web;
  if (!web || web->Manifest.isEmpty()) return;
  // Taken from what the manifest says, not from the files' pixels; WebIconSizes checks that the
  // two agree. An icon with the purpose "maskable" alone adds nothing here.
  std::set<QString> sizes;
  for (const TManifestIcon& icon : ManifestIconList(run))
    if (icon.Purposes.isEmpty() || icon.Purposes.contains(u"any"))
      for (const QString& size : icon.Sizes) sizes.insert(size);
  QStringList missing;
  // Both sizes have to be listed exactly; a single icon of 1024x1024 stands for neither of them.
  for (const char* size : {"192x192", "512x512"})
    if (!sizes.count(QString::fromLatin1(size))) missing << QString::fromLatin1(size);
  if (!missing.isEmpty())
    run.Report(rule, web->Manifest,
               QStringLiteral("no %1 icon of purpose \"any\"; the app cannot be installed")
                   .arg(missing.join(QStringLiteral(" or "))));
}

void WebMaskableZone(TCheckRun& run, const TCheckRule& rule) {
  for (const TManifestIcon& icon : ManifestIconList(run)) {
    if (!icon.Purposes.contains(u"maskable") || !run.IsFile(icon.Path)) continue;
    const QImage art = Measured(run.Pixels(icon.Path));
    if (art.isNull()) continue;
    // A maskable icon is full bleed: its ink is what differs from the corner's colour.
    QImage ink(art.size(), QImage::Format_ARGB32_Premultiplied);
    // The picture is already scaled, so this is the corner as measured. The pixel at the top left
    // stands for the whole background.
    const QRgb corner = art.pixel(0, 0);
    for (int y = 0; y < art.height(); ++y) {
      // The rows are read as 32-bit QRgb values, so the decoded picture has to have a 32-bit
      // format.
      const auto* in = reinterpret_cast<const QRgb*>(art.constScanLine(y));
      auto* out = reinterpret_cast<QRgb*>(ink.scanLine(y));
      for (int x = 0; x < art.width(); ++x) {
        // The largest difference in any one channel counts. Against a white corner, a pixel of
        // 250, 240, 228 differs by 27 and is ink; with 231 in place of 228 it differs by 24 and is
        // still background. The margin absorbs slight shading and the blur of scaling.
        const int d = std::max(
            {std::abs(qRed(in[x]) - qRed(corner)), std::abs(qGreen(in[x]) - qGreen(corner)),
             std::abs(qBlue(in[x]) - qBlue(corner)), std::abs(qAlpha(in[x]) - qAlpha(corner))});
        out[x] = qRgba(0, 0, 0, d > 24 ? 255 : 0);
      }
    }
    // The ink picture is only opaque or clear, so faint and strong colours weigh the same in the
    // share.
    const double cut =
        InkCut(ink, TMaskShape::Circle, Middle(ink.size(), TPlatformZones::MaskableCircle));
    if (cut > MaskCutShown)
      run.Report(rule, icon.Path,
                 QStringLiteral("%1 % of the maskable icon's art lies outside the 80 % circle (%2)")
                     .arg(std::max(1, Round(cut * 100)))
                     .arg(PlatformView(TPlatformView::WebMaskable).Name));
  }
}

// The purposes are already in lower case, so "Maskable" passes. An icon with no purpose gives no
// finding, and one with two unknown purposes gives two.
void WebIconPurpose(TCheckRun& run, const TCheckRule& rule) {
  for (const TManifestIcon& icon : ManifestIconList(run))
    for (const QString& purpose : icon.Purposes)
      if (purpose != u"any" && purpose != u"maskable" && purpose != u"monochrome")
        run.Report(rule, run.Map().Web->Manifest,
                   QStringLiteral("the icon %1 has the purpose \"%2\"; purposes are any, maskable "
                                  "and monochrome")
                       .arg(icon.Src, purpose));
}

struct TPageLink {
  // Rel is in lower case with single spaces, so it can be split and searched. Href stays as
  // written for messages. Path is empty for links to other sites.
  QString Rel, Href, Media, Path;
};

// Searches the page's text for <link> tags instead of parsing it, since HTML is seldom sound XML.
// Links of other kinds, as to a stylesheet, are dropped, and the rules that use the list see only
// icons and startup images.
std::vector<TPageLink> PageLinks(TCheckRun& run) {
  std::vector<TPageLink> links;
  const auto& web = run.Map().Web;
  if (!web || web->IndexHtml.isEmpty()) return links;
  const auto bytes = run.Text(web->IndexHtml);
  if (!bytes) return links;
  // The class [^>] also matches line breaks, so a tag spread over several lines is found.
  static const QRegularExpression tag(QStringLiteral("<link\\b[^>]*>"),
                                      QRegularExpression::CaseInsensitiveOption);
  // The value may stand in double quotes, single quotes or none, and each form has its own group:
  // 2, 3 and 4.
  static const QRegularExpression attribute(
      QStringLiteral("\\b(rel|href|media)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
      QRegularExpression::CaseInsensitiveOption);
  const QString html = QString::fromUtf8(*bytes);
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const QString text = it.next().captured(0);
    TPageLink link;
    for (auto a = attribute.globalMatch(text); a.hasNext();) {
      const auto m = a.next();
      // Only one of the three groups takes part in a match and the others are empty, so joining
      // them gives the value.
      const QString value = m.captured(2) + m.captured(3) + m.captured(4);
      const QString name = m.captured(1).toLower();
      if (name == u"rel") link.Rel = value.toLower().simplified();
      if (name == u"href") link.Href = value;
      if (name == u"media") link.Media = value;
    }
    // Compared word by word: "shortcut icon" counts because one of its words is "icon".
    const QStringList rels = link.Rel.split(u' ');
    if (!rels.contains(u"icon") && !rels.contains(u"apple-touch-icon") &&
        !rels.contains(u"apple-touch-icon-precomposed") &&
        !rels.contains(u"apple-touch-startup-image") && !rels.contains(u"mask-icon"))
      continue;
    link.Path = WebTarget(run, web->Dir, link.Href);
    links.push_back(link);
  }
  return links;
}

// Goes to the page and not to the missing file, since the link is what can be corrected.
void WebPageLinks(TCheckRun& run, const TCheckRule& rule) {
  for (const TPageLink& link : PageLinks(run))
    if (!link.Path.isEmpty() && !run.IsFile(link.Path))
      run.Report(rule, run.Map().Web->IndexHtml,
                 QStringLiteral("<link rel=\"%1\"> points at %2, which is missing")
                     .arg(link.Rel, link.Href));
}

void WebStartupImages(TCheckRun& run, const TCheckRule& rule) {
  // Picks out only the media features that decide the picture's pixels; words such as "screen" and
  // "and" are passed over.
  static const QRegularExpression feature(
      QStringLiteral("\\(\\s*(device-width|device-height|-webkit-device-pixel-ratio|"
                     "orientation)\\s*:\\s*([0-9.]+|portrait|landscape)(?:px)?\\s*\\)"),
      QRegularExpression::CaseInsensitiveOption);
  for (const TPageLink& link : PageLinks(run)) {
    if (!link.Rel.split(u' ').contains(u"apple-touch-startup-image") || !run.IsFile(link.Path))
      continue;
    // A query without a pixel ratio counts as 1, and one without an orientation as portrait.
    double width = 0, height = 0, ratio = 1;
    bool landscape = false;
    for (auto it = feature.globalMatch(link.Media); it.hasNext();) {
      const auto m = it.next();
      const QString name = m.captured(1).toLower();
      if (name == u"device-width") width = m.captured(2).toDouble();
      if (name == u"device-height") height = m.captured(2).toDouble();
      if (name == u"-webkit-device-pixel-ratio") ratio = m.captured(2).toDouble();
      if (name == u"orientation") landscape = m.captured(2).toLower() == u"landscape";
    }
    // Without both device sides no pixel size follows from the query, so there is nothing to
    // compare.
    if (width <= 0 || height <= 0) continue;
    // 390 x 844 at a ratio of 3 asks for 1170 x 2532.
    QSize wanted(Round(width * ratio), Round(height * ratio));
    // The device's sides in the query are those of the upright device even for landscape, so the
    // picture's sides are exchanged: 2532 x 1170.
    if (landscape) wanted.transpose();
    const TPictureFile& picture = run.Picture(link.Path);
    if (picture.HeaderOk && picture.Size != wanted)
      run.Report(rule, link.Path,
                 QStringLiteral("%1 x %2 px where its media query (%3) asks for %4 x %5")
                     .arg(picture.Size.width())
                     .arg(picture.Size.height())
                     .arg(link.Media.simplified())
                     .arg(wanted.width())
                     .arg(wanted.height()));
  }
}

// ---- Desktop ----

QStringList DesktopIcons(TCheckRun& run, const char* suffix) {
  // The suffix comes with its dot. The icons the Tauri config lists come first, and icon.ico or
  // icon.icns in its icons folder is used only when the list has none of that kind.
  QStringList files;
  const auto& map = run.Map();
  if (map.Tauri) {
    for (const QString& file : map.Tauri->BundleIcons)
      if (file.endsWith(QLatin1String(suffix))) files << file;
    const QString own = Join(map.Tauri->IconsDir, QStringLiteral("icon") + QLatin1String(suffix));
    if (files.isEmpty() && run.IsFile(own)) files << own;
  }
  // Added without a test that it exists: DesktopListedFiles reports a missing one, and
  // DesktopIcoSizes skips what it cannot read.
  if (!map.WindowsResources.isEmpty() && QLatin1String(suffix) == u".ico")
    files << Join(map.WindowsResources, QStringLiteral("app_icon.ico"));
  files.removeDuplicates();
  return files;
}

void DesktopListedFiles(TCheckRun& run, const TCheckRule& rule) {
  const auto& map = run.Map();
  if (map.Tauri) {
    for (const QString& file : map.Tauri->BundleIcons)
      if (!run.IsFile(file))
        run.Report(rule, map.Tauri->Config,
                   QStringLiteral("bundle.icon lists %1, which is missing").arg(file));
  }
  // This file name is fixed and not read from a list, and DesktopIcons builds the same path, so
  // the two have to stay alike.
  if (!map.WindowsResources.isEmpty() &&
      !run.IsFile(Join(map.WindowsResources, QStringLiteral("app_icon.ico"))))
    run.Report(
        rule, map.WindowsResources,
        QStringLiteral("app_icon.ico, which the Windows runner's resources name, is missing"));
}

void DesktopIcoSizes(TCheckRun& run, const TCheckRule& rule) {
  for (const QString& path : DesktopIcons(run, ".ico")) {
    const auto bytes = run.Binary(path);
    if (!bytes) continue;
    const QByteArray& b = *bytes;
    // ICO numbers have their low byte first, unlike those in PNG and ICNS. The caller has to be
    // sure that at + 1 is inside the file.
    const auto le16 = [&](qsizetype at) { return int(uchar(b[at])) | int(uchar(b[at + 1])) << 8; };
    // The order of the tests matters: the first makes sure of the 6 header bytes that the others
    // read. The header is a zero, the type 1 for icons, and the number of pictures; an entry of 16
    // bytes follows for each, so four pictures need at least 70 bytes.
    if (b.size() < 6 || le16(0) != 0 || le16(2) != 1 || b.size() < 6 + 16 * le16(4)) {
      run.Report(rule, path, QStringLiteral("not an icon file (ICO)"));
      continue;
    }
    std::set<int> sides;
    for (int i = 0; i < le16(4); ++i) {
      // An entry's first byte is its width. A byte cannot hold 256, so the format writes that as
      // 0.
      const int w = uchar(b[6 + 16 * i]);
      sides.insert(w == 0 ? 256 : w);
    }
    QStringList missing;
    // Other sizes in the file are welcome and not mentioned; only these four are asked for.
    for (int side : {16, 32, 48, 256})
      if (!sides.count(side)) missing << QString::number(side);
    if (!missing.isEmpty())
      run.Report(rule, path,
                 QStringLiteral("the icon holds no %1 px picture; Windows scales another")
                     .arg(missing.join(QStringLiteral(", "))));
  }
}

void DesktopIcnsSizes(TCheckRun& run, const TCheckRule& rule) {
  // The slots of a macOS icon and the element types that fill them.
  struct TSlot {
    const char* Name;
    // Any one of these fills the slot: 16 px may come as "icp4" or as the older "is32".
    std::initializer_list<const char*> Types;
  };
  static const TSlot kSlots[] = {
      {"16", {"icp4", "is32"}}, {"16@2x", {"ic11"}},       {"32", {"icp5", "il32"}},
      {"32@2x", {"ic12"}},      {"128", {"ic07", "it32"}}, {"128@2x", {"ic13"}},
      {"256", {"ic08"}},        {"256@2x", {"ic14"}},      {"512", {"ic09"}},
      {"512@2x", {"ic10"}},
  };
  for (const QString& path : DesktopIcons(run, ".icns")) {
    const auto bytes = run.Binary(path);
    if (!bytes) continue;
    const QByteArray& b = *bytes;
    // The file begins with the four letters and a length of four bytes, and the elements follow
    // from byte 8.
    if (b.size() < 8 || !b.startsWith("icns")) {
      run.Report(rule, path, QStringLiteral("not a macOS icon file (ICNS)"));
      continue;
    }
    std::set<QByteArray> types;
    // An element is four bytes of type, four of length, and its data. The loop needs both header
    // fields inside the file, and a length that leads past the end finishes it with the type still
    // counted.
    for (qsizetype at = 8; at + 8 <= b.size();) {
      const quint32 length = BigEndian32(b.constData() + at + 4);
      types.insert(b.mid(at, 4));
      // The length includes the element's own 8 header bytes. A smaller one is damage, and a
      // length of 0 would keep the loop in place for ever.
      if (length < 8) break;
      at += qsizetype(length);
    }
    QStringList missing;
    // A slot is missing when none of its types was seen. What the elements hold is not decoded.
    for (const TSlot& slot : kSlots)
      if (std::none_of(slot.Types.begin(), slot.Types.end(),
                       [&](const char* t) { return types.count(QByteArray(t)) > 0; }))
        missing << QString::fromLatin1(slot.Name);
    if (!missing.isEmpty())
      run.Report(
          rule, path,
          QStringLiteral("the icon holds nothing for %1").arg(missing.join(QStringLiteral(", "))));
  }
}

// ---- Expo ----

void ExpoListedFiles(TCheckRun& run, const TCheckRule& rule) {
  const auto& expo = run.Map().Expo;
  if (!expo) return;
  const auto json = run.Json(expo->AppJson);
  if (!json) return;
  const QJsonObject app = json->value(u"expo").toObject();
  // Follows the keys down through the objects. A missing step gives an empty text, and so does a
  // value that is not a text, such as an object of several variants; both are then skipped as not
  // named.
  const auto at = [&](std::initializer_list<const char*> keys) {
    QJsonValue value = app;
    for (const char* key : keys) value = value.toObject().value(QLatin1String(key));
    return value.toString();
  };
  // The first text is the key as the message shows it after "expo.", the second the file it names.
  const std::pair<const char*, QString> named[] = {
      {"icon", at({"icon"})},
      {"ios.icon", at({"ios", "icon"})},
      {"android.icon", at({"android", "icon"})},
      {"android.adaptiveIcon.foregroundImage", at({"android", "adaptiveIcon", "foregroundImage"})},
      {"android.adaptiveIcon.backgroundImage", at({"android", "adaptiveIcon", "backgroundImage"})},
      {"android.adaptiveIcon.monochromeImage", at({"android", "adaptiveIcon", "monochromeImage"})},
      {"splash.image", at({"splash", "image"})},
      {"web.favicon", at({"web", "favicon"})},
  };
  for (const auto& [key, file] : named) {
    if (file.isEmpty()) continue;
    // A path that leaves the project comes back empty, and is therefore reported as missing below.
    const QString path = run.Resolve(DirOf(expo->AppJson), file);
    // ios.icon may name a layered icon bundle, a folder holding its icon.json.
    const bool bundle = QString::fromLatin1(key) == u"ios.icon" &&
                        path.endsWith(QStringLiteral(".icon"), Qt::CaseInsensitive);
    // For a bundle its icon.json is tested, because IsFile says no to a folder. A PNG that exists
    // is looked up only to enter it into the cache for PicturesDecode.
    if (!run.IsFile(bundle ? path + QStringLiteral("/icon.json") : path))
      run.Report(
          rule, expo->AppJson,
          QStringLiteral("expo.%1 names %2, which is missing").arg(QLatin1String(key), file));
    else if (path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
      run.Picture(path);
  }
}

// ---- Any ----

void ProjectReadable(TCheckRun& run, const TCheckRule& rule) {
  // Relies on the form of the map's problem lines: the path, a space, then the message. The cut is
  // made at the first space.
  for (const QString& problem : run.Map().Problems())
    run.Report(rule, problem.section(u' ', 0, 0), problem.section(u' ', 1));
}

// Every PNG another rule looked at, decoded in full: the last rule, so that it sees them all.
void PicturesDecode(TCheckRun& run, const TCheckRule& rule) {
  // Copies of one file (a launch image at each scale, often) are decoded once.
  std::vector<TPictureFile*> pending;
  // A copy paired with the picture that is decoded in its place. The pointers stay valid because
  // nothing is added to the cache while this rule runs.
  std::vector<std::pair<TPictureFile*, TPictureFile*>> copies;
  for (auto& [path, picture] : run.Pictures()) {
    // Pictures that a rule has already decoded for its pixels keep their answer, whether good or
    // bad.
    if (!picture.Exists || !picture.Png || picture.Decodes) continue;
    const auto same = std::find_if(pending.begin(), pending.end(), [&](const TPictureFile* p) {
      // The sizes are compared first, which settles most pairs without looking at the bytes.
      return p->Bytes.size() == picture.Bytes.size() && p->Bytes == picture.Bytes;
    });
    if (same == pending.end())
      pending.push_back(&picture);
    else
      copies.emplace_back(&picture, *same);
  }
  // The large ones (launch images) on both cores.
  std::atomic<size_t> next{0};
  const auto work = [&] {
    // Each index is handed out once by the atomic counter, so no picture is written by two
    // threads, and a thread that finishes a small picture takes the next at once.
    for (size_t i; (i = next++) < pending.size();) TCheckRun::Decode(*pending[i], false);
  };
  // One more thread beside this one, which runs the same work in the next line.
  auto other = std::async(std::launch::async, work);
  work();
  // Waits for the other thread. Before this returns, its pictures may still be in work and their
  // answers must not be read.
  other.get();
  for (const auto& [copy, original] : copies) copy->Decodes = original->Decodes;
  for (auto& [path, picture] : run.Pictures()) {
    // Other kinds (an SVG or WebP icon) are their own format's business.
    const bool png = picture.Png || path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
    // Left over are files named .png without PNG's signature, and PNGs that failed to decode. A
    // picture under another name and of another format is passed over.
    if (!picture.Exists || !png || (picture.Png && picture.Decodes.value_or(true))) continue;
    // Picture leaves Bytes empty for a file over the limit, so it has no signature either; without
    // this test it would be called "not a PNG file".
    if (picture.Bytes.isEmpty() && QFileInfo(run.Abs(path)).size() > MaxPictureBytes)
      run.Report(rule, path, QStringLiteral("the picture is larger than 64 MiB"));
    else if (!picture.Png)
      run.Report(rule, path, QStringLiteral("not a PNG file"));
    else
      run.Report(rule, path, QStringLiteral("the PNG does not decode (cut short or broken)"));
  }
}

}  // namespace

// The one table of rules, in the order CheckProject runs them. picture-decodes has to stay last:
// it sees only pictures that earlier rules entered into the cache, and it drops the pixels it
// decodes, so a rule running after it would get null from Pixels.
const std::vector<TCheckRule>& CheckRules() {
  using S = TCheckSeverity;
  // Whether an export into the project writes what the rule checks.
  constexpr bool Mended = true, Kept = false;
  // Built at the first call and kept, so references to it stay valid. A row holds the rule's name,
  // its group, its severity, whether an export mends it, what it asks for, the source of that
  // demand, and the function that tests it.
  static const std::vector<TCheckRule> rules = {
      {QStringLiteral("project-readable"), QStringLiteral("Any"), S::Error, Kept,
       QStringLiteral("the manifest and Info.plist the project names read and parse"),
       QStringLiteral("Android app manifest; Apple property list format"), ProjectReadable},
      {QStringLiteral("ios-icon-files"), QStringLiteral("iOS"), S::Error, Mended,
       QStringLiteral("the app icon set exists, every light entry has a file, every file listed "
                      "exists (per-device and single-size sets)"),
       QStringLiteral("Apple, Asset Catalog Format Reference: App Icon Type"), IosIconFiles},
      {QStringLiteral("ios-icon-size"), QStringLiteral("iOS"), S::Error, Mended,
       QStringLiteral("each file's pixels are its entry's size times its scale"),
       QStringLiteral("Apple, Asset Catalog Format Reference: size and scale; Human Interface "
                      "Guidelines, App icons"),
       IosIconSizes},
      {QStringLiteral("ios-store-icon-alpha"), QStringLiteral("iOS"), S::Error, Mended,
       QStringLiteral("the App Store icon (1024, light) has no alpha channel"),
       QStringLiteral("App Store Connect upload validation: the large app icon can't be "
                      "transparent or contain an alpha channel"),
       IosStoreIconAlpha},
      {QStringLiteral("ios-appearances"), QStringLiteral("iOS"), S::Error, Kept,
       QStringLiteral("appearance entries are luminosity dark or tinted, one each, no entry "
                      "twice"),
       QStringLiteral("Apple, Asset Catalog Format Reference: appearances"), IosAppearances},
      {QStringLiteral("ios-launch-screen"), QStringLiteral("iOS"), S::Error, Kept,
       QStringLiteral("Info.plist names a launch screen (UILaunchStoryboardName or "
                      "UILaunchScreen) and its storyboard exists"),
       QStringLiteral("Apple, Information Property List: UILaunchStoryboardName, UILaunchScreen; "
                      "App Store requirement of a launch storyboard"),
       IosLaunchScreen},
      {QStringLiteral("ios-launch-images"), QStringLiteral("iOS"), S::Error, Kept,
       QStringLiteral("the image sets the launch screen shows exist and hold their files"),
       QStringLiteral("Apple, Interface Builder storyboard resources; UILaunchScreen "
                      "UIImageName"),
       IosLaunchImages},
      {QStringLiteral("android-icon-resolves"), QStringLiteral("Android"), S::Error, Mended,
       QStringLiteral("the manifest's android:icon and android:roundIcon name resources that "
                      "exist"),
       QStringLiteral("Android, <application> manifest element; app resources"),
       AndroidIconResolves},
      {QStringLiteral("android-densities"), QStringLiteral("Android"), S::Warning, Mended,
       QStringLiteral("each density folder holds the launcher icon at 48 dp (48, 72, 96, 144, "
                      "192 px) and an adaptive foreground at 108 dp, missing densities named"),
       QStringLiteral("Android Lint IconMissingDensityFolder and IconDipSize; Android, support "
                      "different pixel densities"),
       AndroidDensities},
      {QStringLiteral("android-adaptive-layers"), QStringLiteral("Android"), S::Error, Mended,
       QStringLiteral("an adaptive icon has a foreground and a background, and the icon and the "
                      "round icon both have a monochrome layer or neither"),
       QStringLiteral("Android, adaptive icons (API 26) and themed app icons (API 33)"),
       AndroidAdaptiveLayers},
      {QStringLiteral("android-safe-zone"), QStringLiteral("Android"), S::Warning, Kept,
       QStringLiteral("the adaptive foreground's ink lies inside the 66/108 safe zone; the share "
                      "each launcher mask cuts"),
       QStringLiteral("Android, adaptive icons: 108 dp layers, 72 dp shown, 66 dp safe zone; the "
                      "platform's icon-shape overlays"),
       AndroidSafeZone},
      {QStringLiteral("android-splash-icon"), QStringLiteral("Android"), S::Warning, Kept,
       QStringLiteral("the Android 12 splash icon's ink lies inside its circle (192 of 288 dp)"),
       QStringLiteral("Android, splash screens: windowSplashScreenAnimatedIcon"),
       AndroidSplashIcon},
      {QStringLiteral("android-play-icon"), QStringLiteral("Android"), S::Error, Mended,
       QStringLiteral("the Play listing icon, where present, is 512 x 512 px and at most 1 MiB"),
       QStringLiteral("Google Play Console, store listing graphic assets: app icon"),
       AndroidPlayIcon},
      {QStringLiteral("web-manifest-icons"), QStringLiteral("Web"), S::Error, Kept,
       QStringLiteral("the web manifest's icons exist"),
       QStringLiteral("W3C Web Application Manifest: icons, src"), WebManifestIcons},
      {QStringLiteral("web-icon-sizes"), QStringLiteral("Web"), S::Error, Kept,
       QStringLiteral("each manifest icon's sizes name its pixels"),
       QStringLiteral("W3C Web Application Manifest: image resource sizes"), WebIconSizes},
      {QStringLiteral("web-install-sizes"), QStringLiteral("Web"), S::Error, Mended,
       QStringLiteral("the manifest has 192 and 512 px icons"),
       QStringLiteral("Chromium's installability criteria"), WebInstallSizes},
      {QStringLiteral("web-maskable-zone"), QStringLiteral("Web"), S::Warning, Kept,
       QStringLiteral("a maskable icon keeps its art inside the centred circle of 80 %"),
       QStringLiteral("W3C Web Application Manifest: purpose maskable, the safe zone"),
       WebMaskableZone},
      {QStringLiteral("web-icon-purpose"), QStringLiteral("Web"), S::Error, Kept,
       QStringLiteral("icon purposes are any, maskable or monochrome"),
       QStringLiteral("W3C Web Application Manifest: image resource purpose"), WebIconPurpose},
      {QStringLiteral("web-page-links"), QStringLiteral("Web"), S::Error, Kept,
       QStringLiteral("index.html's icon, touch-icon and startup-image links point at files "
                      "that exist"),
       QStringLiteral("HTML Living Standard: link rel=icon; Safari Web Content Guide: "
                      "apple-touch-icon, apple-touch-startup-image"),
       WebPageLinks},
      {QStringLiteral("web-startup-images"), QStringLiteral("Web"), S::Warning, Kept,
       QStringLiteral("each startup image's pixels match its media query (device size times "
                      "pixel ratio, turned for landscape)"),
       QStringLiteral("Safari Web Content Guide: apple-touch-startup-image"), WebStartupImages},
      {QStringLiteral("desktop-listed-files"), QStringLiteral("Desktop"), S::Error, Mended,
       QStringLiteral("the icon files the Tauri config lists and Flutter's Windows resources "
                      "name exist"),
       QStringLiteral("Tauri configuration: bundle.icon; Flutter's Windows runner resources"),
       DesktopListedFiles},
      {QStringLiteral("desktop-ico-sizes"), QStringLiteral("Desktop"), S::Warning, Mended,
       QStringLiteral("the ICO holds 16, 32, 48 and 256 px pictures"),
       QStringLiteral("Microsoft, Windows app icon construction"), DesktopIcoSizes},
      {QStringLiteral("desktop-icns-sizes"), QStringLiteral("Desktop"), S::Warning, Mended,
       QStringLiteral("the ICNS holds 16, 32, 128, 256 and 512 at 1x and 2x"),
       QStringLiteral("Apple, iconutil's icon set: sizes and element types"), DesktopIcnsSizes},
      {QStringLiteral("expo-listed-files"), QStringLiteral("Expo"), S::Error, Mended,
       QStringLiteral("the icon, adaptive-icon, splash and favicon files app.json names exist"),
       QStringLiteral("Expo app config: icon, android.adaptiveIcon, splash, web.favicon"),
       ExpoListedFiles},
      {QStringLiteral("picture-decodes"), QStringLiteral("Any"), S::Error, Kept,
       QStringLiteral("every PNG the rules read decodes whole"),
       QStringLiteral("PNG (ISO/IEC 15948), read by the program's own decoder"), PicturesDecode},
  };
  return rules;
}

std::vector<TFinding> CheckProject(const TProjectMap& map) {
  // One run serves all the rules, which is how they share its caches and its list of findings.
  TCheckRun run(map);
  for (const TCheckRule& rule : CheckRules()) rule.Test(run, rule);
  // The run ends with this function, so its list is moved out and not copied.
  return std::move(run.Findings());
}

// Used for the text lines and for the JSON alike, so a change of these words reaches programs that
// read the output.
QString SeverityName(TCheckSeverity severity) {
  return severity == TCheckSeverity::Error ? QStringLiteral("error") : QStringLiteral("warning");
}

// With the prefix "apps/mobile/", the path "ios" becomes "apps/mobile/ios" and the root "."
// becomes "apps/mobile". An empty prefix or "." changes nothing.
QString PrefixedPath(const QString& prefix, const QString& path) {
  if (prefix.isEmpty() || prefix == u'.') return path;
  const QString base = prefix.endsWith(u'/') ? prefix.chopped(1) : prefix;
  return path == u'.' ? base : base + u'/' + path;
}

// Takes the path on its own, so a caller can pass one with a prefix; finding.Path is not used. The
// four texts are put in by one call, so a "%1" inside a message stays as it is and is not
// replaced.
QString FindingLine(const TFinding& finding, const QString& path) {
  return QStringLiteral("%1: %2: %3 (%4)")
      .arg(path, SeverityName(finding.Severity), finding.Message, finding.Rule);
}

// Warnings alone give false, and so does an empty list.
bool HasError(const std::vector<TFinding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const TFinding& f) { return f.Severity == TCheckSeverity::Error; });
}

QString CheckSummary(const TProjectMap& map, const std::vector<TFinding>& findings) {
  const auto errors = std::count_if(findings.begin(), findings.end(), [](const TFinding& f) {
    return f.Severity == TCheckSeverity::Error;
  });
  // With two severities, what is not an error is a warning.
  const auto warnings = qsizetype(findings.size()) - errors;
  // Without this a clean project would read "0 errors, 0 warnings". One error among three findings
  // gives "1 error, 2 warnings" after the layout's name.
  if (findings.empty()) return LayoutName(map.Layout) + QStringLiteral(": no findings");
  return QStringLiteral("%1: %2, %3")
      .arg(LayoutName(map.Layout), Plural(errors, "error", "errors"),
           Plural(warnings, "warning", "warnings"));
}

QByteArray FindingsJson(const std::vector<TFinding>& findings, const QString& prefix) {
  // No findings give an empty array, still valid JSON. Qt writes an object's keys in alphabetical
  // order, so the order in which they are listed here does not show in the output.
  QJsonArray array;
  for (const TFinding& f : findings)
    array.append(QJsonObject{{QStringLiteral("path"), PrefixedPath(prefix, f.Path)},
                             {QStringLiteral("severity"), SeverityName(f.Severity)},
                             {QStringLiteral("message"), f.Message},
                             {QStringLiteral("rule"), f.Rule}});
  return QJsonDocument(array).toJson(QJsonDocument::Indented);
}
