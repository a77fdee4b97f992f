#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <optional>
#include <vector>

// The store-ready icon sets, one per platform, as data: which files each target writes, at
// which sizes, how each picture is made from the source, and the metadata files that name
// them. TTargetExporter (engine/target_exporter.h) writes what these tables plan.
enum class TExportTarget { Ios, Android, Web, Desktop };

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
  Maskable,     // the background colour with the source inside the square that fits in the
                // centred circle of 80 % of the side, the part every mask keeps
};

struct TIconPicture {
  int Size = 0;
  TIconLook Look = TIconLook::Plain;
  QByteArray IcnsType;  // the entry's type in an ICNS file; empty elsewhere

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
  // The adaptive background is a picture of its own (Background look) rather than the colour.
  bool BackgroundPicture = false;
  // The base name of the desktop files (NAME.ico, NAME.icns, hicolor/.../NAME.png).
  QString Name = QStringLiteral("icon");
  // An SVG file copied as the freedesktop scalable icon; empty when the source is no SVG.
  QString ScalableSource;
};

// The files of a target, in the order they are written: pictures first, then the metadata
// that names them, so that a metadata file only ever names files already on disk.
std::vector<TPlannedFile> PlanTarget(TExportTarget target, const TTargetOptions& options);

// The targets in the order "everything" writes them, with their command-line names, which
// are also their folders' names there.
const std::vector<TExportTarget>& ExportTargets();
QString TargetName(TExportTarget target);
std::optional<TExportTarget> FindTarget(const QString& name);

// "#RGB", "#RRGGBB" or a CSS colour keyword; nothing for anything else, a transparent colour
// included, since the colour is what transparency is flattened onto.
std::optional<QColor> ParseBackgroundColor(const QString& text);

// A file name's base made safe as a desktop icon name: letters, digits, '.', '_' and '-'
// kept, anything else turned into '-'; "icon" when nothing usable is left.
QString DesktopIconName(const QString& sourceFile);
