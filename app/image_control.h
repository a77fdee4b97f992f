#pragma once

#include <QWidget>

#include "platform/bitmap.h"

class IDialogs;
class QMimeData;

// An image box: shows its bitmap fitted into a framed box and loads a new picture from a
// file chosen in the open-file dialog (a button's handler, or a click on the box) or dropped
// on the box. The box keeps its designed proportions, centred in the widget; presses beside
// it are left to the window.
class TImageControl : public QWidget {
  Q_OBJECT
  // Distance between the box's frame and the picture; set by the style sheet.
  Q_PROPERTY(int pictureInset READ PictureInset WRITE SetPictureInset)
  // The box's designed width and height, whose ratio the box keeps.
  Q_PROPERTY(QSizeF designSize READ DesignSize WRITE SetDesignSize)

 public:
  explicit TImageControl(QWidget* parent = nullptr);

  void SetDialogs(IDialogs* dialogs) { FDialogs = dialogs; }

  // The picture the box shows. After changing it in place, call BitmapChanged.
  TBitmap& Bitmap() { return FBitmap; }
  void BitmapChanged() { update(); }

  // Opens the open-file dialog for pictures; on OK decodes the chosen file into the bitmap.
  // Returns false on cancel. A file that cannot be decoded raises "Loading bitmap failed
  // (%s)." and leaves the picture as it was.
  bool ShowOpenDialog();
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
  IDialogs* FDialogs = nullptr;
  int FPictureInset = 0;
  QSizeF FDesignSize{264, 264};
  bool FPressed = false;
};
