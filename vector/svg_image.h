#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <memory>

#include "platform/controls/control.h"

// Whether a file is an SVG source (".svg", or ".svgz" compressed; any case). Such a source is
// not decoded into a bitmap: it is loaded into a TSvgImage and drawn afresh at every size.
bool IsSvgFile(const QString& fileName);

// An SVG document as a control: it draws the document into its rectangle, fitted and centred
// with its own proportions, so the converter brings it to every size like any other control.
//
// A document is a program-like file from anywhere, so loading is bounded and self-contained:
// nothing outside the file is read (references to files or addresses are drawn as absent),
// the file's size, its nesting, its <use> fan-out and the time it takes to draw are bounded,
// and a document beyond any bound is refused with "Loading bitmap failed (%s).". A refused
// load leaves the control as it was.
class TSvgImage : public TControl {
 public:
  explicit TSvgImage(TComponent* owner = nullptr);
  ~TSvgImage() override;
  QString ClassName() const override { return QStringLiteral("TSvgImage"); }

  // Loads a document; the control takes its natural size (reduced, proportions kept, to fit
  // within the canvas limit).
  void LoadFromFile(const QString& fileName);
  // The same for a file's bytes; `name` stands for the file in the message.
  void LoadFromData(const QByteArray& bytes, const QString& name);

  bool IsEmpty() const { return !FDocument; }
  // Width and height in pixels, or the view box's where those are missing or relative.
  QSizeF NaturalSize() const;
  // Where the document is drawn inside a width x height rectangle: fitted with its own
  // proportions, the limiting side exact, the other and the offsets rounded to whole units, as
  // a bitmap is fitted.
  QRectF FittedRect(double width, double height) const;

  // Bounds of loading, exposed so the tests can state them.
  static constexpr qint64 MaxFileBytes = qint64(16) << 20;      // as stored (maybe compressed)
  static constexpr qint64 MaxDocumentBytes = qint64(32) << 20;  // uncompressed
  static constexpr int MaxDepth = 128;                          // element nesting
  static constexpr qint64 MaxInstances = 40000;     // elements drawn, each <use> counted out
  static constexpr int MaxDrawMilliseconds = 2000;  // the largest output size, estimated

  struct TDocument;  // the parsed document, private to the implementation

 protected:
  void Paint(QPainter& painter) override;

 private:
  std::shared_ptr<const TDocument> FDocument;
  // The last picture painted, kept while nothing that shaped it changes (the image box
  // repaints often at one size).
  struct TCache {
    const TDocument* Document = nullptr;
    QRectF Viewport;
    QRect Area;
    QImage Picture;
  } FCache;
};
