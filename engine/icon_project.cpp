/*
 * Turns a JSON project file into a TIconProject, writes one back as JSON, and makes the project's
 * image sets. Parsing goes through one TReader, which gathers the problems of all the keys and
 * throws them together; the Read functions fill the project in an order that matters, since the
 * splash defaults are taken from the targets and the icon. Building loads the pictures, hands them
 * with the project's options to an exporter and to converters, and collects their sets in one
 * TWritePlan. The caller's function then applies or inspects that plan while the pictures are
 * still alive.
 */
#include "engine/icon_project.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "engine/icon_bundle.h"
#include "engine/icon_converter.h"
#include "engine/platform_views.h"
#include "engine/target_exporter.h"
#include "platform/core/object.h"
#include "platform/core/sysutils.h"
#include "platform/picture/bitmap.h"

namespace {

const QString kDefaultOutput = QStringLiteral("assets");
const QString kColourForms = QStringLiteral("#RGB, #RRGGBB or a colour name, opaque");
// The window's two sets, which a project names beside the platform targets.
const QString kIconsSet = QStringLiteral("icons");
const QString kLaunchSet = QStringLiteral("launch");
// Padding is a fraction in the options and a percent in the project file, so the limit is
// converted once here for both the test and its message.
const int kMaxPaddingPercent = Round(TTargetOptions::MaxPadding * 100);
const QString kTargetNames =
    QStringLiteral("ios, android, web, desktop, macos, windows, icons, launch or splash");

// A value as the message shows it: text quoted, anything else as compact JSON, cut short.
QString ValueText(const QJsonValue& value) {
  // A QJsonDocument holds only an array or an object, so a plain value is wrapped in a one-item
  // array and the brackets are cut off again: [true] becomes true.
  QString text;
  if (value.isString())
    text = u'"' + value.toString() + u'"';
  else if (value.isArray())
    text = QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
  else if (value.isObject())
    text = QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
  else
    text = QString::fromUtf8(
        QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).chopped(1).mid(1));
  // 77 characters and the three dots make 80, so a shortened value is as long as the longest one
  // shown whole.
  return text.size() > 80 ? text.left(77) + QStringLiteral("...") : text;
}

// The line and column (both from 1, the column in characters) of a byte offset in UTF-8 text.
std::pair<int, int> LineAndColumn(const QByteArray& text, int offset) {
  offset = std::clamp(offset, 0, int(text.size()));
  const QByteArray before = text.left(offset);
  const int lineStart = before.lastIndexOf('\n') + 1;
  return {int(before.count('\n')) + 1, int(QString::fromUtf8(before.mid(lineStart)).size()) + 1};
}

// Reads the keys of a project, noting every problem it finds with the line where the key is,
// so that one run names them all.
class TReader {
 public:
  TReader(const QString& fileName, const QString& folder, const QByteArray& text)
      : FFileName(fileName), FFolder(folder), FText(text) {}

  // Notes a problem with a key's value; the reading goes on. A list's item is looked for on
  // the lines after its key.
  void Fail(const QString& key, const QJsonValue& value, const QString& problem,
            bool inList = false) const {
    // The item is searched for in the form ValueText gives it. One that was cut short is not found
    // that way, and the problem then gets the line of the key.
    Note(Line(key, inList ? ValueText(value) : QString()),
         QStringLiteral("%1 = %2: %3").arg(key, ValueText(value), problem));
  }
  // Notes a problem with a key that has no value, on its parent's line.
  void Missing(const QString& key, const QString& problem) const {
    // "icon.source" is reported on the line of "icon". When the parent is absent too, there is no
    // line and the message has the file name alone.
    Note(Line(key.section(u'.', 0, -2), {}), QStringLiteral("%1: %2").arg(key, problem));
  }
  // Every problem noted, one a line in the order of the file, as one failure.
  void Check() const {
    if (FProblems.empty()) return;
    // The stable sort leaves problems of one line in the order they were noted. Those without a
    // line have 0 and so come first.
    std::stable_sort(FProblems.begin(), FProblems.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList lines;
    for (const auto& problem : FProblems) lines << problem.second;
    throw EProjectError(lines.join(u'\n'));
  }

  // Every key of an object is one of those known.
  void CheckKeys(const QJsonObject& object, const QString& prefix, const QStringList& known) const {
    // With the prefix "icon." the message reads "icon takes source, foreground, ..."; at the root
    // the prefix is empty and it starts with "takes".
    for (auto it = object.begin(); it != object.end(); ++it)
      if (!known.contains(it.key()))
        Fail(prefix + it.key(), it.value(),
             QStringLiteral("unknown key (%1takes %2)")
                 .arg(prefix.isEmpty() ? QString() : prefix.chopped(1) + u' ',
                      known.join(QStringLiteral(", "))));
  }

  // An absent key and a value of the wrong type both give an empty object, so callers read on
  // without a test; only the wrong type is noted. An "icon" that is a number is therefore reported
  // twice, once for its type and once for the source it lacks.
  QJsonObject Object(const QJsonObject& parent, const QString& name, const QString& key) const {
    const QJsonValue value = parent.value(name);
    if (value.isUndefined()) return {};
    if (!value.isObject()) {
      Fail(key, value, QStringLiteral("expected an object ({...})"));
      return {};
    }
    return value.toObject();
  }

  // An empty result means either not given or already noted as a problem, so a caller must not
  // report it again.
  QString Text(const QJsonObject& parent, const QString& name, const QString& key) const {
    const QJsonValue value = parent.value(name);
    if (value.isUndefined()) return {};
    if (!value.isString() || value.toString().isEmpty()) {
      Fail(key, value, QStringLiteral("expected a file name"));
      return {};
    }
    return value.toString();
  }

  // Relative names start at the project's folder, not at the current directory: in /app,
  // "../art/a.svg" becomes /art/a.svg. The cleaned form also lets two spellings of one file share
  // an entry when the build loads its pictures by path.
  QString Path(const QString& text) const {
    return QDir::cleanPath(QDir(FFolder).absoluteFilePath(text));
  }

  // A source file: empty when not given; a file that is not there fails.
  QString File(const QJsonObject& parent, const QString& name, const QString& key) const {
    const QString text = Text(parent, name, key);
    if (text.isEmpty()) return {};
    const QString path = Path(text);
    // A bundle is accepted by its own test, for it need not be a plain file.
    if (!QFileInfo(path).isFile() && !IsIconBundle(path)) {
      Fail(key, parent.value(name), QStringLiteral("no such file (%1)").arg(path));
      return {};
    }
    return path;
  }

  // Gives nothing both for an absent key and for a bad colour, so the caller's default applies in
  // either case; only the bad colour is noted.
  std::optional<QColor> Colour(const QJsonObject& parent, const QString& name,
                               const QString& key) const {
    const QJsonValue value = parent.value(name);
    if (value.isUndefined()) return std::nullopt;
    const std::optional<QColor> colour = ParseBackgroundColor(value.toString());
    if (!colour) Fail(key, value, QStringLiteral("not a colour (%1)").arg(kColourForms));
    return colour;
  }

  const QString& FileName() const { return FFileName; }

 private:
  // The line of a key (a dotted path, each name looked for after the one before it), or of a
  // list's item after it; 0 where the text does not show it plainly.
  int Line(const QString& key, const QString& item) const {
    // The parsed JSON keeps no positions, so the key is looked for in the text again. For
    // "icon.padding" the search finds "icon" with its colon first and goes on from there to
    // "padding". The colon keeps a string value with the same text from being taken for the key.
    const QString text = QString::fromUtf8(FText);
    qsizetype at = 0;
    for (const QString& name : key.split(u'.', Qt::SkipEmptyParts)) {
      const QRegularExpression pattern(QRegularExpression::escape(u'"' + name + u'"') +
                                       QStringLiteral("\\s*:"));
      const QRegularExpressionMatch match = pattern.match(text, at);
      if (!match.hasMatch()) return 0;
      at = match.capturedEnd();
    }
    if (at == 0) return 0;
    // indexOf gives -1 for an item that is not found, and the maximum then stays at the end of the
    // key.
    if (!item.isEmpty()) at = std::max(at, text.indexOf(item, at));
    return int(text.left(at).count(u'\n')) + 1;
  }
  // A problem, after "FILE:LINE: " (or "FILE: " without a line), kept in the order of lines.
  void Note(int line, const QString& problem) const {
    const QString where = line > 0 ? QStringLiteral("%1:%2").arg(FFileName).arg(line) : FFileName;
    FProblems.push_back({line, where + QStringLiteral(": ") + problem});
  }

  // The file name is only for messages, the folder is where relative paths start, and the text is
  // the raw project that Line searches.
  QString FFileName;
  QString FFolder;
  QByteArray FText;
  // Pairs of line and message, the line being the sort key in Check. Mutable because the reading
  // methods are const and still have to note problems.
  mutable std::vector<std::pair<int, QString>> FProblems;
};

// The note for a layer that stands in for another: "KEY: none; WHAT".
QString Note(const QString& key, const QString& what) {
  return QStringLiteral("%1: none; %2").arg(key, what);
}

// Fills the icon's part of the project. A bad value is noted and leaves the field at its default,
// so the other keys are still checked. The table's rows whose keys start with "splash." are left
// to ReadSplash.
void ReadIcon(const TReader& r, const QJsonObject& root, TIconProject& p) {
  const QJsonObject icon = r.Object(root, QStringLiteral("icon"), QStringLiteral("icon"));
  r.CheckKeys(icon, QStringLiteral("icon."),
              {QStringLiteral("source"), QStringLiteral("foreground"), QStringLiteral("background"),
               QStringLiteral("monochrome"), QStringLiteral("dark"), QStringLiteral("tinted"),
               QStringLiteral("dark-background"), QStringLiteral("appearance"),
               QStringLiteral("padding"), QStringLiteral("trim")});
  if (!icon.contains(u"source"))
    r.Missing(QStringLiteral("icon.source"),
              QStringLiteral("missing (the icon's picture, SVG or drawing; the one key a project "
                             "needs)"));
  // The layers that are always a file; the background may be a colour instead (below).
  for (const TLayerFacts& layer : IconLayerTable())
    if (layer.Key.startsWith(u"icon.") && layer.Layer != TIconLayer::Background)
      p.*layer.File = r.File(icon, layer.Key.section(u'.', 1), layer.Key);

  const QJsonValue padding = icon.value(u"padding");
  if (!padding.isUndefined()) {
    // A value that is no number reads as -1, outside the range. Both ends of the range are
    // allowed, and 12.5 percent is kept as 0.125.
    const double percent = padding.toDouble(-1);
    if (!padding.isDouble() || percent < 0 || percent > kMaxPaddingPercent)
      r.Fail(QStringLiteral("icon.padding"), padding,
             QStringLiteral("expected a percent from 0 to %1").arg(kMaxPaddingPercent));
    else
      p.Padding = percent / 100;
  }
  const QJsonValue trim = icon.value(u"trim");
  if (!trim.isUndefined() && !trim.isBool())
    r.Fail(QStringLiteral("icon.trim"), trim, QStringLiteral("expected true or false"));
  // An absent or wrongly typed value reads as false.
  p.Trim = trim.toBool();
  p.DarkBackground =
      r.Colour(icon, QStringLiteral("dark-background"), QStringLiteral("icon.dark-background"));
  const QJsonValue appearance = icon.value(u"appearance");
  if (!appearance.isUndefined()) {
    const std::optional<TBundleAppearance> look = FindBundleAppearance(appearance.toString());
    if (!look)
      r.Fail(QStringLiteral("icon.appearance"), appearance,
             QStringLiteral("expected \"light\", \"dark\" or \"tinted\""));
    // A name that was not recognised keeps the appearance the project already had.
    p.Appearance = look.value_or(p.Appearance);
  }

  // A colour, or a picture file: text that reads as a colour is one ("#..." always is meant as
  // one), unless a file of that name is there.
  const QJsonValue background = icon.value(u"background");
  // Without the key the default colour stays and there is no picture. ReadSplash looks at the key
  // itself to tell this default from a colour that was given.
  if (background.isUndefined()) return;
  const QString text = background.toString();
  static const QRegularExpression kWord(QStringLiteral("^[A-Za-z]+$"));
  // "#fff" and "navy" look like colours, while "bg.png" does not, because of its dot, and goes on
  // to be a file.
  const bool colourLike = text.startsWith(u'#') || kWord.match(text).hasMatch();
  const QString path = text.isEmpty() ? QString() : r.Path(text);
  if (!background.isString() || text.isEmpty()) {
    r.Fail(QStringLiteral("icon.background"), background,
           QStringLiteral("expected a colour (%1) or a picture file").arg(kColourForms));
    return;
  }
  // Only a plain word is tested for a file of that name: a file called navy wins over the colour,
  // but text starting with # is not looked up as a file.
  if (colourLike && !(kWord.match(text).hasMatch() && QFileInfo(path).isFile())) {
    const std::optional<QColor> colour = ParseBackgroundColor(text);
    if (!colour)
      r.Fail(QStringLiteral("icon.background"), background,
             text.startsWith(u'#')
                 ? QStringLiteral("not a colour (%1)").arg(kColourForms)
                 : QStringLiteral("neither a colour (%1) nor a file").arg(kColourForms));
    // A colour that failed to parse keeps the default; the failure is already noted and will stop
    // the project in Check.
    p.Background = colour.value_or(p.Background);
  } else {
    p.BackgroundPicture =
        r.File(icon, QStringLiteral("background"), QStringLiteral("icon.background"));
  }
}

// Settles what the launch screens show and notes each choice the project left open. It reads
// Targets, Source, Foreground, Background, BackgroundPicture and DarkBackground, so ReadTargets
// and ReadIcon must have run before it.
void ReadSplash(const TReader& r, const QJsonObject& root, TIconProject& p) {
  const QJsonObject splash = r.Object(root, QStringLiteral("splash"), QStringLiteral("splash"));
  r.CheckKeys(splash, QStringLiteral("splash."),
              {QStringLiteral("source"), QStringLiteral("background"), QStringLiteral("dark"),
               QStringLiteral("fill")});
  const QJsonObject dark = r.Object(splash, QStringLiteral("dark"), QStringLiteral("splash.dark"));
  r.CheckKeys(dark, QStringLiteral("splash.dark."),
              {QStringLiteral("source"), QStringLiteral("background")});
  p.SplashSource = r.File(splash, QStringLiteral("source"), QStringLiteral("splash.source"));
  p.SplashDarkSource = r.File(dark, QStringLiteral("source"), QStringLiteral("splash.dark.source"));

  const QJsonValue fill = splash.value(u"fill");
  // "logo" and an absent key both leave the fill at the project's default; anything but the two
  // names is a problem.
  if (fill == QJsonValue(QStringLiteral("cover")))
    p.SplashFill = TSplashFill::Cover;
  else if (!fill.isUndefined() && fill != QJsonValue(QStringLiteral("logo")))
    r.Fail(QStringLiteral("splash.fill"), fill, QStringLiteral("expected \"logo\" or \"cover\""));

  // This decides only whether notes are given. The pictures and colours are settled in any case,
  // since the options and the written JSON use them without the splash target too.
  const bool wanted =
      std::find(p.Targets.begin(), p.Targets.end(), TExportTarget::Splash) != p.Targets.end();
  // Names the key whose picture the launch screens take when splash.source is not given, for use
  // in the notes.
  const QString logoFrom =
      !p.Foreground.isEmpty() ? QStringLiteral("icon.foreground") : QStringLiteral("icon.source");
  // The icon's colour, when it has one, is the launch screen's too.
  const bool iconColour =
      root.value(u"icon").toObject().contains(u"background") && p.BackgroundPicture.isEmpty();
  const std::optional<QColor> light =
      r.Colour(splash, QStringLiteral("background"), QStringLiteral("splash.background"));
  // The first that is given wins: splash.background, then a colour in icon.background, then white.
  // An icon with a background picture has no colour to lend, so it leads to white.
  p.SplashBackground = light ? *light : iconColour ? p.Background : QColor(Qt::white);
  const std::optional<QColor> night =
      r.Colour(dark, QStringLiteral("background"), QStringLiteral("splash.dark.background"));
  // The light launch picture, when it is a layered bundle with a dark look, gives the dark one
  // (unless one is given), on the bundle's own dark fill where no dark colour is given.
  const QString& launch = !p.SplashSource.isEmpty() ? p.SplashSource
                          : !p.Foreground.isEmpty() ? p.Foreground
                                                    : p.Source;
  // The looks are asked for only when the launch picture is a bundle; for other files the list is
  // empty and no dark look is found.
  const std::vector<TBundleAppearance> launchLooks =
      IsIconBundle(launch) ? BundleAppearances(launch) : std::vector<TBundleAppearance>();
  const bool launchDark =
      p.SplashDarkSource.isEmpty() && std::find(launchLooks.begin(), launchLooks.end(),
                                                TBundleAppearance::Dark) != launchLooks.end();
  // Stays empty when splash.dark.source is given, so a bundle's fill is not put behind a dark
  // picture that came from elsewhere.
  const std::optional<QColor> darkFill = launchDark ? BundleDarkFill(launch) : std::nullopt;
  const QString launchFrom = !p.SplashSource.isEmpty() ? QStringLiteral("splash.source") : logoFrom;
  // The order is splash.dark.background, then icon.dark-background, then the bundle's dark fill.
  // With none of them the project's default dark colour stays.
  if (night || p.DarkBackground)
    p.SplashDarkBackground = night ? *night : *p.DarkBackground;
  else if (darkFill)
    p.SplashDarkBackground = *darkFill;
  if (!wanted) return;

  const QString lightHex = p.SplashBackground.name(QColor::HexRgb).toUpper();
  if (p.SplashSource.isEmpty())
    p.Notes << Note(QStringLiteral("splash.source"),
                    QStringLiteral("the launch screens show %1").arg(logoFrom));
  if (!light)
    p.Notes << Note(
        QStringLiteral("splash.background"),
        QStringLiteral("the launch screens' colour is %1%2")
            .arg(lightHex, iconColour ? QStringLiteral(", icon.background's") : QString()));
  if (p.SplashDarkSource.isEmpty())
    p.Notes << Note(QStringLiteral("splash.dark.source"),
                    launchDark
                        ? QStringLiteral("the dark launch screens show %1's own dark appearance")
                              .arg(launchFrom)
                        : QStringLiteral("the dark launch screens show the light picture"));
  // The reason in the note is tested in the same order as the colour was chosen above. The two
  // must change together, or the note would name the wrong origin. The default colour is shown
  // without a reason.
  if (!night)
    p.Notes << Note(QStringLiteral("splash.dark.background"),
                    QStringLiteral("the dark launch screens' colour is %1%2")
                        .arg(p.SplashDarkBackground.name(QColor::HexRgb).toUpper(),
                             p.DarkBackground ? QStringLiteral(", icon.dark-background's")
                             : darkFill ? QStringLiteral(", the dark fill of %1").arg(launchFrom)
                                        : QString()));
  if (p.SplashFill == TSplashFill::Cover)
    p.Notes << QStringLiteral(
                   "splash.fill: cover; Android shows an icon on its launch screen, not a "
                   "picture, so its launch icon is %1")
                   .arg(logoFrom);
}

// "single" and an absent key leave IosAllSizes as it is; only "all" sets it.
void ReadIos(const TReader& r, const QJsonObject& root, TIconProject& p) {
  const QJsonObject ios = r.Object(root, QStringLiteral("ios"), QStringLiteral("ios"));
  r.CheckKeys(ios, QStringLiteral("ios."), {QStringLiteral("sizes")});
  const QJsonValue sizes = ios.value(u"sizes");
  if (sizes == QJsonValue(QStringLiteral("all")))
    p.IosAllSizes = true;
  else if (!sizes.isUndefined() && sizes != QJsonValue(QStringLiteral("single")))
    r.Fail(QStringLiteral("ios.sizes"), sizes, QStringLiteral("expected \"single\" or \"all\""));
}

// Sorts the names into two kinds: platform targets go to Targets, while "icons" and "launch" set
// the flags Icons and Launch. Targets may thus stay empty in a sound project that asks only for
// those two.
void ReadTargets(const TReader& r, const QJsonObject& root, TIconProject& p) {
  const QJsonValue targets = root.value(u"targets");
  std::vector<TExportTarget> wanted;
  // A project without the key gets every target and both of the window's sets.
  if (targets.isUndefined()) {
    wanted = ExportTargets();
    p.Icons = p.Launch = true;
  } else {
    if (!targets.isArray() || targets.toArray().isEmpty())
      r.Fail(QStringLiteral("targets"), targets,
             QStringLiteral("expected a list of sets (%1)").arg(kTargetNames));
    // A value that is not an array gives an empty one here, so the loop adds nothing to the
    // problem just noted. The last argument of Fail puts an unknown name on the line of the item,
    // not on that of the key.
    for (const QJsonValue& t : targets.toArray()) {
      const QString name = t.toString();
      if (name == kIconsSet)
        p.Icons = true;
      else if (name == kLaunchSet)
        p.Launch = true;
      else if (const std::optional<TExportTarget> target = FindTarget(name))
        wanted.push_back(*target);
      else
        r.Fail(QStringLiteral("targets"), t,
               QStringLiteral("unknown target (%1)").arg(kTargetNames), true);
    }
  }
  // In the order everything writes them, each once.
  for (TExportTarget t : ExportTargets())
    if (std::find(wanted.begin(), wanted.end(), t) != wanted.end()) p.Targets.push_back(t);
}

// Tells the user what stands in for the icon layers that have no file. It adds to Notes and
// changes nothing else, and a layer with a file of its own gets no note.
void AddIconNotes(TIconProject& p) {
  const auto wants = [&p](TExportTarget t) {
    return std::find(p.Targets.begin(), p.Targets.end(), t) != p.Targets.end();
  };
  const bool layered = !p.Foreground.isEmpty();
  if (wants(TExportTarget::Android)) {
    if (!layered)
      p.Notes << Note(QStringLiteral("icon.foreground"),
                      QStringLiteral("Android's adaptive foreground is the whole icon.source"));
    if (p.Monochrome.isEmpty() && layered)
      p.Notes << Note(QStringLiteral("icon.monochrome"),
                      QStringLiteral("Android's themed icon takes icon.foreground's shape"));
  }
  // For the dark and tinted icons the note names the first that applies: the bundle's own look,
  // then the foreground, then no icon of that kind.
  if (wants(TExportTarget::Ios)) {
    // A layered icon bundle as the source gives the looks it has of its own.
    const std::vector<TBundleAppearance> own =
        IsIconBundle(p.Source) ? BundleAppearances(p.Source) : std::vector<TBundleAppearance>();
    const auto bundleHas = [&own](TBundleAppearance a) {
      return std::find(own.begin(), own.end(), a) != own.end();
    };
    // The marker %1 stands twice on purpose: one arg call replaces both with the same word.
    const QString bundleLook = QStringLiteral("iOS's %1 icon is icon.source's own %1 appearance");
    if (p.Dark.isEmpty())
      p.Notes << Note(QStringLiteral("icon.dark"),
                      bundleHas(TBundleAppearance::Dark) ? bundleLook.arg(QStringLiteral("dark"))
                      : layered ? QStringLiteral("iOS's dark icon is icon.foreground on %1, "
                                                 "placed as the light icon places its art")
                                      .arg(p.DarkBackground ? QStringLiteral("icon.dark-background")
                                                            : QStringLiteral("transparency"))
                                : QStringLiteral("no dark iOS icon (iOS shows the default one); "
                                                 "give icon.dark or icon.foreground for one"));
    if (p.Tinted.isEmpty())
      p.Notes << Note(
          QStringLiteral("icon.tinted"),
          bundleHas(TBundleAppearance::Tinted) ? bundleLook.arg(QStringLiteral("tinted"))
          : layered ? QStringLiteral("iOS's tinted icon is icon.foreground in grey on "
                                     "transparency, placed as the light icon places its art")
                    : QStringLiteral("no tinted iOS icon (iOS tints the default one); give "
                                     "icon.tinted or icon.foreground for one"));
  }
}

}  // namespace

// Broken JSON throws at once with line and column, because nothing can be read from it. Problems
// with keys are gathered instead and thrown together by Check. The text is not read from disk
// here, but the paths it names are looked up there, starting from the folder.
TIconProject ParseIconProject(const QByteArray& text, const QString& fileName,
                              const QString& folder) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError) {
    // Qt's parser reports the offset just past the first character it could not take, and that
    // of the first character after the document for what follows it.
    const bool past = error.offset > 0 && error.error != QJsonParseError::GarbageAtEnd;
    // An offset of 6 just past the bad character is looked up as 5, so that the column is the
    // character's own.
    const auto [line, column] = LineAndColumn(text, past ? error.offset - 1 : error.offset);
    throw EProjectError(QStringLiteral("%1:%2:%3: %4")
                            .arg(fileName)
                            .arg(line)
                            .arg(column)
                            .arg(error.errorString()));
  }
  if (!document.isObject())
    throw EProjectError(
        QStringLiteral("%1: expected an object ({...}) holding the project's keys").arg(fileName));
  const QJsonObject root = document.object();
  const TReader r(fileName, folder, text);
  r.CheckKeys(root, QString(),
              {QStringLiteral("output"), QStringLiteral("targets"), QStringLiteral("icon"),
               QStringLiteral("ios"), QStringLiteral("splash"), QStringLiteral("into")});

  TIconProject p;
  p.FileName = fileName;
  const QJsonValue output = root.value(u"output");
  if (!output.isUndefined() && (!output.isString() || output.toString().isEmpty()))
    r.Fail(QStringLiteral("output"), output, QStringLiteral("expected a folder name"));
  // A wrong output value still gives a path here, which lets the reading go on; Check throws
  // before it can be used.
  p.OutputDir = r.Path(output.isUndefined() ? kDefaultOutput : output.toString());
  // The folder need not exist yet, since the build creates it; only something else at that path is
  // a problem.
  if (QFileInfo(p.OutputDir).exists() && !QFileInfo(p.OutputDir).isDir())
    r.Fail(QStringLiteral("output"), output, QStringLiteral("not a folder (%1)").arg(p.OutputDir));

  const QJsonValue into = root.value(u"into");
  if (!into.isUndefined() && (!into.isString() || into.toString().isEmpty()))
    r.Fail(QStringLiteral("into"), into, QStringLiteral("expected an app project's folder"));
  else if (!into.isUndefined())
    p.Into = r.Path(into.toString());

  // The targets and the icon come before the splash, which takes its defaults and its notes from
  // them.
  ReadTargets(r, root, p);
  ReadIcon(r, root, p);
  ReadIos(r, root, p);
  ReadSplash(r, root, p);
  r.Check();  // every problem at once, before anything is written
  // Comes after Check, so these notes are added only to a project without problems.
  AddIconNotes(p);
  return p;
}

TIconProject ReadIconProject(const QString& fileName) {
  QFile file(fileName);
  if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
    throw EProjectError(QStringLiteral("%1: cannot read the project file (%2)")
                            .arg(fileName, QFileInfo(fileName).exists()
                                               ? file.errorString()
                                               : QStringLiteral("no such file")));
  // The folder is made absolute, so names in the project mean the same files whatever the current
  // directory is.
  return ParseIconProject(file.readAll(), fileName, QFileInfo(fileName).absolutePath());
}

// Writes a project in the form ParseIconProject reads, with paths relative to the given folder,
// which should be the one the file is saved in. Notes, Sizes, SetFolders and SplashPlatforms have
// no key in a project file and are not written.
QByteArray IconProjectJson(const TIconProject& p, const QString& folder) {
  const QDir base(folder);
  const auto path = [&base](const QString& file) { return base.relativeFilePath(file); };
  const auto colour = [](const QColor& c) { return c.name(QColor::HexRgb).toUpper(); };
  // Leaves out an empty value, because Text takes a key with an empty string as a problem when the
  // file is read again.
  const auto put = [](QJsonObject& object, const QString& key, const QString& value) {
    if (!value.isEmpty()) object.insert(key, value);
  };

  QJsonObject root;
  root.insert(u"output", path(p.OutputDir));
  if (!p.Into.isEmpty()) root.insert(u"into", path(p.Into));
  QJsonArray targets;
  for (TExportTarget t : p.Targets) targets.append(TargetName(t));
  if (p.Icons) targets.append(kIconsSet);
  if (p.Launch) targets.append(kLaunchSet);
  root.insert(u"targets", targets);

  QJsonObject icon;
  // The source is written in any case, as ReadIcon demands the key; the other layers only when
  // they have a file. The background is skipped here because it may be a colour and shares one key
  // for both forms.
  for (const TLayerFacts& layer : IconLayerTable()) {
    const QString& file = p.*layer.File;
    if (layer.Key.startsWith(u"icon.") && layer.Layer != TIconLayer::Background &&
        (layer.Layer == TIconLayer::Source || !file.isEmpty()))
      icon.insert(layer.Key.section(u'.', 1), path(file));
  }
  icon.insert(u"background",
              p.BackgroundPicture.isEmpty() ? colour(p.Background) : path(p.BackgroundPicture));
  if (p.DarkBackground) icon.insert(u"dark-background", colour(*p.DarkBackground));
  if (p.Appearance != TBundleAppearance::Light)
    icon.insert(u"appearance", BundleAppearanceName(p.Appearance));
  // Rounding to three decimals drops the noise of the multiplication: 0.07 * 100 is slightly more
  // than 7 in a double and is written as 7, while 0.125 gives 12.5.
  if (p.Padding > 0) icon.insert(u"padding", std::round(p.Padding * 100 * 1000) / 1000);
  if (p.Trim) icon.insert(u"trim", true);
  root.insert(u"icon", icon);
  if (p.IosAllSizes)
    root.insert(u"ios", QJsonObject{{QStringLiteral("sizes"), QStringLiteral("all")}});

  QJsonObject splash;
  put(splash, QStringLiteral("source"),
      p.SplashSource.isEmpty() ? QString() : path(p.SplashSource));
  // This is the colour as ReadSplash settled it, even if it came from the icon. Once written and
  // read again it counts as given, and no longer follows icon.background. The dark colour below is
  // treated the same way.
  splash.insert(u"background", colour(p.SplashBackground));
  splash.insert(u"fill", p.SplashFill == TSplashFill::Cover ? QStringLiteral("cover")
                                                            : QStringLiteral("logo"));
  QJsonObject dark;
  put(dark, QStringLiteral("source"),
      p.SplashDarkSource.isEmpty() ? QString() : path(p.SplashDarkSource));
  dark.insert(u"background", colour(p.SplashDarkBackground));
  splash.insert(u"dark", dark);
  root.insert(u"splash", splash);
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Carries over what the exporter needs beyond the loaded pictures. SVG files are passed on by path
// as well, since the loaded objects do not stand for the documents themselves.
TTargetOptions ProjectTargetOptions(const TIconProject& p) {
  TTargetOptions options;
  options.Background = p.Background;
  options.DarkBackground = p.DarkBackground;
  options.Name = DesktopIconName(p.Source);
  // Goes by the suffix in either case: Logo.SVG is kept, while logo.png and a layer without a file
  // give an empty string.
  const auto svg = [](const QString& file) {
    return QFileInfo(file).suffix().compare(u"svg", Qt::CaseInsensitive) == 0 ? file : QString();
  };
  options.ScalableSource = svg(p.Source);
  // The layers the layered icon bundle keeps as the user's documents.
  options.SvgForeground.File = svg(p.Foreground);
  options.SvgBackground.File = svg(p.BackgroundPicture);
  options.SvgDark.File = svg(p.Dark);
  options.SvgTinted.File = svg(p.Tinted);
  options.SplashFill = p.SplashFill;
  options.SplashBackground = p.SplashBackground;
  options.SplashDarkBackground = p.SplashDarkBackground;
  options.Padding = p.Padding;
  options.Trim = p.Trim;
  options.IosAllSizes = p.IosAllSizes;
  // The launch screens of the platforms being written; of all three when none is.
  for (TExportTarget t : {TExportTarget::Ios, TExportTarget::Android, TExportTarget::Web})
    if (std::find(p.Targets.begin(), p.Targets.end(), t) != p.Targets.end())
      options.SplashPlatforms.push_back(t);
  // A list set on the project replaces the one derived from the targets; the two are not joined.
  if (!p.SplashPlatforms.empty()) options.SplashPlatforms = p.SplashPlatforms;
  return options;
}

QString ProfileIgnoredWarning(const QString& fileName) {
  return QStringLiteral("the colour profile of %1 cannot be used; its colours are taken as sRGB")
      .arg(fileName);
}

// Makes the plan and applies it. The function given to Make returns true only when everything was
// written, so a cancelled run brings no mask report.
TApplyResult TProjectBuild::Run(const TSourceLoader& load, const TWriteEvents& events) {
  TApplyResult result = TApplyResult::Cancelled;
  Make(load, events, true, [&](const TWritePlan& plan, TTargetExporter&) {
    result = ApplyPlan(plan, events);
    return result == TApplyResult::Written;
  });
  return result;
}

// Makes the same plan without creating the output folder or applying anything. The plan and the
// exporter are locals of Make, so they must not be kept after the function given here returns. Its
// result decides whether the mask report may follow.
void TProjectBuild::Plan(
    const TSourceLoader& load, const TWriteEvents& events,
    const std::function<bool(const TWritePlan& plan, TTargetExporter& exporter)>& use) {
  Make(load, events, false, use);
}

// The common path of Run and Plan. Pictures, drawn looks, exporter and converters are all owned by
// locals here and handed on as plain pointers, which is why the plan is used through a callback
// before they are destroyed.
void TProjectBuild::Make(
    const TSourceLoader& load, const TWriteEvents& events, bool write,
    const std::function<bool(const TWritePlan& plan, TTargetExporter& exporter)>& use) {
  const TIconProject& p = FProject;
  // Each file once, whichever keys name it; a failure names the first key that did.
  std::map<QString, std::unique_ptr<TObject>> loaded;
  const auto source = [&](const TLayerFacts& layer, const QString& path) -> TObject* {
    const QString& key = layer.Key;
    // The first key to name a path loads it, and later keys get the same object, so the pointers
    // in the sources may be equal. References into a std::map stay valid as entries are added.
    auto& slot = loaded[path];
    if (!slot) {
      try {
        slot = load(path);
      } catch (const Exception& e) {
        // The new error adds the key and the path as the project writes it, and carries the first
        // exception along for a caller that needs its type.
        throw ESourceError(
            QStringLiteral("%1: %2 = \"%3\": %4")
                .arg(p.FileName, key,
                     QDir(QFileInfo(p.FileName).absolutePath()).relativeFilePath(path),
                     ErrorBoxText(e.Message())),
            key, path, std::current_exception());
      }
      // Runs only after a fresh load, so a file named by several keys warns once.
      if (const auto* bitmap = dynamic_cast<const TBitmap*>(slot.get());
          bitmap && bitmap->ColourProfileIgnored() && events.OnWarning)
        events.OnWarning(ProfileIgnoredWarning(path));
    }
    return slot.get();
  };
  TIconSources sources = LoadIconSources(p, source);
  std::vector<std::unique_ptr<TObject>> looks;
  DrawBundleLooks(sources, p.Appearance, looks);
  // Taken after DrawBundleLooks has been given the sources, so that whatever it puts there is what
  // is exported. The list of looks lives until the end of this function.
  TObject* icon = sources.Source;
  const TIconLayers& layers = sources.Layers;

  // A plan made in memory is planned as if into a folder that exists, and writes nothing.
  const QString folder = write ? p.OutputDir : QDir::currentPath();
  // Comes after the loading, so a picture that cannot be read leaves no new folder behind. mkpath
  // also succeeds when the folder is already there.
  if (write && !QDir().mkpath(p.OutputDir))
    throw EOutputFolderError(
        QStringLiteral("%1: output: cannot create the folder %2").arg(p.FileName, p.OutputDir),
        p.OutputDir);

  TTargetExporter exporter;
  exporter.SetSource(icon);
  exporter.SetLayers(layers);
  exporter.SetOptions(ProjectTargetOptions(p));
  exporter.SetOutputDir(folder);
  TWritePlan plan;
  plan.Folder = folder;
  // With SetFolders each set goes to a folder of its own; otherwise the empty name puts them all
  // straight into the output folder.
  for (TExportTarget target : p.Targets)
    plan.Sets.push_back(
        exporter.PlanSet(target, p.SetFolders ? TargetFolder(target) : QString(), events));

  // The window's sets, from the icon; the launch images from the launch picture when it is one
  // that covers the screen.
  struct TSet {
    bool Wanted;
    const QString& Name;
    const QStringList& Sizes;
    TResizeType Resize;
    TObject* Source;
  };
  // Both conditions are needed: a splash picture meant as a logo is not used for the launch
  // images, and a cover fill without a loaded splash picture falls back to the icon.
  TObject* launch = p.SplashFill == TSplashFill::Cover && layers.Splash ? layers.Splash : icon;
  std::vector<std::unique_ptr<TIconConverter>> converters;
  for (const TSet& set :
       {TSet{p.Icons, kIconsSet, IconSizes(), TResizeType::Fit, icon},
        TSet{p.Launch, kLaunchSet, LaunchImageSizes(), TResizeType::Cut, launch}}) {
    if (!set.Wanted) continue;
    // The converters are held outside the loop so that each is still alive when the finished plan
    // is used below.
    auto& converter = *converters.emplace_back(std::make_unique<TIconConverter>());
    converter.SetSource(set.Source);
    // Sizes given on the project replace the usual sizes of both sets, not only of the icons.
    converter.SetOutputResolutions(
        TImageSizesHelper::Create(p.Sizes.isEmpty() ? set.Sizes : p.Sizes));
    converter.SetOutputDir(folder);
    converter.SetResizeType(set.Resize);
    plan.Sets.push_back(converter.PlanSet(set.Name, p.SetFolders ? set.Name : QString()));
  }

  // The call to use must stay first in this condition: it does the actual work, and behind the
  // other tests it would be skipped whenever no report is wanted. The report follows only if it
  // returned true.
  if (use(plan, exporter) && FMaskReport && events.OnWarning)
    for (const QString& line : MaskReport(exporter, p.Targets)) events.OnWarning(line);
}
