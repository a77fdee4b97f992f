// glib's headers name a field `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <librsvg/rsvg.h>
#pragma pop_macro("signals")

#include <libdeflate.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/exception.h"
#include "platform/core/sysutils.h"
#include "vector/svg_image.h"

struct TSvgImage::TDocument {
  RsvgHandle* Handle = nullptr;
  QSizeF Natural;

  TDocument() = default;
  TDocument(const TDocument&) = delete;
  TDocument& operator=(const TDocument&) = delete;
  ~TDocument() {
    if (Handle) g_object_unref(Handle);
  }
};

namespace {

// The inflated bytes of a compressed document, or an empty array when it is broken or would
// be larger than the bound. The size is taken from the gzip trailer, so a bomb is refused
// before its output is allocated.
QByteArray Inflate(const QByteArray& packed) {
  if (packed.size() < 18) return {};
  quint32 promised;
  std::memcpy(&promised, packed.constData() + packed.size() - 4, 4);  // little-endian on disk
  promised = qFromLittleEndian(promised);
  if (promised == 0 || promised > TSvgImage::MaxDocumentBytes) return {};
  QByteArray plain(static_cast<qsizetype>(promised), Qt::Uninitialized);
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  if (!d) return {};
  size_t read = 0, written = 0;
  const libdeflate_result result =
      libdeflate_gzip_decompress_ex(d, packed.constData(), size_t(packed.size()), plain.data(),
                                    size_t(plain.size()), &read, &written);
  libdeflate_free_decompressor(d);
  // One member that fills exactly what its trailer promised; anything else is refused.
  if (result != LIBDEFLATE_SUCCESS || read != size_t(packed.size()) || written != promised)
    return {};
  return plain;
}

// How many numbers a list of coordinates holds (each point has two or more).
qint64 NumbersIn(QStringView text) {
  qint64 count = 0;
  bool inNumber = false;
  for (QChar c : text) {
    const bool digit = c.isDigit() || c == u'.';
    if (digit && !inNumber) ++count;
    inNumber = digit || (inNumber && (c == u'e' || c == u'E'));
  }
  return count;
}

// Whether the font sizes that a value sets (a font-size or font attribute, or the font
// declarations of a style) stay below the size at which the renderer's text layout gives up by
// ending the process.
bool FontSizesSane(QStringView value, bool declarations) {
  constexpr double kMaxFontSize = 1e5;
  auto largest = [](QStringView text) {
    double most = 0;
    static const QRegularExpression number(QStringLiteral("[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?"));
    for (auto m = number.globalMatch(text.toString()); m.hasNext();)
      most = std::max(most, m.next().captured().toDouble());
    return most;
  };
  if (!declarations) return largest(value) <= kMaxFontSize;
  for (qsizetype at = value.indexOf(u"font"); at >= 0; at = value.indexOf(u"font", at + 4)) {
    qsizetype end = at;
    while (end < value.size() && value[end] != u';' && value[end] != u'}') ++end;
    if (largest(value.mid(at, end - at)) > kMaxFontSize) return false;
  }
  return true;
}

// The document's structure, walked before the renderer sees it: its nesting depth and the
// number of elements that drawing it would visit, each reference (<use>, or a url(#id) of a
// fill, mask, clip, filter or marker) counted with everything it brings in. False when a bound
// is passed or the text is no well-formed XML.
bool StructureWithinBounds(const QByteArray& text) {
  QXmlStreamReader reader(text);
  reader.setNamespaceProcessing(false);  // prefixes left undeclared by editors are no concern
  struct TNode {
    bool Marker = false;
    QString Id;
    QStringList Targets;  // ids that this element refers to
    std::vector<int> Children;
  };
  std::vector<TNode> nodes;
  std::vector<int> open;
  QHash<QString, int> ids;
  qint64 vertices = 0;  // points of every outline, where markers may be drawn
  auto referenced = [](QStringView value, QStringList& targets) {
    if (value.startsWith(u'#')) {
      targets << value.mid(1).toString();
      return;
    }
    for (qsizetype at = value.indexOf(u"url("); at >= 0; at = value.indexOf(u"url(", at + 4)) {
      QStringView rest = value.mid(at + 4).trimmed();
      if (rest.startsWith(u'"') || rest.startsWith(u'\'')) rest = rest.mid(1);
      if (!rest.startsWith(u'#')) continue;
      qsizetype end = 1;
      while (end < rest.size() && !QStringView(u")\"' ").contains(rest[end])) ++end;
      targets << rest.mid(1, end - 1).toString();
    }
  };
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (int(open.size()) >= TSvgImage::MaxDepth) return false;
      if (qint64(nodes.size()) >= TSvgImage::MaxInstances) return false;
      TNode node;
      node.Marker = reader.qualifiedName() == u"marker";
      for (const QXmlStreamAttribute& a : reader.attributes()) {
        const QStringView name = a.qualifiedName();
        if (name == u"d" || name == u"points")
          vertices = std::min<qint64>(vertices + NumbersIn(a.value()), TSvgImage::MaxInstances);
        const bool font = name == u"font-size" || name == u"font";
        if ((font || name == u"style") && !FontSizesSane(a.value(), !font)) return false;
        if (name == u"id")
          node.Id = a.value().toString();
        else if (name == u"href" || name.endsWith(u":href") || a.value().contains(u"url("))
          referenced(a.value(), node.Targets);
      }
      const int index = int(nodes.size());
      if (!node.Id.isEmpty() && !ids.contains(node.Id)) ids.insert(node.Id, index);
      if (!open.empty()) nodes[size_t(open.back())].Children.push_back(index);
      nodes.push_back(std::move(node));
      open.push_back(index);
    } else if (token == QXmlStreamReader::EndElement) {
      open.pop_back();
    } else if (token == QXmlStreamReader::Characters && !open.empty()) {
      if (!FontSizesSane(reader.text(), true)) return false;  // a style sheet, or text
    }
  }
  if (reader.hasError() || nodes.empty()) return false;

  // Elements visited when each node is drawn: itself, its children and what it refers to,
  // saturating just past the bound. Walked without recursion, since references may chain; a
  // reference back into the chain being counted adds nothing (the renderer draws it as absent).
  const qint64 over = TSvgImage::MaxInstances + 1;
  std::vector<qint64> cost(nodes.size(), -1);
  std::vector<std::vector<int>> deps(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    deps[i] = nodes[i].Children;
    for (const QString& target : nodes[i].Targets)
      if (const auto found = ids.constFind(target); found != ids.cend()) deps[i].push_back(*found);
  }
  std::vector<char> state(nodes.size(), 0);  // 0 not seen, 1 being counted, 2 counted
  std::vector<std::pair<int, size_t>> stack{{0, 0}};
  state[0] = 1;
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next < deps[size_t(node)].size()) {
      const int dep = deps[size_t(node)][next++];
      if (state[size_t(dep)] == 0) {
        state[size_t(dep)] = 1;
        stack.emplace_back(dep, 0);
      }
      continue;
    }
    qint64 total = 1;
    for (int dep : deps[size_t(node)])
      if (state[size_t(dep)] == 2) total = std::min(over, total + cost[size_t(dep)]);
    cost[size_t(node)] = total;
    state[size_t(node)] = 2;
    stack.pop_back();
  }
  // A marker is drawn at any point of any outline that names it, maybe through a style sheet or
  // a group: counted at every point of the document.
  qint64 total = cost[0];
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].Marker && cost[i] > 0) total = std::min(over, total + cost[i] * vertices);
  return total <= TSvgImage::MaxInstances;
}

// The natural size in pixels: width and height, or the view box's where those are missing or
// relative. Empty when the document has neither.
QSizeF NaturalSizeOf(RsvgHandle* handle) {
  double width = 0, height = 0;
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) return {width, height};
  gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
  RsvgLength w{}, h{};
  RsvgRectangle viewBox{};
  rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox,
                                       &viewBox);
  if (hasViewBox) return {viewBox.width, viewBox.height};
  return {};
}

// The processor time of the whole process (the renderer's helper threads included), which
// other programs on a busy machine do not stretch as they stretch the wall clock.
double ProcessorMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Whether a natural size can be drawn: finite and positive, and not so lopsided that fitting
// it within the canvas leaves its short side under two pixels.
bool UsableNaturalSize(const QSizeF& size) {
  const double w = size.width(), h = size.height();
  if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return false;
  return std::min(w, h) / std::max(w, h) * TBitmap::MaxCanvasSide >= 2;
}

// Where a document of `natural` size is drawn in a width x height box (see FittedRect).
QRectF FittedIn(const QSizeF& natural, double width, double height) {
  if (!(width > 0) || !(height > 0) || natural.isEmpty()) return {};
  const double factor = std::min(width / natural.width(), height / natural.height());
  const double w = std::clamp<double>(Round(natural.width() * factor), 1, width);
  const double h = std::clamp<double>(Round(natural.height() * factor), 1, height);
  return {double(Round((width - w) / 2)), double(Round((height - h) / 2)), w, h};
}

// Draws the document onto `area` of a picture whose pixels there are all transparent, `bits`
// being the area's top-left pixel; false (the pixels then whatever the renderer left) when the
// renderer fails.
bool DrawDocument(const TSvgImage::TDocument& document, const QRectF& viewport, const QRect& area,
                  uchar* bits, qsizetype bytesPerLine) {
  // The renderer's pixel format is the same premultiplied 32-bit word as the picture's.
  const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create_for_data(bits, CAIRO_FORMAT_ARGB32, area.width(), area.height(),
                                          int(bytesPerLine)),
      &cairo_surface_destroy);
  const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()),
                                                                   &cairo_destroy);
  cairo_t* cr = context.get();
  // The natural rectangle scaled onto the viewport: the same drawing as the reference
  // renderer's command line makes at that size and offset.
  const QSizeF natural = document.Natural;
  cairo_translate(cr, viewport.x() - area.x(), viewport.y() - area.y());
  cairo_scale(cr, viewport.width() / natural.width(), viewport.height() / natural.height());
  const RsvgRectangle whole{0, 0, natural.width(), natural.height()};
  GError* error = nullptr;
  const bool drawn = rsvg_handle_render_document(document.Handle, cr, &whole, &error);
  if (error) g_error_free(error);
  cairo_surface_flush(surface.get());
  return drawn;
}

QImage RenderDocument(const TSvgImage::TDocument& document, const QRectF& viewport,
                      const QRect& area) {
  QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) throw EOutOfMemory(QStringLiteral("Out of memory"));
  image.fill(Qt::transparent);
  return DrawDocument(document, viewport, area, image.bits(), image.bytesPerLine()) ? image
                                                                                    : QImage();
}

// Where the painter's own picture can take the drawing directly, with the same pixels as drawing
// the document's picture over it: the painter's pixels at `area`, or null. That holds where they
// are all transparent, the picture is premultiplied at one pixel a unit, and nothing (opacity,
// a clip, another way of combining) would change the picture on its way.
uchar* DirectTarget(QPainter& painter, const QRect& area, qsizetype& bytesPerLine) {
  QPaintDevice* device = painter.device();
  if (!device || device->devType() != QInternal::Image || painter.hasClipping() ||
      painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
    return nullptr;
  auto* target = static_cast<QImage*>(device);
  if (target->format() != QImage::Format_ARGB32_Premultiplied ||
      target->devicePixelRatio() != 1.0 || !target->rect().contains(area))
    return nullptr;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* row = reinterpret_cast<const quint32*>(target->constScanLine(y)) + area.left();
    if (std::any_of(row, row + area.width(), [](quint32 pixel) { return pixel != 0; }))
      return nullptr;
  }
  bytesPerLine = target->bytesPerLine();
  return target->bits() + area.top() * bytesPerLine + area.left() * 4;
}

// Whether the document draws at the largest output size within the bound (see below).
bool DrawsInTime(const TSvgImage::TDocument& document) {
  // Drawing time grows with the area drawn. Trial drawings at small sizes give its fixed and
  // its per-pixel part, and a document that would take longer than the bound at the largest
  // output size is refused now, not halfway through an export. The sizes grow step by step,
  // so that a document whose cost grows faster than its area (layers that no longer fit the
  // processor's caches, a filter whose reach is wider than the picture) is refused at a small
  // size, before a trial itself takes long. A pixel costs more on a large picture than on a
  // small one: measured on icons with gradients, masks, filters and text, a 512-pixel trial
  // foretells a 2048-pixel drawing to within a factor of 2.5. The time is processor time;
  // the small sizes are drawn twice and the quicker taken, the first drawing of all paying for
  // the fonts; the largest, steady enough, once.
  const QRectF largest = FittedIn(document.Natural, 2048, 2048);
  double spent = 0;
  // The time of a drawing at `side` and its area, or nothing when it failed or the trials
  // have taken too long already.
  auto trial = [&](int side, int runs) -> std::optional<std::pair<double, double>> {
    const QRectF fitted = FittedIn(document.Natural, side, side);
    double best = 0;
    for (int run = 0; run < runs; ++run) {
      const double start = ProcessorMilliseconds();
      if (RenderDocument(document, fitted, fitted.toAlignedRect()).isNull()) return {};
      const double took = ProcessorMilliseconds() - start;
      spent += took;
      if (spent > TSvgImage::MaxDrawMilliseconds) return {};  // no need to go on
      best = run == 0 ? took : std::min(best, took);
    }
    return std::pair(best, fitted.width() * fitted.height());
  };
  const auto fixed = trial(32, 2);
  if (!fixed) return false;
  const auto [fixedMs, fixedArea] = *fixed;
  const struct {
    int Side;
    int Runs;
    double Factor;
  } steps[] = {{64, 2, 1}, {128, 2, 1}, {512, 1, 2.5}};
  double lastMs = fixedMs, lastArea = fixedArea;
  for (const auto& step : steps) {
    // A step is not even tried when, growing four times faster than its area, it would take
    // the trials past the bound.
    const QRectF next = FittedIn(document.Natural, step.Side, step.Side);
    const double area = next.width() * next.height();
    const double foreseen = std::max(0.0, lastMs - fixedMs) * 4 * area / lastArea;
    if (spent + step.Runs * foreseen > TSvgImage::MaxDrawMilliseconds) return false;
    const auto measured = trial(step.Side, step.Runs);
    if (!measured) return false;
    const auto [ms, measuredArea] = *measured;
    const double perPixel = std::max(0.0, (ms - fixedMs) / std::max(1.0, measuredArea - fixedArea));
    lastMs = ms;
    lastArea = measuredArea;
    if (fixedMs + step.Factor * perPixel * largest.width() * largest.height() >
        TSvgImage::MaxDrawMilliseconds)
      return false;
  }
  return true;
}

}  // namespace

bool IsSvgFile(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix();
  return suffix.compare(u"svg", Qt::CaseInsensitive) == 0 ||
         suffix.compare(u"svgz", Qt::CaseInsensitive) == 0;
}

TSvgImage::TSvgImage(TComponent* owner) : TControl(owner) {}

TSvgImage::~TSvgImage() = default;

QSizeF TSvgImage::NaturalSize() const {
  return FDocument ? FDocument->Natural : QSizeF();
}

QRectF TSvgImage::FittedRect(double width, double height) const {
  return FDocument ? FittedIn(FDocument->Natural, width, height) : QRectF();
}

void TSvgImage::LoadFromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) RaiseLoadingBitmapFailed(fileName);
  // Read up to just past the bound: a device or pipe named like a document reports no size.
  LoadFromData(file.read(MaxFileBytes + 1), fileName);
}

void TSvgImage::LoadFromData(const QByteArray& bytes, const QString& name) {
  if (bytes.size() > MaxFileBytes) RaiseLoadingBitmapFailed(name);
  QByteArray text = bytes;
  if (bytes.startsWith("\x1f\x8b")) text = Inflate(bytes);
  if (text.isEmpty() || !StructureWithinBounds(text)) RaiseLoadingBitmapFailed(name);

  // Loaded from memory with no base file: the renderer then resolves no reference to another
  // file or address (only data: inside the document), so nothing outside it is read. No flag
  // lifts the XML parser's limits on entities and depth.
  auto document = std::make_shared<TDocument>();
  GError* error = nullptr;
  document->Handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.constData()),
                                               gsize(text.size()), &error);
  if (error) g_error_free(error);
  if (!document->Handle) RaiseLoadingBitmapFailed(name);
  rsvg_handle_set_dpi(document->Handle, 96);  // whatever the environment says
  document->Natural = NaturalSizeOf(document->Handle);
  if (!UsableNaturalSize(document->Natural)) RaiseLoadingBitmapFailed(name);

  if (!DrawsInTime(*document)) RaiseLoadingBitmapFailed(name);

  FDocument = std::move(document);
  FCache = {};
  const QSize start =
      FittedIn(FDocument->Natural, TBitmap::MaxCanvasSide, TBitmap::MaxCanvasSide).size().toSize();
  const QSizeF natural = FDocument->Natural;
  const bool fits =
      natural.width() <= TBitmap::MaxCanvasSide && natural.height() <= TBitmap::MaxCanvasSide;
  SetBounds(Position().X(), Position().Y(), float(fits ? natural.width() : start.width()),
            float(fits ? natural.height() : start.height()));
}

void TSvgImage::Paint(QPainter& painter) {
  const QRectF fitted = FittedRect(Width(), Height());
  if (fitted.isEmpty()) return;
  // From local units to the device's pixels. The world transform leaves out any offset that
  // the painter adds by itself (a widget's place in its window), so drawing back with an
  // identity world transform lands where the painter would have put the document.
  QPaintDevice* device = painter.device();
  const double dpr = device ? device->devicePixelRatioF() : 1.0;
  const QTransform transform = painter.worldTransform() * QTransform::fromScale(dpr, dpr);

  auto picture = [this](const QRectF& viewport, const QRect& area) {
    if (FCache.Document != FDocument.get() || FCache.Viewport != viewport || FCache.Area != area) {
      FCache = {FDocument.get(), viewport, area, RenderDocument(*FDocument, viewport, area)};
    }
    return FCache.Picture;
  };

  if (transform.isRotating() || transform.m11() <= 0 || transform.m22() <= 0) {
    // Turned or mirrored: drawn upright at the resolution it has on the device, then placed
    // with the painter's transform.
    QSizeF size(fitted.width() * std::hypot(transform.m11(), transform.m12()),
                fitted.height() * std::hypot(transform.m21(), transform.m22()));
    const double pixels = size.width() * size.height();
    if (pixels > double(MaxScreenshotPixels))
      size *= std::sqrt(double(MaxScreenshotPixels) / pixels);
    const QRect area(QPoint(), size.toSize());
    if (area.isEmpty()) return;
    painter.drawImage(fitted, picture(QRectF(area), area));
    return;
  }

  // Only the part that lands on the device is drawn, at the device's resolution.
  const QRectF viewport = transform.mapRect(fitted);
  QRect area = viewport.toAlignedRect();
  if (device)
    area &=
        QRect(0, 0, int(std::ceil(device->width() * dpr)), int(std::ceil(device->height() * dpr)));
  if (painter.hasClipping()) area &= transform.mapRect(painter.clipBoundingRect()).toAlignedRect();
  if (area.isEmpty()) return;
  // A screenshot takes the drawing straight into its own pixels: no picture of its own to make,
  // fill and copy over, at every size of an export.
  qsizetype bytesPerLine = 0;
  if (uchar* bits = DirectTarget(painter, area, bytesPerLine)) {
    if (!DrawDocument(*FDocument, viewport, area, bits, bytesPerLine))
      for (int y = 0; y < area.height(); ++y)  // nothing drawn, as when its picture fails
        std::memset(bits + y * bytesPerLine, 0, size_t(area.width()) * 4);
    return;
  }
  QImage image = picture(viewport, area);
  if (image.isNull()) return;
  image.setDevicePixelRatio(dpr);
  painter.save();
  painter.resetTransform();
  painter.drawImage(QPointF(area.x() / dpr, area.y() / dpr), image);
  painter.restore();
}
