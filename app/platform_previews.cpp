/*
 * Draws a grid of named pictures whose geometry is worked out afresh from the settings and the
 * font, so no layout is cached. CellSize feeds both PictureArea, which places each square for
 * painting, and sizeHint, which tells the layout how much room the grid wants. Setters that change
 * the grid's size call updateGeometry as well as update; those that change looks or content only
 * repaint. SetNames fixes the number of cells, so it must come before SetPicture.
 */
#include "app/platform_previews.h"

#include <QPainter>
#include <QStyleOption>

TPlatformPreviews::TPlatformPreviews(QWidget* parent) : QWidget(parent) {}

void TPlatformPreviews::SetNames(const QStringList& names) {
  FCells.clear();
  for (const QString& name : names) FCells.push_back({name, {}, {}, {}});
  updateGeometry();
  update();
}

void TPlatformPreviews::SetPicture(int index, const QImage& picture, const QPainterPath& safeZone,
                                   const QString& caption) {
  // at() throws on an index outside the cells; a negative one becomes a huge size_t and throws
  // too.
  TCell& cell = FCells.at(size_t(index));
  cell.Picture = picture;
  cell.SafeZone = safeZone;
  cell.Caption = caption;
  update();
}

void TPlatformPreviews::ClearPictures() {
  // The names stay, so the grid keeps its size and needs no new layout.
  for (TCell& cell : FCells) cell = {cell.Name, {}, {}, {}};
  update();
}

void TPlatformPreviews::SetShowSafeZones(bool show) {
  FShowSafeZones = show;
  update();
}

void TPlatformPreviews::SetCellSide(int side) {
  FCellSide = std::max(side, 32);
  updateGeometry();
  update();
}

void TPlatformPreviews::SetCellWidth(int width) {
  FCellWidth = width;
  updateGeometry();
  update();
}

void TPlatformPreviews::SetColumns(int columns) {
  // PictureArea and sizeHint divide by the column count, so it must not reach zero.
  FColumns = std::max(columns, 1);
  updateGeometry();
  update();
}

void TPlatformPreviews::SetFrameColor(const QColor& color) {
  FFrameColor = color;
  update();
}

void TPlatformPreviews::SetSafeZoneColor(const QColor& color) {
  FSafeZoneColor = color;
  update();
}

QSize TPlatformPreviews::CellSize() const {
  // A line for the name above the square and one for the caption under it.
  const int line = fontMetrics().height();
  return {std::max(FCellWidth, FCellSide + 8), FCellSide + 2 * line + 18};
}

QRect TPlatformPreviews::PictureArea(int index) const {
  const QSize cell = CellSize();
  // The grid is centred across the widget.
  const int left = std::max(0, (width() - FColumns * cell.width()) / 2);
  const int column = index % FColumns, row = index / FColumns;
  return {left + column * cell.width() + (cell.width() - FCellSide) / 2,
          row * cell.height() + fontMetrics().height() + 6, FCellSide, FCellSide};
}

QSize TPlatformPreviews::sizeHint() const {
  const QSize cell = CellSize();
  // Rounds up so that a part-filled row counts: 9 cells in 4 columns give (9 + 3) / 4 = 3 rows.
  const int rows = (Count() + FColumns - 1) / FColumns;
  return {FColumns * cell.width(), rows * cell.height()};
}

void TPlatformPreviews::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOption option;
  option.initFrom(this);
  // A QWidget subclass with its own paintEvent gets its style sheet background and border only
  // through this primitive.
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
  const int line = fontMetrics().height();
  for (int i = 0; i < Count(); ++i) {
    const TCell& cell = FCells[size_t(i)];
    const QRect area = PictureArea(i);
    painter.setPen(palette().color(QPalette::WindowText));
    // The texts span the whole cell: with the defaults, (120 - 96) / 2 = 12 pixels more on each
    // side.
    const int margin = (CellSize().width() - area.width()) / 2;
    const QRect around = area.adjusted(-margin, 0, margin, 0);
    painter.drawText(QRect(around.left(), area.top() - line - 4, around.width(), line),
                     Qt::AlignCenter | Qt::TextSingleLine, cell.Name);
    painter.drawText(QRect(around.left(), area.bottom() + 5, around.width(), line),
                     Qt::AlignCenter | Qt::TextSingleLine, cell.Caption);
    painter.setPen(FFrameColor);
    painter.setBrush(Qt::NoBrush);
    // The frame lies just outside the square, so the picture never covers it: a 96 square at 0 has
    // its lines at -1 and 96.
    painter.drawRect(area.adjusted(-1, -1, 0, 0));
    if (cell.Picture.isNull()) continue;
    // A picture larger than the square is fitted (the page asks for the square's side); a
    // smaller one, a favicon, keeps its actual size.
    QSizeF shown = cell.Picture.deviceIndependentSize();
    if (shown.width() > area.width() || shown.height() > area.height())
      shown.scale(area.size(), Qt::KeepAspectRatio);
    const QRectF target(
        QPointF(area.center()) + QPointF(0.5, 0.5) - QPointF(shown.width() / 2, shown.height() / 2),
        shown);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, cell.Picture);
    if (FShowSafeZones && !cell.SafeZone.isEmpty()) {
      painter.setRenderHint(QPainter::Antialiasing);
      painter.translate(target.topLeft());
      // The zone is in the picture's pixels: a picture 192 pixels wide shown at 96 scales it by
      // 0.5.
      painter.scale(target.width() / cell.Picture.width(), target.height() / cell.Picture.height());
      QPen pen(FSafeZoneColor, 1.5);
      // A cosmetic pen ignores that scale, so outlines look equally thick in every cell.
      pen.setCosmetic(true);
      pen.setStyle(Qt::DashLine);
      painter.setPen(pen);
      painter.drawPath(cell.SafeZone);
    }
    painter.restore();
  }
}
