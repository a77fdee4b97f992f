#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QStringList>
#include <QWidget>
#include <vector>

// The Platforms page's previews: a grid of cells, each a name, a picture centred in a square
// (a picture smaller than the square shown at its actual size) and a caption under it. The
// safe-zone toggle outlines each cell's zone over its picture. Looks come from the style book.
class TPlatformPreviews : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int cellSide READ CellSide WRITE SetCellSide)
  Q_PROPERTY(int cellWidth READ CellWidth WRITE SetCellWidth)
  Q_PROPERTY(int columns READ Columns WRITE SetColumns)
  Q_PROPERTY(QColor frameColor READ FrameColor WRITE SetFrameColor)
  Q_PROPERTY(QColor safeZoneColor READ SafeZoneColor WRITE SetSafeZoneColor)

 public:
  explicit TPlatformPreviews(QWidget* parent = nullptr);

  // One cell per name, each empty until its picture comes.
  void SetNames(const QStringList& names);
  int Count() const { return int(FCells.size()); }
  // A cell's picture, its safe zone in the picture's pixels, and the caption under it.
  void SetPicture(int index, const QImage& picture, const QPainterPath& safeZone,
                  const QString& caption);
  // Empties every cell's picture and caption.
  void ClearPictures();
  const QImage& Picture(int index) const { return FCells.at(size_t(index)).Picture; }
  const QPainterPath& SafeZone(int index) const { return FCells.at(size_t(index)).SafeZone; }
  const QString& Caption(int index) const { return FCells.at(size_t(index)).Caption; }

  bool ShowsSafeZones() const { return FShowSafeZones; }
  void SetShowSafeZones(bool show);

  int CellSide() const { return FCellSide; }
  void SetCellSide(int side);
  int CellWidth() const { return FCellWidth; }
  void SetCellWidth(int width);
  int Columns() const { return FColumns; }
  void SetColumns(int columns);
  QColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(const QColor& color);
  QColor SafeZoneColor() const { return FSafeZoneColor; }
  void SetSafeZoneColor(const QColor& color);

  // The square a cell's picture is centred in, in the widget.
  QRect PictureArea(int index) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct TCell {
    QString Name;
    QImage Picture;
    QPainterPath SafeZone;
    QString Caption;
  };
  QSize CellSize() const;

  std::vector<TCell> FCells;
  bool FShowSafeZones = false;
  int FCellSide = 96;
  int FCellWidth = 120;  // the square and room for the name and caption beside it
  int FColumns = 4;
  QColor FFrameColor = Qt::lightGray;
  QColor FSafeZoneColor = Qt::magenta;
};
