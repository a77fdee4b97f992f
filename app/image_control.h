#pragma once

#include <QWidget>
#include <memory>

#include "platform/picture/bitmap.h"

class IDialogs;
class QMimeData;
class TControl;
class TSvgImage;

// An image box: shows its picture fitted into a framed box and loads a new picture from a
// file chosen in the open-file dialog (a button's handler, or a click on the box) or dropped
// on the box. The picture is a bitmap, or an SVG document drawn afresh at the box's size, or, in a
// box that accepts drawings, a drawing (component text) drawn the same way. The box keeps its
// designed proportions, centred in the widget; presses beside it are left to the window.
class TImageControl : public QWidget {
  Q_OBJECT
  // Distance between the box's frame and the picture; set by the style sheet.
  Q_PROPERTY(int pictureInset READ PictureInset WRITE SetPictureInset)
  // The box's designed width and height, whose ratio the box keeps.
  Q_PROPERTY(QSizeF designSize READ DesignSize WRITE SetDesignSize)
  // Whether files of component text are taken as drawings; set by the form.
  Q_PROPERTY(bool acceptsDrawings READ AcceptsDrawings WRITE SetAcceptsDrawings)
  // What an empty box says, in the style sheet's text colour; set by the form.
  Q_PROPERTY(QString placeholderText READ PlaceholderText WRITE SetPlaceholderText)
  // Whether a picture is shown on the preview sheet's light checkerboard, so that white art
  // and transparency show. Set by the style sheet.
  Q_PROPERTY(bool checkered READ Checkered WRITE SetCheckered)

 public:
  explicit TImageControl(QWidget* parent = nullptr);
  ~TImageControl() override;

  void SetDialogs(IDialogs* dialogs) { FDialogs = dialogs; }

  // The bitmap the box shows while no SVG document is loaded. After changing it in place,
  // call BitmapChanged.
  TBitmap& Bitmap() { return FBitmap; }
  void BitmapChanged() { update(); }
  // The SVG document the box shows, or null while it shows its bitmap or a drawing.
  TSvgImage* Svg() const;
  // The drawing or SVG document the box shows, or null while it shows its bitmap.
  TControl* Vector() const { return FVector; }
  // What an export converts: the SVG document's or drawing's control if there is one, else
  // the bitmap.
  TObject* Source();
  // The file the box's picture was loaded from; empty once cleared, or when the picture was
  // set another way.
  const QString& FileName() const { return FFileName; }
  // Empties the box: no picture, no file.
  void Clear();

  // Opens the open-file dialog for pictures; on OK loads the chosen file. Returns false on
  // cancel. A file that cannot be loaded raises "Loading bitmap failed (%s)." and leaves the
  // picture as it was.
  bool ShowOpenDialog();
  // An SVG file (IsSvgFile) becomes the box's document, component text its drawing where the
  // box accepts drawings; any other is decoded into the bitmap.
  void LoadFromFile(const QString& fileName);

  // The open-file dialog's filters: all known picture formats first, then one per format.
  static QStringList PictureFilters();
  // Whether a file's extension is that of a known picture format, without regard to case.
  static bool IsPictureFile(const QString& fileName);
  // The filters of a box that also takes drawings, whose files are known by their text alone.
  static QStringList SourceFilters();

  bool AcceptsDrawings() const { return FAcceptsDrawings; }
  void SetAcceptsDrawings(bool accepts) { FAcceptsDrawings = accepts; }

 signals:
  // The picture was loaded from a file or cleared.
  void Changed();

 public:
  const QString& PlaceholderText() const { return FPlaceholderText; }
  void SetPlaceholderText(const QString& text) {
    FPlaceholderText = text;
    update();
  }
  bool Checkered() const { return FCheckered; }
  void SetCheckered(bool checkered) {
    FCheckered = checkered;
    update();
  }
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
  std::unique_ptr<TObject> FVectorOwner;  // an SVG document, or a drawing's root
  TControl* FVector = nullptr;
  QSizeF FVectorSize;  // its natural size, which a drawing's proportions follow
  QString FFileName;
  QString FPlaceholderText;
  bool FAcceptsDrawings = false;
  IDialogs* FDialogs = nullptr;
  int FPictureInset = 0;
  bool FCheckered = false;
  QSizeF FDesignSize{264, 264};
  bool FPressed = false;
};
