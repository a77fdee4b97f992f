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
    // The universal slot of current Xcode names its platform and has no scale.
    if (!appSlot.Platform.isEmpty())
      image.insert(QStringLiteral("platform"), appSlot.Platform);
    else
      image.insert(QStringLiteral("scale"), QString::number(appSlot.Scale) + u'x');
    images.append(image);
  }
  return Json(
      {{QStringLiteral("images"), images},
       {QStringLiteral("info"), QJsonObject{{QStringLiteral("author"), QStringLiteral("xcode")},
                                            {QStringLiteral("version"), 1}}}});
}

QByteArray AdaptiveIconXml(const QString& background, const QString& foreground,
                           const QString& monochrome) {
  const QString layer = QStringLiteral("    <%1 android:drawable=\"%2\" />\n");
  return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<adaptive-icon "
                         "xmlns:android=\"http://schemas.android.com/apk/res/android\">\n") +
          layer.arg(QStringLiteral("background"), XmlEscaped(background)) +
          layer.arg(QStringLiteral("foreground"), XmlEscaped(foreground)) +
          layer.arg(QStringLiteral("monochrome"), XmlEscaped(monochrome)) +
          QStringLiteral("</adaptive-icon>\n"))
      .toUtf8();
}

QByteArray ColorResourceXml(const QString& name, const QColor& color) {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
             "<resources>\n"
             "    <color name=\"%1\">%2</color>\n"
             "</resources>\n")
      .arg(XmlEscaped(name), color.name(QColor::HexRgb).toUpper())
      .toUtf8();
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
