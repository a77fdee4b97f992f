#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <utility>
#include <vector>

// The small file formats of the icon sets: the two icon containers and the metadata files
// that name pictures. Each returns the file's bytes; writing them is the caller's.

// A Windows icon: one entry per picture, in the order given. Pictures below 256 px are
// stored as 32-bit bitmaps with their AND mask, which every reader takes; 256 px and above
// as PNG, as the format allows since Windows Vista, which keeps the file small. Sides above
// 256 cannot be described by the directory and raise EArgumentException.
QByteArray IcoFile(const std::vector<QImage>& pictures);

// One entry of a macOS icon: its four-letter type ("ic07", "icp4", ...) and picture.
struct TIcnsEntry {
  QByteArray Type;
  QImage Picture;
};
// A macOS icon: the entries in the order given, each PNG-compressed.
QByteArray IcnsFile(const std::vector<TIcnsEntry>& entries);

// One picture slot of an asset catalog's app icon set.
struct TAppIconSlot {
  QString Idiom;     // "universal" (current Xcode), "iphone" or "ipad" (the per-device form)
  QString Platform;  // "ios" for a universal slot, empty otherwise
  QString Points;    // "20", "83.5", "1024"
  int Scale = 0;     // 1, 2 or 3; 0 for none, as the single 1024 px slot has
  QString FileName;
  QString Appearance;  // "dark" or "tinted" for the other looks; empty for the default
};
// Contents.json of an .appiconset: every slot with its file, then the catalog's "info".
QByteArray AppIconContentsJson(const std::vector<TAppIconSlot>& appSlots);

// One picture of an asset catalog's image set.
struct TImageSetEntry {
  QString Idiom;  // "universal", "iphone", "ipad"
  int Scale = 1;
  QString FileName;
  bool Dark = false;  // the dark appearance's
};
// Contents.json of an .imageset.
QByteArray ImageSetContentsJson(const std::vector<TImageSetEntry>& entries);
// Contents.json of a .colorset: the colour, and the one for the dark appearance.
QByteArray ColorSetContentsJson(const QColor& light, const QColor& dark);
// A launch storyboard: the image set's picture on the colour set's colour, centred at its own
// size in points (Logo) or filling the screen, proportions kept (Cover).
QByteArray LaunchStoryboard(const QString& imageName, QSize imagePoints, const QString& colorName,
                            const QColor& color, bool cover);

// mipmap-anydpi-v26/*.xml: the adaptive icon's layers by resource name ("@color/...",
// "@mipmap/..."); the monochrome layer is what themed icons draw, left out when empty.
QByteArray AdaptiveIconXml(const QString& background, const QString& foreground,
                           const QString& monochrome);
// values/*.xml holding one colour resource, written "#RRGGBB".
QByteArray ColorResourceXml(const QString& name, const QColor& color);
// values/*.xml holding colour resources, in the order given.
QByteArray ColorResourcesXml(const std::vector<std::pair<QString, QColor>>& colors);
// drawable/*.xml: a layer list of a colour and a picture centred on it at its own size.
QByteArray CentredLayerListXml(const QString& color, const QString& picture);
// values*/themes.xml holding one style: its name, parent and items (attribute, value).
QByteArray ThemeXml(const QString& name, const QString& parent,
                    const std::vector<std::pair<QString, QString>>& items);

// One icon of a web app manifest's "icons" member.
struct TManifestIcon {
  QString Src;
  int Size = 0;
  QString Purpose;  // "maskable"; empty for the default "any"
};
// A snippet holding the manifest's "icons" member, to be merged into the app's manifest.
QByteArray ManifestIconsJson(const std::vector<TManifestIcon>& icons);

// One startup image of a home-screen web app and the media query that picks it.
struct TStartupLink {
  QString Href;
  QString Media;
};
// A snippet for a page's <head>: the meta tag that makes a home-screen app a standalone one
// (without it iOS shows no startup image) and one link per image.
QByteArray StartupLinksHtml(const std::vector<TStartupLink>& links);
