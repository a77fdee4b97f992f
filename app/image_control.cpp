#include "app/image_control.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include "app/dialogs.h"
#include "app/error_box.h"
#include "engine/preview_sheet.h"
#include "platform/controls/control.h"
#include "vector/icon_bundle_image.h"
#include "vector/source_file.h"
#include "vector/svg_image.h"

namespace {

struct TPictureFormat {
  const char* Extension;
  const char* Description;
};

// The formats in the order the platform's decoders are known; only those that the decoders
// at hand can read are offered.
#ifdef Q_OS_MACOS
constexpr TPictureFormat kPictureFormats[] = {
    {".bmp", "Bitmaps"},          {".icns", "Icons"},       {".jpg", "JPEG Images"},
    {".jp2", "Jpeg 2000 Images"}, {".jpeg", "JPEG Images"}, {".png", "PNG Images"},
    {".gif", "GIF Images"},       {".tif", "TIFF Images"},  {".tga", "TGA Images"},
};
#else
constexpr TPictureFormat kPictureFormats[] = {
    {".bmp", "Bitmaps"},      {".jpg", "JPEG Images"}, {".jpeg", "JPEG Images"},
    {".png", "PNG Images"},   {".gif", "GIF Images"},  {".tif", "TIFF Images"},
    {".tiff", "TIFF Images"}, {".ico", "Icons"},       {".hdp", "WMP Images"},
};
#endif

// SVG documents are drawn by the program itself, so they are offered on every platform.
constexpr TPictureFormat kSvgFormats[] = {
    {".svg", "SVG Images"},
    {".svgz", "SVG Images"},
};

std::vector<TPictureFormat> DecodableFormats() {
  const QList<QByteArray> decoders = QImageReader::supportedImageFormats();
  std::vector<TPictureFormat> formats;
  for (const TPictureFormat& format : kPictureFormats)
    if (decoders.contains(QByteArray(format.Extension + 1))) formats.push_back(format);
  formats.insert(formats.end(), std::begin(kSvgFormats), std::end(kSvgFormats));
  return formats;
}

}  // namespace

TImageControl::TImageControl(QWidget* parent) : QWidget(parent) {
  setAcceptDrops(true);
  setAttribute(Qt::WA_Hover);
}

TImageControl::~TImageControl() = default;

TSvgImage* TImageControl::Svg() const {
  return dynamic_cast<TSvgImage*>(FVector);
}

TObject* TImageControl::Source() {
  if (FVector) return FVector;
  return &FBitmap;
}

void TImageControl::Clear() {
  FVectorOwner.reset();
  FVector = nullptr;
  FBitmap.SetSize(0, 0);
  FFileName.clear();
  BitmapChanged();
  emit Changed();
}

void TImageControl::SetPictureInset(int inset) {
  FPictureInset = std::max(0, inset);
  update();
}

void TImageControl::SetDesignSize(const QSizeF& size) {
  if (size.isEmpty()) return;
  FDesignSize = size;
  update();
}

QStringList TImageControl::PictureFilters() {
  QStringList patterns, entries;
  for (const TPictureFormat& format : DecodableFormats()) {
    const QString pattern = u'*' + QLatin1String(format.Extension);
    patterns << pattern;
    entries << QStringLiteral("%1 (%2)").arg(QLatin1String(format.Description), pattern);
  }
  entries.prepend(QStringLiteral("All Files (%1)").arg(patterns.join(u' ')));
  return entries;
}

QStringList TImageControl::SourceFilters() {
  QStringList entries = PictureFilters();
  entries.prepend(QStringLiteral("Pictures, SVG documents and drawings (*)"));
  return entries;
}

bool TImageControl::IsPictureFile(const QString& fileName) {
  const QString suffix = u'.' + QFileInfo(fileName).suffix();
  for (const TPictureFormat& format : DecodableFormats())
    if (suffix.compare(QLatin1String(format.Extension), Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool TImageControl::ShowOpenDialog() {
  if (!FDialogs) return false;
  const QString fileName =
      FDialogs->OpenFile(FAcceptsDrawings ? SourceFilters() : PictureFilters());
  if (fileName.isEmpty()) return false;
  LoadFromFile(fileName);
  return true;
}

namespace {

bool IsDrawingFile(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) && IsComponentText(file.peek(64));
}

}  // namespace

void TImageControl::LoadFromFile(const QString& fileName) {
  // Each load leaves the box as it was when it fails.
  std::unique_ptr<TObject> vector;
  if ((FAcceptsDrawings && IsDrawingFile(fileName)) || IsIconBundle(fileName)) {
    vector = LoadSourceFile(fileName);
  } else if (IsSvgFile(fileName)) {
    auto svg = std::make_unique<TSvgImage>();
    svg->LoadFromFile(fileName);
    vector = std::move(svg);
  } else {
    FBitmap.LoadFromFile(fileName);
  }
  FVectorOwner = std::move(vector);
  FVector = dynamic_cast<TControl*>(FVectorOwner.get());
  if (FVector) FVectorSize = QSizeF(FVector->Width(), FVector->Height());
  FFileName = fileName;
  BitmapChanged();
  emit Changed();
}

QRect TImageControl::BoxRect() const {
  QSizeF box = FDesignSize.scaled(QSizeF(size()), Qt::KeepAspectRatio);
  const QPointF origin((width() - box.width()) / 2, (height() - box.height()) / 2);
  return QRectF(origin, box).toAlignedRect() & rect();
}

void TImageControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect box = BoxRect();
  QStyleOption option;
  option.initFrom(this);
  option.rect = box;
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

  const QRectF area =
      QRectF(box).adjusted(FPictureInset, FPictureInset, -FPictureInset, -FPictureInset);
  if (area.isEmpty()) return;
  if (FCheckered && (FVector || !FBitmap.IsEmpty())) {
    // The preview sheet's checkerboard, under the picture.
    constexpr int side = TPreviewSheet::CheckSide;
    QPixmap check(2 * side, 2 * side);
    check.fill(QColor::fromRgb(TPreviewSheet::CheckLight));
    QPainter squares(&check);
    squares.fillRect(0, 0, side, side, QColor::fromRgb(TPreviewSheet::CheckDark));
    squares.fillRect(side, side, side, side, QColor::fromRgb(TPreviewSheet::CheckDark));
    squares.end();
    painter.setBrushOrigin(area.topLeft());
    painter.fillRect(area, QBrush(check));
  }
  if (FVector) {
    // Drawn at the box's size (and the screen's resolution), fitted and centred: an SVG
    // document fits itself into its bounds, a drawing's bounds keep its proportions.
    QRectF bounds = area;
    if (!Svg() && !FVectorSize.isEmpty()) {
      bounds.setSize(FVectorSize.scaled(area.size(), Qt::KeepAspectRatio));
      bounds.moveCenter(area.center());
    }
    FVector->SetBounds(0, 0, float(bounds.width()), float(bounds.height()));
    painter.translate(bounds.topLeft());
    try {
      FVector->PaintTo(painter);
    } catch (const Exception&) {
      // A document the renderer fails on at this size shows nothing here; an export of it
      // stops with the reason.
    }
    return;
  }
  if (FBitmap.IsEmpty()) {
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, FPlaceholderText);
    return;
  }
  QSizeF picture(FBitmap.Width(), FBitmap.Height());
  if (picture.width() > area.width() || picture.height() > area.height())
    picture.scale(area.size(), Qt::KeepAspectRatio);
  const QRectF target(area.center() - QPointF(picture.width() / 2, picture.height() / 2), picture);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, FBitmap.Image());
}

void TImageControl::mousePressEvent(QMouseEvent* event) {
  // Any press on the box is the box's own; only the left button opens the dialog.
  const bool onBox = BoxRect().contains(event->position().toPoint());
  FPressed = onBox && event->button() == Qt::LeftButton;
  if (!onBox) event->ignore();
}

void TImageControl::mouseReleaseEvent(QMouseEvent* event) {
  const bool clicked = FPressed && event->button() == Qt::LeftButton &&
                       BoxRect().contains(event->position().toPoint());
  FPressed = false;
  if (!clicked) {
    event->ignore();
    return;
  }
  if (FDialogs) Guarded(*FDialogs, [this] { ShowOpenDialog(); });
}

QString TImageControl::DroppedPicture(const QMimeData* mime) const {
  if (!mime || !mime->hasUrls() || mime->urls().isEmpty()) return {};
  const QUrl first = mime->urls().first();
  if (!first.isLocalFile()) return {};
  const QString fileName = first.toLocalFile();
  if (!IsPictureFile(fileName) && !(FAcceptsDrawings && IsDrawingFile(fileName))) return {};
  return fileName;
}

void TImageControl::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedPicture(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TImageControl::dropEvent(QDropEvent* event) {
  const QString fileName = DroppedPicture(event->mimeData());
  if (fileName.isEmpty()) return;
  event->acceptProposedAction();
  if (FDialogs) Guarded(*FDialogs, [&] { LoadFromFile(fileName); });
}
