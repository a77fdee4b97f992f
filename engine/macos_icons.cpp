#include "engine/macos_icons.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/icon_files.h"
#include "engine/platform_views.h"

namespace {

constexpr TIcnsSlot kIcnsSlots[] = {
    {"icp4", 16},  {"ic11", 32},  {"icp5", 32},  {"ic12", 64},  {"ic07", 128},
    {"ic13", 256}, {"ic08", 256}, {"ic14", 512}, {"ic09", 512}, {"ic10", 1024},
};

// The icon set's slots: every point size at 1x and at 2x.
constexpr int kMacPoints[] = {16, 32, 128, 256, 512};

const QString kMacFolder = QStringLiteral("AppIcon.appiconset/");

QString MacFileName(int pixels) {
  return QStringLiteral("AppIcon-%1.png").arg(pixels);
}

// The body: 824 of 1024, centred, with the continuous corners of iOS's icons, whose corners
// sit where a rounded square's of radius 22.5 % would and flow into its sides.
constexpr double kBody = 824.0 / 1024.0;

// The shadow below the body, in shares of the canvas: drawn down by 12 of 1024, softened over
// 14 of 1024, at 30 % black.
constexpr double kShadowDrop = 12.0 / 1024.0;
constexpr double kShadowSoftness = 14.0 / 1024.0;
constexpr double kShadowOpacity = 0.3;

// One pass of a running box average along rows (or columns), radius r, edges taken as
// transparent. Three passes come close to a Gaussian blur.
void BoxPass(QImage& image, int r, bool rows) {
  const int w = image.width(), h = image.height();
  const int lines = rows ? h : w, length = rows ? w : h;
  std::vector<int> line(size_t(length) * 4), sum(4);
  const int window = 2 * r + 1;
  for (int l = 0; l < lines; ++l) {
    const auto pixel = [&](int i) -> QRgb& {
      return rows ? reinterpret_cast<QRgb*>(image.scanLine(l))[i]
                  : reinterpret_cast<QRgb*>(image.scanLine(i))[l];
    };
    for (int i = 0; i < length; ++i) {
      const QRgb p = pixel(i);
      line[size_t(i) * 4 + 0] = qRed(p);
      line[size_t(i) * 4 + 1] = qGreen(p);
      line[size_t(i) * 4 + 2] = qBlue(p);
      line[size_t(i) * 4 + 3] = qAlpha(p);
    }
    std::fill(sum.begin(), sum.end(), 0);
    for (int i = 0; i <= std::min(r, length - 1); ++i)
      for (int c = 0; c < 4; ++c) sum[c] += line[size_t(i) * 4 + c];
    for (int i = 0; i < length; ++i) {
      pixel(i) = qRgba(sum[0] / window, sum[1] / window, sum[2] / window, sum[3] / window);
      const int in = i + r + 1, out = i - r;
      for (int c = 0; c < 4; ++c) {
        if (in < length) sum[c] += line[size_t(in) * 4 + c];
        if (out >= 0) sum[c] -= line[size_t(out) * 4 + c];
      }
    }
  }
}

}  // namespace

std::span<const TIcnsSlot> IcnsSlots() {
  return kIcnsSlots;
}

std::vector<TPlannedFile> PlanMacos(const TTargetOptions&) {
  std::vector<TPlannedFile> files;
  std::set<int> sizes;
  std::vector<TAppIconSlot> entries;
  for (int points : kMacPoints)
    for (int scale : {1, 2}) {
      entries.push_back(
          {QStringLiteral("mac"), {}, QString::number(points), scale, MacFileName(points * scale)});
      sizes.insert(points * scale);
    }
  for (int pixels : sizes)
    files.push_back(
        {kMacFolder + MacFileName(pixels), TFileKind::Png, {{pixels, TIconLook::MacBody, {}}}});
  files.push_back({kMacFolder + QStringLiteral("Contents.json"),
                   TFileKind::Text,
                   {},
                   AppIconContentsJson(entries)});
  TPlannedFile icns{QStringLiteral("AppIcon.icns"), TFileKind::Icns, {}, {}, {}};
  for (const TIcnsSlot& slot : kIcnsSlots)
    icns.Pictures.push_back({slot.Size, TIconLook::MacBody, QByteArray(slot.Type)});
  files.push_back(icns);
  return files;
}

int MacBodySide(int size) {
  int side = int(std::floor(size * kBody + 1e-9));
  if ((size - side) % 2 != 0) --side;
  return std::max(side, 1);
}

QImage MacBodyIcon(const QImage& body, int size) {
  const int side = body.width();
  const double offset = (size - side) / 2.0;
  const QPainterPath outline = MaskPath(TMaskShape::IosCorners, QRectF(offset, offset, side, side));
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(std::lround(255 * kShadowOpacity))));
    painter.drawPath(outline.translated(0, size * kShadowDrop));
  }
  // Three box passes of a third of the softness each way.
  if (const int r = int(std::lround(size * kShadowSoftness / 3)); r > 0)
    for (int pass = 0; pass < 3; ++pass) {
      BoxPass(image, r, true);
      BoxPass(image, r, false);
    }
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrushOrigin(offset, offset);
  painter.setBrush(body);
  painter.drawPath(outline);
  return image;
}
