#include "engine/preview_sheet.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kMargin = 24;  // around the sheet
constexpr int kGap = 16;     // between pictures, and between rows
constexpr int kCheck = TPreviewSheet::CheckSide;
constexpr int kLabelGap = 4;     // between a picture and its label
constexpr int kLabelPx = 12;     // label text
constexpr int kTitlePx = 22;     // section titles
constexpr int kWidthStep = 200;  // between the sheet widths tried
const QColor kSheet(0xF4, 0xF4, 0xF4);
const QColor kCheckLight = QColor::fromRgb(TPreviewSheet::CheckLight);
const QColor kCheckDark = QColor::fromRgb(TPreviewSheet::CheckDark);
const QColor kText(0x20, 0x20, 0x20);

QFont Font(int pixels, bool bold) {
  QFont font;
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

constexpr int kCardSide = 64;  // a file without pictures
constexpr int kCardPad = 6;
const QColor kCard(0xFF, 0xFF, 0xFF);
const QColor kCardEdge(0x99, 0x99, 0x99);

QString SizeText(QSize size, bool reduced) {
  const QString text = QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
  return reduced ? text + QStringLiteral(" (reduced)") : text;
}

// A card naming a file's kind by its suffix ("JSON", "XML"), for a file without pictures.
QImage FileCard(const QString& label, const QFont& font) {
  const QString kind = label.section(u'.', -1).toUpper();
  const int width = std::max(kCardSide, QFontMetrics(font).horizontalAdvance(kind) + 2 * kCardPad);
  QImage card(width, kCardSide, QImage::Format_ARGB32_Premultiplied);
  card.fill(kCard);
  QPainter painter(&card);
  painter.setPen(kCardEdge);
  painter.drawRect(0, 0, width - 1, kCardSide - 1);
  painter.setFont(font);
  painter.setPen(kText);
  painter.drawText(QRect(0, 0, width, kCardSide), Qt::AlignCenter, kind);
  return card;
}

struct TPlaced {
  QPoint At;
  int RowHeight = 0;
};

}  // namespace

void TPreviewSheet::AddSection(const QString& title, int shownAtMost) {
  FItems.push_back({TKind::Title, title, QImage(), QSize()});
  FShownAtMost = shownAtMost;
}

void TPreviewSheet::Add(const QString& label, const QImage& picture) {
  if (picture.isNull()) {
    FItems.push_back({TKind::File, label, FileCard(label, Font(kLabelPx, true)), QSize()});
    return;
  }
  QImage shown = picture;
  if (FShownAtMost > 0 && std::max(picture.width(), picture.height()) > FShownAtMost)
    shown =
        picture.scaled(FShownAtMost, FShownAtMost, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  FItems.push_back({TKind::Picture, label, shown, picture.size()});
}

QImage TPreviewSheet::Render() const {
  const QFont labelFont = Font(kLabelPx, false), titleFont = Font(kTitlePx, true);
  const QFontMetrics labelMetrics(labelFont), titleMetrics(titleFont);
  const int labelHeight = 2 * labelMetrics.height();  // name, then size
  std::vector<int> cells;
  int widest = 0;
  const auto sizeText = [](const TItem& item) {
    return item.Kind == TKind::File ? QString()
                                    : SizeText(item.Size, item.Size != item.Picture.size());
  };
  for (const TItem& item : FItems) {
    cells.push_back(std::max({item.Picture.width(), labelMetrics.horizontalAdvance(item.Label),
                              labelMetrics.horizontalAdvance(sizeText(item))}));
    if (item.Kind != TKind::Title) widest = std::max(widest, cells.back());
  }

  // Where each item goes at a sheet width: left to right, a new row when the next does not
  // fit, and a new row with its title for each section. Returns the sheet's height.
  std::vector<QPoint> at(FItems.size());
  const auto layout = [&](int width) {
    int x = kMargin, y = kMargin, rowHeight = 0;
    const auto newRow = [&] {
      if (x > kMargin) y += rowHeight + kGap;
      x = kMargin;
      rowHeight = 0;
    };
    for (size_t i = 0; i < FItems.size(); ++i) {
      const TItem& item = FItems[i];
      if (item.Kind == TKind::Title) {
        newRow();
        if (i > 0) y += kGap;
        at[i] = QPoint(x, y);
        y += titleMetrics.height() + kGap;
        continue;
      }
      if (x + cells[i] > width - kMargin) newRow();
      at[i] = QPoint(x, y);
      x += cells[i] + kGap;
      rowHeight = std::max(rowHeight, item.Picture.height() + kLabelGap + labelHeight);
    }
    newRow();
    return std::max(y + kMargin - kGap, 2 * kMargin);
  };
  // The width, from a few, that wastes the least sheet, so that the file stays as small as
  // the pictures allow.
  const int narrowest = std::max(MinWidth, widest + 2 * kMargin);
  int width = narrowest;
  qint64 best = qint64(width) * layout(width);
  for (int w = narrowest + kWidthStep; w <= 2 * narrowest; w += kWidthStep) {
    const qint64 area = qint64(w) * layout(w);
    if (area < best) best = area, width = w;
  }
  const int height = layout(width);

  QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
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
    if (item.Kind == TKind::Title) {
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
    painter.drawText(area.left(), textY + labelMetrics.height(), sizeText(item));
  }
  return sheet;
}
