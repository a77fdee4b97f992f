#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QString>
#include <optional>
#include <vector>

// The store-ready icon sets, one per platform, as data: which files each target writes, at
// which sizes, how each picture is made from the source, and the metadata files that name
// them. TTargetExporter (engine/target_exporter.h) writes what these tables plan.
// Splash is the launch screens of the other three: its files go into their folders (ios/,
// android/, web/), so its plan's paths start with those.
enum class TExportTarget { Ios, Android, Web, Desktop, Macos, Windows, Splash };

// The zones of the platforms' icons: what each shows of a picture and what none of its masks
// cuts. The plans size their files by them, the exporter places the art by them, and the
// previews and the mask report (engine/platform_views.h) draw and measure by them.
struct TPlatformZones {
  // The adaptive icon: a 108 dp layer of which the launcher shows the middle 72 dp, and whose
  // middle 66 dp circle no mask cuts.
  static constexpr double AdaptiveLayer = 108;
  static constexpr double AdaptiveShown = 72;
  static constexpr double AdaptiveSafe = 66;
  // Android's launch icon: 288 dp, shown in the circle of its middle 192 dp; the iOS launch
  // logo and the web startup images' logo are as many points square.
  static constexpr double SplashIcon = 288;
  static constexpr double SplashCircle = 192;
  // A maskable web icon: every mask keeps the centred circle of 80 % of the side.
  static constexpr double MaskableCircle = 0.8;
  // A desktop tile: the rounded square of 824 of 1024 px, its corners' radius 22.5 % of its
  // side.
  static constexpr double Tile = 824.0 / 1024.0;
  static constexpr double TileRadius = 0.225;
};

// How a launch screen shows its picture: a logo centred on the colour, or a picture covering
// the screen.
enum class TSplashFill { Logo, Cover };

// How one picture is made from the source. Sizes are the picture's side in pixels.
enum class TIconLook {
  Plain,        // the source fitted and centred, transparent where it does not reach
  Opaque,       // Plain flattened onto the background colour (stores refuse transparency)
  Foreground,   // adaptive layer: the source fitted into the centred 66/108 safe square
  Background,   // adaptive layer: the background picture cut to cover the square
  Monochrome,   // Foreground's shape in white; the launcher tints it by its alpha alone
  Legacy,       // the launcher's visible 72/108 of both layers, full bleed and opaque
  LegacyRound,  // as Legacy, with the source in the square that fits in the inscribed circle,
                // and transparent outside that circle
  Maskable,     // the background layer with the foreground inside the square that fits in
                // the centred circle of 80 % of the side, the part every mask keeps
  Dark,         // iOS dark appearance: the dark layer fitted, or the foreground placed as the
                // light icon places its art, on the dark background colour, or on
                // transparency without one (the system draws the backdrop)
  Tinted,       // iOS tinted appearance: the tinted layer fitted, or the foreground in grey,
                // on transparency (the system tints it by its lightness)
  Tile,         // desktop icon from layers: Legacy in a centred rounded square, the rest clear
  SplashIcon,   // a launch logo whose ink stays inside the centred circle of 2/3 of the side
  SplashImage,  // iOS launch image: Logo fill, SplashIcon's logo with the circle the whole
                // side; Cover fill, the launch picture cut to cover (Size x Height)
  Startup,      // web startup image (Size x Height): the launch colour with the logo as iOS
                // shows it at Scale, or the launch picture cut to cover
  MacBody,      // macOS icon: art that fills its square (layers, or a full-bleed source) on
                // the rounded body of 824/1024 with its shadow; other art as Plain
  WinPlated,    // Windows tile (Size x Height): the foreground fitted into the centred box of
                // ArtWidth x ArtHeight percent, on the background colour or picture
  WinBare,      // the same art on transparency (an unplated Windows icon)
  BundleArt,    // layered icon bundle: the foreground where Legacy places it, on nothing
  BundleBack,   // layered icon bundle: the background picture as Legacy shows it, opaque
  BundleDark,   // layered icon bundle: Dark's art on nothing (the fill's dark colour lies under)
};

struct TIconPicture {
  int Size = 0;  // the width; the side of a square
  TIconLook Look = TIconLook::Plain;
  QByteArray IcnsType;  // the entry's type in an ICNS file; empty elsewhere
  int Height = 0;       // 0 for a square
  bool Dark = false;    // launch pictures: the dark appearance's
  int Scale = 1;        // Startup: device pixels per CSS pixel
  int ArtWidth = 0;     // Windows tiles: the art's box, in percent of the width
  int ArtHeight = 0;    // and of the height

  int Width() const { return Size; }
  int Rows() const { return Height > 0 ? Height : Size; }

  friend bool operator==(const TIconPicture&, const TIconPicture&) = default;
};

enum class TFileKind {
  Png,   // one picture
  Ico,   // a Windows icon holding every picture; 256 px and above PNG-compressed
  Icns,  // a macOS icon holding every picture under its type
  Text,  // metadata, the bytes given
  Copy,  // a file copied verbatim
};

struct TPlannedFile {
  QString Path;  // relative to the output folder, '/'-separated
  TFileKind Kind = TFileKind::Png;
  std::vector<TIconPicture> Pictures;  // Png: one; Ico and Icns: each entry, in file order
  QByteArray Text;                     // Text
  QString CopyFrom;                    // Copy
  bool Rgba = false;                   // Png: 32-bit even when opaque, as a store asks
};

struct TTargetOptions {
  // What the opaque pictures are flattened onto and what fills the adaptive background.
  QColor Background = Qt::white;
  // What the dark iOS icon's art lies on, and the layered icon bundle's dark fill; none: the
  // dark icon is art on transparency and the bundle's fill the same in every appearance.
  std::optional<QColor> DarkBackground;
  // The adaptive background is a picture of its own (Background look) rather than the colour.
  bool BackgroundPicture = false;
  // The base name of the desktop files (NAME.ico, NAME.icns, hicolor/.../NAME.png).
  QString Name = QStringLiteral("icon");
  // An SVG file copied as the freedesktop scalable icon; empty when the source is no SVG.
  QString ScalableSource;

  // The layers the icon project gave, beyond the source; they change what is written.
  bool ForegroundLayer = false;  // desktop icons become tiles of the two layers
  bool IosDark = false;          // the iOS icon's dark appearance
  bool IosTinted = false;        // the iOS icon's tinted appearance
  bool IosDarkLayer = false;     // a dark picture of its own, not the foreground again
  bool IosTintedLayer = false;   // a tinted picture of its own
  bool Monochrome = true;        // Android's themed-icon layer
  // The iOS set in Xcode's "All Sizes" form rather than the single 1024 px size.
  bool IosAllSizes = false;

  // The launch screens.
  TSplashFill SplashFill = TSplashFill::Logo;
  QColor SplashBackground = Qt::white;
  QColor SplashDarkBackground = Qt::black;
  bool SplashDarkPicture = false;  // a dark logo or picture of its own, not the light one again
  // The platforms whose launch screens Splash writes (Ios, Android, Web); empty for all three.
  std::vector<TExportTarget> SplashPlatforms;

  // Room around the art: every box the art is fitted into shrinks by this share of its side
  // (0 .. MaxPadding), centred; pictures cut to cover and background layers do not.
  double Padding = 0;
  static constexpr double MaxPadding = 0.3;
  // The sources' transparent margins cut before they are fitted, so their ink fills the box.
  bool Trim = false;

  // A layer given as an SVG document, which the layered icon bundle keeps as the user's file:
  // the file, and where the bundle places the document (scaled about the canvas's centre, then
  // moved, in points) so that it lands where its 1024 px picture would. No file: a picture.
  struct TBundleSvg {
    QString File;
    double Scale = 1;
    QPointF Move;
  };
  TBundleSvg SvgForeground, SvgBackground, SvgDark, SvgTinted;
};

// The files of a target, in the order they are written: pictures first, then the metadata
// that names them, so that a metadata file only ever names files already on disk.
std::vector<TPlannedFile> PlanTarget(TExportTarget target, const TTargetOptions& options);

// The targets in the order "everything" writes them, with their command-line names, which
// are also their folders' names there (Splash writes into the others' folders: none).
const std::vector<TExportTarget>& ExportTargets();
QString TargetName(TExportTarget target);
QString TargetFolder(TExportTarget target);
std::optional<TExportTarget> FindTarget(const QString& name);

// Whether Splash writes the launch screens of a platform (Ios, Android or Web).
bool SplashFor(const TTargetOptions& options, TExportTarget platform);

// "#RGB", "#RRGGBB" or a CSS colour keyword; nothing for anything else, a transparent colour
// included, since the colour is what transparency is flattened onto.
std::optional<QColor> ParseBackgroundColor(const QString& text);

// A file name's base made safe as a desktop icon name: letters, digits, '.', '_' and '-'
// kept, anything else turned into '-'; "icon" when nothing usable is left.
QString DesktopIconName(const QString& sourceFile);
