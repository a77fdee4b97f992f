#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <memory>

#include "platform/controls/control.h"
#include "platform/core/exception.h"

// Whether a file is an SVG source (".svg", or ".svgz" compressed; any case). Such a source is
// not decoded into a bitmap: it is loaded into a TSvgImage and drawn afresh at every size.
bool IsSvgFile(const QString& fileName);

// A document refused, or one that fails to draw: the message is the picture loader's fixed
// text, and the reason says in English what is wrong with the document.
class ESvgRefused : public EInvalidGraphic {
 public:
  ESvgRefused(const QString& name, QString reason);
  const QString& Reason() const { return FReason; }

 private:
  QString FReason;
};

// An SVG document as a control: it draws the document into its rectangle, fitted and centred
// with its own proportions, so the converter brings it to every size like any other control.
//
// A document is a program-like file from anywhere, so loading is bounded and self-contained:
// nothing outside the file is read (references to files or addresses are drawn as absent), and
// what drawing it would cost is reckoned from the document itself (the bounds below), the same
// on every machine however busy; a document beyond any bound is refused with "Loading bitmap
// failed (%s)." and a reason naming the bound. A refused load leaves the control as it was.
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
  // Drawing (Paint) raises ESvgRefused when the renderer fails at a size, so that an export
  // stops at that file instead of writing an empty picture.

  bool IsEmpty() const { return !FDocument; }
  // Width and height in pixels, or the view box's where those are missing or relative.
  QSizeF NaturalSize() const;
  // Where the document is drawn inside a width x height rectangle: fitted with its own
  // proportions, the limiting side exact, the other and the offsets rounded to whole units, as
  // a bitmap is fitted.
  QRectF FittedRect(double width, double height) const;

  // Bounds of loading. Each is far above what real documents need and far below what makes
  // drawing take minutes or memory run out.
  //
  // The file as stored (maybe compressed) and uncompressed: a detailed icon is tens of
  // kilobytes, an editor's export with a picture embedded a few megabytes.
  static constexpr qint64 MaxFileBytes = qint64(16) << 20;
  static constexpr qint64 MaxDocumentBytes = qint64(32) << 20;
  // Element nesting: editors nest layers and groups a dozen deep.
  static constexpr int MaxDepth = 128;
  // Elements drawn, each <use>, marker and other reference counted with everything it brings
  // in: an icon has tens to hundreds, a detailed illustration a few thousand.
  static constexpr qint64 MaxInstances = 40000;
  // A font size, in the document's units: icons and launch screens use up to a few hundred;
  // far above, the renderer's text layout gives up by ending the process.
  static constexpr double MaxFontSize = 1e5;
  // The costs below are reckoned for the largest picture drawn from a document: a square of
  // this side (the largest launch picture's long side), the document scaled to cover it.
  static constexpr int ReferenceSide = 2048;
  // Layers: an element drawn with opacity, a mask, a clip path, a filter or a blend mode, a
  // mask and a pattern tile are each drawn into a picture of their own the size of the whole
  // picture, then combined. An icon with shadows, masks and translucent shapes has tens.
  static constexpr qint64 MaxLayers = 400;
  // Layers and named filter results held at the same time (each 16 MB at the reference size,
  // so at most 256 MB): nested layers and a shadow's filter need fewer than ten.
  static constexpr int MaxLiveLayers = 16;
  // Filter work, in passes over the whole picture at the reference size: a primitive is one
  // pass, a blur six, a morphology or convolution one per cell of its kernel, turbulence one per
  // octave. A drop shadow is about ten, an icon with several shadows and glows under a hundred.
  static constexpr double MaxFilterPasses = 400;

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
