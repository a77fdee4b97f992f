#include "engine/preview_sheet.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kMargin = 24;   // around the sheet
constexpr int kGap = 16;      // between pictures, and between rows
constexpr int kCheck = 8;     // side of a checkerboard square
constexpr int kLabelGap = 4;  // between a picture and its label
constexpr int kLabelPx = 12;  // label text
constexpr int kTitlePx = 22;  // section titles
const QColor kSheet(0xF4, 0xF4, 0xF4);
const QColor kCheckLight(0xFF, 0xFF, 0xFF);
const QColor kCheckDark(0xCC, 0xCC, 0xCC);
const QColor kText(0x20, 0x20, 0x20);

QFont Font(int pixels, bool bold) {
  QFont font;
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QString SizeText(const QImage& picture) {
  return QStringLiteral("%1 × %2").arg(picture.width()).arg(picture.height());
}

struct TPlaced {
  QPoint At;
  int RowHeight = 0;
};

}  // namespace

void TPreviewSheet::AddSection(const QString& title) {
  FItems.push_back({title, QImage()});
}

void TPreviewSheet::Add(const QString& label, const QImage& picture) {
  FItems.push_back({label, picture});
}

QImage TPreviewSheet::Render() const {
  const QFont labelFont = Font(kLabelPx, false), titleFont = Font(kTitlePx, true);
  const QFontMetrics labelMetrics(labelFont), titleMetrics(titleFont);
  const int labelHeight = 2 * labelMetrics.height();  // name, then size
  const auto cellWidth = [&](const TItem& item) {
    return std::max({item.Picture.width(), labelMetrics.horizontalAdvance(item.Label),
                     labelMetrics.horizontalAdvance(SizeText(item.Picture))});
  };
  int width = MinWidth;
  for (const TItem& item : FItems)
    if (!item.Picture.isNull()) width = std::max(width, cellWidth(item) + 2 * kMargin);

  // Where each item goes: left to right, a new row when the next does not fit, and a new row
  // with its title for each section.
  std::vector<QPoint> at(FItems.size());
  int x = kMargin, y = kMargin, rowHeight = 0;
  const auto newRow = [&] {
    if (x > kMargin) y += rowHeight + kGap;
    x = kMargin;
    rowHeight = 0;
  };
  for (size_t i = 0; i < FItems.size(); ++i) {
    const TItem& item = FItems[i];
    if (item.Picture.isNull()) {
      newRow();
      if (i > 0) y += kGap;
      at[i] = QPoint(x, y);
      y += titleMetrics.height() + kGap;
      continue;
    }
    const int cell = cellWidth(item);
    if (x + cell > width - kMargin) newRow();
    at[i] = QPoint(x, y);
    x += cell + kGap;
    rowHeight = std::max(rowHeight, item.Picture.height() + kLabelGap + labelHeight);
  }
  newRow();
  const int height = y + kMargin - kGap;

  QImage sheet(width, std::max(height, 2 * kMargin), QImage::Format_ARGB32_Premultiplied);
  sheet.fill(kSheet);
  QPainter painter(&sheet);
  QImage check(2 * kCheck, 2 * kCheck, QImage::Format_ARGB32_Premultiplied);
  check.fill(kCheckLight);
  {
    QPainter p(&check);
    p.fillRect(0, 0, kCheck, kCheck, kCheckDark);
    p.fillRect(kCheck, kCheck, kCheck, kCheck, kCheckDark);
  }
  painter.setPen(kText);
  for (size_t i = 0; i < FItems.size(); ++i) {
    const TItem& item = FItems[i];
    if (item.Picture.isNull()) {
      painter.setFont(titleFont);
      painter.drawText(at[i].x(), at[i].y() + titleMetrics.ascent(), item.Label);
      continue;
    }
    const QRect area(at[i], item.Picture.size());
    painter.setBrushOrigin(area.topLeft());
    painter.fillRect(area, QBrush(check));
    painter.drawImage(area.topLeft(), item.Picture);
    painter.setFont(labelFont);
    const int textY = area.bottom() + 1 + kLabelGap + labelMetrics.ascent();
    painter.drawText(area.left(), textY, item.Label);
    painter.drawText(area.left(), textY + labelMetrics.height(), SizeText(item.Picture));
  }
  return sheet;
}
