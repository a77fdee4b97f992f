#pragma once

#include <QWidget>
#include <memory>

#include "platform/picture/bitmap.h"

class IDialogs;
class QMimeData;
class TSvgImage;

// An image box: shows its picture fitted into a framed box and loads a new picture from a
// file chosen in the open-file dialog (a button's handler, or a click on the box) or dropped
// on the box. The picture is a bitmap, or an SVG document drawn afresh at the box's size. The box
// keeps its designed proportions, centred in the widget; presses beside it are left to the window.
class TImageControl : public QWidget {
  Q_OBJECT
  // Distance between the box's frame and the picture; set by the style sheet.
  Q_PROPERTY(int pictureInset READ PictureInset WRITE SetPictureInset)
  // The box's designed width and height, whose ratio the box keeps.
  Q_PROPERTY(QSizeF designSize READ DesignSize WRITE SetDesignSize)

 public:
  explicit TImageControl(QWidget* parent = nullptr);
  ~TImageControl() override;

  void SetDialogs(IDialogs* dialogs) { FDialogs = dialogs; }

  // The bitmap the box shows while no SVG document is loaded. After changing it in place,
  // call BitmapChanged.
  TBitmap& Bitmap() { return FBitmap; }
  void BitmapChanged() { update(); }
  // The SVG document the box shows, or null while it shows its bitmap.
  TSvgImage* Svg() const { return FSvg.get(); }
  // What an export converts: the SVG document's control if there is one, else the bitmap.
  TObject* Source();

  // Opens the open-file dialog for pictures; on OK loads the chosen file. Returns false on
  // cancel. A file that cannot be loaded raises "Loading bitmap failed (%s)." and leaves the
  // picture as it was.
  bool ShowOpenDialog();
  // An SVG file (IsSvgFile) becomes the box's document; any other is decoded into the bitmap.
  void LoadFromFile(const QString& fileName);

  // The open-file dialog's filters: all known picture formats first, then one per format.
  static QStringList PictureFilters();
  // Whether a file's extension is that of a known picture format, without regard to case.
  static bool IsPictureFile(const QString& fileName);

  int PictureInset() const { return FPictureInset; }
  void SetPictureInset(int inset);
  QSizeF DesignSize() const { return FDesignSize; }
  void SetDesignSize(const QSizeF& size);
  // The framed box inside the widget.
  QRect BoxRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QString DroppedPicture(const QMimeData* mime) const;

  TBitmap FBitmap;
  std::unique_ptr<TSvgImage> FSvg;
  IDialogs* FDialogs = nullptr;
  int FPictureInset = 0;
  QSizeF FDesignSize{264, 264};
  bool FPressed = false;
};
