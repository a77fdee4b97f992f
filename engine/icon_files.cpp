#include "engine/icon_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/core/exception.h"
#include "platform/picture/png_encoder.h"

namespace {

void PutLe16(QByteArray& out, quint16 v) {
  out.append(char(v & 0xFF)).append(char(v >> 8));
}
void PutLe32(QByteArray& out, quint32 v) {
  PutLe16(out, quint16(v & 0xFFFF));
  PutLe16(out, quint16(v >> 16));
}
void PutBe32(QByteArray& out, quint32 v) {
  out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// A 32-bit bitmap as an icon entry stores it: the info header with twice the height (picture
// and mask), the BGRA rows bottom-up in straight alpha, then the 1-bit AND mask, bottom-up,
// each row padded to 32 bits, set where the picture is fully transparent.
QByteArray IcoBitmap(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width(), h = image.height();
  const int maskStride = ((w + 31) / 32) * 4;
  QByteArray out;
  out.reserve(40 + w * h * 4 + maskStride * h);
  PutLe32(out, 40);
  PutLe32(out, quint32(w));
  PutLe32(out, quint32(h * 2));
  PutLe16(out, 1);   // planes
  PutLe16(out, 32);  // bits per pixel
  PutLe32(out, 0);   // no compression
  PutLe32(out, quint32(w * h * 4 + maskStride * h));
  for (int i = 0; i < 4; ++i) PutLe32(out, 0);  // resolution and palette: unused
  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) PutLe32(out, row[x]);  // 0xAARRGGBB little-endian is B G R A
  }
  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    QByteArray mask(maskStride, '\0');
    for (int x = 0; x < w; ++x)
      if (qAlpha(row[x]) == 0) mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
    out.append(mask);
  }
  return out;
}

QByteArray Json(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// An asset catalog entry's other look, as Xcode lists it: "dark", "tinted".
QJsonArray Appearances(const QString& value) {
  return {QJsonObject{{QStringLiteral("appearance"), QStringLiteral("luminosity")},
                      {QStringLiteral("value"), value}}};
}

// The catalog's "info", which every Contents.json ends with.
QJsonObject CatalogInfo() {
  return {{QStringLiteral("author"), QStringLiteral("xcode")}, {QStringLiteral("version"), 1}};
}

QByteArray AndroidResources(const QString& body) {
  return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n") + body +
          QStringLiteral("</resources>\n"))
      .toUtf8();
}

QString AndroidColor(const QColor& color) {
  return color.name(QColor::HexRgb).toUpper();
}

// Text inside XML attributes and elements: the names passed here are resource names, but
// escaping keeps any of them from changing the document's structure.
QString XmlEscaped(const QString& text) {
  return text.toHtmlEscaped();
}

}  // namespace

QByteArray IcoFile(const std::vector<QImage>& pictures) {
  constexpr int kPngFrom = 256;
  std::vector<QByteArray> data;
  for (const QImage& picture : pictures) {
    if (picture.width() > 256 || picture.height() > 256 || picture.isNull())
      throw EArgumentException(QStringLiteral("Invalid icon size"));
    // The format's PNG entries are 32-bit whatever the picture holds.
    data.push_back(picture.width() >= kPngFrom ? EncodePng(picture, {.AlwaysRgba = true})
                                               : IcoBitmap(picture));
  }
  QByteArray out;
  PutLe16(out, 0);  // reserved
  PutLe16(out, 1);  // an icon, not a cursor
  PutLe16(out, quint16(pictures.size()));
  quint32 offset = quint32(6 + 16 * pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    // A side of 256 is written as 0.
    out.append(char(pictures[i].width() & 0xFF)).append(char(pictures[i].height() & 0xFF));
    out.append('\0').append('\0');  // no palette, reserved
    PutLe16(out, 1);                // planes
    PutLe16(out, 32);               // bits per pixel
    PutLe32(out, quint32(data[i].size()));
    PutLe32(out, offset);
    offset += quint32(data[i].size());
  }
  for (const QByteArray& d : data) out.append(d);
  return out;
}

QByteArray IcnsFile(const std::vector<TIcnsEntry>& entries) {
  QByteArray body;
  for (const TIcnsEntry& entry : entries) {
    const QByteArray png = EncodePng(entry.Picture);
    body.append(entry.Type.left(4));
    PutBe32(body, quint32(8 + png.size()));
    body.append(png);
  }
  QByteArray out("icns");
  PutBe32(out, quint32(8 + body.size()));
  return out + body;
}

QByteArray AppIconContentsJson(const std::vector<TAppIconSlot>& appSlots) {
  QJsonArray images;
  for (const TAppIconSlot& appSlot : appSlots) {
    QJsonObject image{{QStringLiteral("filename"), appSlot.FileName},
                      {QStringLiteral("idiom"), appSlot.Idiom},
                      {QStringLiteral("size"), appSlot.Points + u'x' + appSlot.Points}};
    if (!appSlot.Platform.isEmpty()) image.insert(QStringLiteral("platform"), appSlot.Platform);
    if (appSlot.Scale > 0)
      image.insert(QStringLiteral("scale"), QString::number(appSlot.Scale) + u'x');
    if (!appSlot.Appearance.isEmpty())
      image.insert(QStringLiteral("appearances"), Appearances(appSlot.Appearance));
    images.append(image);
  }
  return Json({{QStringLiteral("images"), images}, {QStringLiteral("info"), CatalogInfo()}});
}

QByteArray ImageSetContentsJson(const std::vector<TImageSetEntry>& entries) {
  QJsonArray images;
  for (const TImageSetEntry& entry : entries) {
    QJsonObject image{{QStringLiteral("filename"), entry.FileName},
                      {QStringLiteral("idiom"), entry.Idiom},
                      {QStringLiteral("scale"), QString::number(entry.Scale) + u'x'}};
    if (entry.Dark)
      image.insert(QStringLiteral("appearances"), Appearances(QStringLiteral("dark")));
    images.append(image);
  }
  return Json({{QStringLiteral("images"), images}, {QStringLiteral("info"), CatalogInfo()}});
}

QByteArray ColorSetContentsJson(const QColor& light, const QColor& dark) {
  const auto entry = [](const QColor& color) {
    const auto hex = [](int v) {
      return QStringLiteral("0x") + QString::number(v, 16).rightJustified(2, u'0').toUpper();
    };
    const QJsonObject components{{QStringLiteral("alpha"), QStringLiteral("1.000")},
                                 {QStringLiteral("blue"), hex(color.blue())},
                                 {QStringLiteral("green"), hex(color.green())},
                                 {QStringLiteral("red"), hex(color.red())}};
    return QJsonObject{{QStringLiteral("color"),
                        QJsonObject{{QStringLiteral("color-space"), QStringLiteral("srgb")},
                                    {QStringLiteral("components"), components}}},
                       {QStringLiteral("idiom"), QStringLiteral("universal")}};
  };
  QJsonObject darkEntry = entry(dark);
  darkEntry.insert(QStringLiteral("appearances"), Appearances(QStringLiteral("dark")));
  return Json({{QStringLiteral("colors"), QJsonArray{entry(light), darkEntry}},
               {QStringLiteral("info"), CatalogInfo()}});
}

QByteArray LaunchStoryboard(const QString& imageName, QSize imagePoints, const QString& colorName,
                            const QColor& color, bool cover) {
  // Laid out in the editor on a 393 x 852 point phone; the constraints place it on any screen.
  constexpr int kWidth = 393, kHeight = 852;
  const QString view = QStringLiteral("Ze5-6b-2t3"), image = QStringLiteral("Spl-sh-Img");
  QString frame, constraints;
  const QString constraint = QStringLiteral(
      "                            <constraint firstItem=\"%1\" firstAttribute=\"%2\" "
      "secondItem=\"%3\" secondAttribute=\"%2\" id=\"%4\"/>\n");
  const auto attributes = cover ? QStringList{QStringLiteral("top"), QStringLiteral("bottom"),
                                              QStringLiteral("leading"), QStringLiteral("trailing")}
                                : QStringList{QStringLiteral("centerX"), QStringLiteral("centerY")};
  for (int i = 0; i < attributes.size(); ++i)
    constraints += constraint.arg(image, attributes[i], view, QStringLiteral("Cns-%1-Spl").arg(i));
  if (cover)
    frame =
        QStringLiteral("x=\"0.0\" y=\"0.0\" width=\"%1\" height=\"%2\"").arg(kWidth).arg(kHeight);
  else
    frame = QStringLiteral("x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"")
                .arg((kWidth - imagePoints.width()) / 2.0, 0, 'f', 1)
                .arg((kHeight - imagePoints.height()) / 2.0, 0, 'f', 1)
                .arg(imagePoints.width())
                .arg(imagePoints.height());
  const auto component = [](int v) { return QString::number(v / 255.0, 'g', 6); };
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<document type=\"com.apple.InterfaceBuilder3.CocoaTouch.Storyboard.XIB\" "
             "version=\"3.0\" toolsVersion=\"22505\" targetRuntime=\"iOS.CocoaTouch\" "
             "propertyAccessControl=\"none\" useAutolayout=\"YES\" launchScreen=\"YES\" "
             "useTraitCollections=\"YES\" useSafeAreas=\"YES\" colorMatched=\"YES\" "
             "initialViewController=\"01J-lp-oVM\">\n"
             "    <device id=\"retina6_12\" orientation=\"portrait\" appearance=\"light\"/>\n"
             "    <dependencies>\n"
             "        <plugIn identifier=\"com.apple.InterfaceBuilder.IBCocoaTouchPlugin\" "
             "version=\"22504\"/>\n"
             "        <capability name=\"Named colors\" minToolsVersion=\"9.0\"/>\n"
             "        <capability name=\"documents saved in the Xcode 8 format\" "
             "minToolsVersion=\"8.0\"/>\n"
             "    </dependencies>\n"
             "    <scenes>\n"
             "        <scene sceneID=\"EHf-IW-A2E\">\n"
             "            <objects>\n"
             "                <viewController id=\"01J-lp-oVM\" sceneMemberID=\"viewController\">\n"
             "                    <view key=\"view\" contentMode=\"scaleToFill\" id=\"%1\">\n"
             "                        <rect key=\"frame\" x=\"0.0\" y=\"0.0\" width=\"%2\" "
             "height=\"%3\"/>\n"
             "                        <autoresizingMask key=\"autoresizingMask\" "
             "widthSizable=\"YES\" heightSizable=\"YES\"/>\n"
             "                        <subviews>\n"
             "                            <imageView clipsSubviews=\"YES\" "
             "userInteractionEnabled=\"NO\" contentMode=\"%4\" image=\"%5\" "
             "translatesAutoresizingMaskIntoConstraints=\"NO\" id=\"%6\">\n"
             "                                <rect key=\"frame\" %7/>\n"
             "                            </imageView>\n"
             "                        </subviews>\n"
             "                        <color key=\"backgroundColor\" name=\"%8\"/>\n"
             "                        <constraints>\n"
             "%9"
             "                        </constraints>\n"
             "                    </view>\n"
             "                </viewController>\n"
             "                <placeholder placeholderIdentifier=\"IBFirstResponder\" "
             "id=\"iYj-Kq-Ea1\" userLabel=\"First Responder\" sceneMemberID=\"firstResponder\"/>\n"
             "            </objects>\n"
             "            <point key=\"canvasLocation\" x=\"53\" y=\"375\"/>\n"
             "        </scene>\n"
             "    </scenes>\n"
             "    <resources>\n"
             "        <image name=\"%5\" width=\"%10\" height=\"%11\"/>\n"
             "        <namedColor name=\"%8\">\n"
             "            <color red=\"%12\" green=\"%13\" blue=\"%14\" alpha=\"1\" "
             "colorSpace=\"custom\" customColorSpace=\"sRGB\"/>\n"
             "        </namedColor>\n"
             "    </resources>\n"
             "</document>\n")
      .arg(view)
      .arg(kWidth)
      .arg(kHeight)
      .arg(cover ? QStringLiteral("scaleAspectFill") : QStringLiteral("center"),
           XmlEscaped(imageName), image, frame, XmlEscaped(colorName), constraints)
      .arg(imagePoints.width())
      .arg(imagePoints.height())
      .arg(component(color.red()), component(color.green()), component(color.blue()))
      .toUtf8();
}

QByteArray AdaptiveIconXml(const QString& background, const QString& foreground,
                           const QString& monochrome) {
  const QString layer = QStringLiteral("    <%1 android:drawable=\"%2\" />\n");
  return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<adaptive-icon "
                         "xmlns:android=\"http://schemas.android.com/apk/res/android\">\n") +
          layer.arg(QStringLiteral("background"), XmlEscaped(background)) +
          layer.arg(QStringLiteral("foreground"), XmlEscaped(foreground)) +
          (monochrome.isEmpty() ? QString()
                                : layer.arg(QStringLiteral("monochrome"), XmlEscaped(monochrome))) +
          QStringLiteral("</adaptive-icon>\n"))
      .toUtf8();
}

QByteArray ColorResourceXml(const QString& name, const QColor& color) {
  return ColorResourcesXml({{name, color}});
}

QByteArray ColorResourcesXml(const std::vector<std::pair<QString, QColor>>& colors) {
  QString body;
  for (const auto& [name, color] : colors)
    body += QStringLiteral("    <color name=\"%1\">%2</color>\n")
                .arg(XmlEscaped(name), AndroidColor(color));
  return AndroidResources(body);
}

QByteArray CentredLayerListXml(const QString& color, const QString& picture) {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
             "<layer-list xmlns:android=\"http://schemas.android.com/apk/res/android\">\n"
             "    <item android:drawable=\"%1\" />\n"
             "    <item>\n"
             "        <bitmap android:gravity=\"center\" android:src=\"%2\" />\n"
             "    </item>\n"
             "</layer-list>\n")
      .arg(XmlEscaped(color), XmlEscaped(picture))
      .toUtf8();
}

QByteArray ThemeXml(const QString& name, const QString& parent,
                    const std::vector<std::pair<QString, QString>>& items) {
  QString body = QStringLiteral("    <style name=\"%1\" parent=\"%2\">\n")
                     .arg(XmlEscaped(name), XmlEscaped(parent));
  for (const auto& [attribute, value] : items)
    body += QStringLiteral("        <item name=\"%1\">%2</item>\n")
                .arg(XmlEscaped(attribute), XmlEscaped(value));
  return AndroidResources(body + QStringLiteral("    </style>\n"));
}

QByteArray ManifestIconsJson(const std::vector<TManifestIcon>& icons) {
  QJsonArray list;
  for (const TManifestIcon& icon : icons) {
    QJsonObject entry{{QStringLiteral("src"), icon.Src},
                      {QStringLiteral("sizes"), QStringLiteral("%1x%1").arg(icon.Size)},
                      {QStringLiteral("type"), QStringLiteral("image/png")}};
    if (!icon.Purpose.isEmpty()) entry.insert(QStringLiteral("purpose"), icon.Purpose);
    list.append(entry);
  }
  return Json({{QStringLiteral("icons"), list}});
}

QByteArray StartupLinksHtml(const std::vector<TStartupLink>& links) {
  QString html = QStringLiteral(
      "<!-- Startup images of the app added to an iPhone or iPad home screen; paste into the\n"
      "     page's <head>. iOS shows them only for a standalone app, which the meta tag asks "
      "for. -->\n"
      "<meta name=\"apple-mobile-web-app-capable\" content=\"yes\">\n");
  for (const TStartupLink& link : links)
    html += QStringLiteral("<link rel=\"apple-touch-startup-image\" media=\"%1\" href=\"%2\">\n")
                .arg(XmlEscaped(link.Media), XmlEscaped(link.Href));
  return html.toUtf8();
}
