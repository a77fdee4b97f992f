// glib's headers name a field `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <librsvg/rsvg.h>
#pragma pop_macro("signals")

#include <dlfcn.h>
#include <libdeflate.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/core/exception.h"
#include "platform/core/sysutils.h"
#include "vector/svg_image.h"

namespace {

// librsvg, and cairo and GLib beneath it (with some forty libraries of their own), loaded the
// first time a document is read rather than at every start: exporting a picture, asking for
// the version or opening the window needs none of them. The functions are taken from it by name,
// with the types its headers give them.
struct TRenderer {
  decltype(&rsvg_handle_new_from_data) NewFromData;
  decltype(&rsvg_handle_set_dpi) SetDpi;
  decltype(&rsvg_handle_get_intrinsic_size_in_pixels) IntrinsicSizeInPixels;
  decltype(&rsvg_handle_get_intrinsic_dimensions) IntrinsicDimensions;
  decltype(&rsvg_handle_render_document) RenderDocument;
  decltype(&g_object_unref) ObjectUnref;
  decltype(&g_error_free) ErrorFree;
  decltype(&cairo_image_surface_create_for_data) ImageSurfaceForData;
  decltype(&cairo_surface_flush) SurfaceFlush;
  decltype(&cairo_surface_destroy) SurfaceDestroy;
  decltype(&cairo_create) Create;
  decltype(&cairo_destroy) Destroy;
  decltype(&cairo_translate) Translate;
  decltype(&cairo_scale) Scale;
};

// The renderer, loaded once for the process (and kept: its types live on in GLib); null when the
// library or one of its functions is missing.
const TRenderer* Renderer() {
  static const std::optional<TRenderer> renderer = []() -> std::optional<TRenderer> {
    void* library = dlopen(VANTELO_RSVG_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) return {};
    bool complete = true;
    const auto take = [&](auto& function, const char* name) {
      function =
          reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      complete = complete && function;
    };
    TRenderer r{};
    take(r.NewFromData, "rsvg_handle_new_from_data");
    take(r.SetDpi, "rsvg_handle_set_dpi");
    take(r.IntrinsicSizeInPixels, "rsvg_handle_get_intrinsic_size_in_pixels");
    take(r.IntrinsicDimensions, "rsvg_handle_get_intrinsic_dimensions");
    take(r.RenderDocument, "rsvg_handle_render_document");
    take(r.ObjectUnref, "g_object_unref");
    take(r.ErrorFree, "g_error_free");
    take(r.ImageSurfaceForData, "cairo_image_surface_create_for_data");
    take(r.SurfaceFlush, "cairo_surface_flush");
    take(r.SurfaceDestroy, "cairo_surface_destroy");
    take(r.Create, "cairo_create");
    take(r.Destroy, "cairo_destroy");
    take(r.Translate, "cairo_translate");
    take(r.Scale, "cairo_scale");
    if (!complete) return {};
    return r;
  }();
  return renderer ? &*renderer : nullptr;
}

}  // namespace

struct TSvgImage::TDocument {
  RsvgHandle* Handle = nullptr;
  QSizeF Natural;
  QString Name;  // the file, as messages name it

  TDocument() = default;
  TDocument(const TDocument&) = delete;
  TDocument& operator=(const TDocument&) = delete;
  ~TDocument() {
    if (Handle) Renderer()->ObjectUnref(Handle);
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

// The numbers in a text, in order.
std::vector<double> NumbersOf(QStringView text) {
  static const QRegularExpression number(
      QStringLiteral("[-+]?(?:[0-9]*\\.?[0-9]+)(?:[eE][-+]?[0-9]+)?"));
  std::vector<double> numbers;
  for (auto m = number.globalMatch(text.toString()); m.hasNext();)
    numbers.push_back(m.next().captured().toDouble());
  return numbers;
}

// The largest font size that a value sets (a font-size or font attribute, or the font
// declarations of a style), 0 when none.
double LargestFontSize(QStringView value, bool declarations) {
  auto largest = [](QStringView text) {
    double most = 0;
    for (double n : NumbersOf(text)) most = std::max(most, std::abs(n));
    return most;
  };
  if (!declarations) return largest(value);
  double most = 0;
  for (qsizetype at = value.indexOf(u"font"); at >= 0; at = value.indexOf(u"font", at + 4)) {
    qsizetype end = at;
    while (end < value.size() && value[end] != u';' && value[end] != u'}') ++end;
    most = std::max(most, largest(value.mid(at, end - at)));
  }
  return most;
}

// Whether a presentation property with this value makes the renderer draw the element into a
// layer of its own.
bool MakesLayer(QStringView name, QStringView value) {
  value = value.trimmed();
  if (name == u"opacity") {
    bool ok = false;
    const double opacity =
        value.endsWith(u'%') ? value.chopped(1).toDouble(&ok) / 100 : value.toDouble(&ok);
    return ok && opacity < 1;
  }
  if (name == u"filter" || name == u"mask" || name == u"clip-path") return value.contains(u"url(");
  if (name == u"mix-blend-mode") return !value.isEmpty() && value != u"normal";
  if (name == u"isolation") return value == u"isolate";
  return false;
}

// Whether declarations ("name: value; ...") make a layer.
bool DeclarationsMakeLayer(QStringView declarations) {
  for (QStringView declaration : declarations.split(u';')) {
    const qsizetype colon = declaration.indexOf(u':');
    if (colon > 0 &&
        MakesLayer(declaration.left(colon).trimmed(), declaration.mid(colon + 1).trimmed()))
      return true;
  }
  return false;
}

// Elements that are drawn only where something refers to them, never as a child.
bool DrawnByReferenceOnly(QStringView name) {
  for (QStringView kind : {u"defs", u"symbol", u"mask", u"clipPath", u"pattern", u"marker",
                           u"filter", u"linearGradient", u"radialGradient"})
    if (name == kind) return true;
  return false;
}

// What drawing a part of the document costs, counted from the document alone.
struct TCost {
  qint64 Instances = 0;  // elements visited
  qint64 Layers = 0;     // layers made
  double Passes = 0;     // filter work, in passes over the whole picture
  int Live = 0;          // layers and filter results held at once

  void Add(const TCost& other, qint64 times = 1) {
    const qint64 over = TSvgImage::MaxInstances + 1;
    Instances = std::min(over, Instances + other.Instances * std::min(times, over));
    Layers = std::min(TSvgImage::MaxLayers + 1, Layers + other.Layers * std::min(times, over));
    Passes = std::min(TSvgImage::MaxFilterPasses * 2, Passes + other.Passes * double(times));
  }
};

// The document's structure, read before the renderer sees it: every element, what it refers
// to (<use>, or a url(#id) of a fill, mask, clip, filter or marker) and what it costs by
// itself.
class TStructure {
 public:
  // Reads the text; the reason why it is refused, or an empty text.
  QString Read(const QByteArray& text);
  // What drawing the whole document costs with this many device pixels per unit; the reason
  // why that passes a bound, or an empty text.
  QString Costs(double scale) const;

 private:
  struct TNode {
    QString Name;
    bool Marker = false;
    bool Layer = false;
    bool Drawn = true;         // drawn as a child of its parent
    bool NamedResult = false;  // a filter primitive whose result is kept by name
    QString Id;
    QStringList Classes;
    QStringList Targets;  // ids that this element refers to
    std::vector<int> Children;
    QHash<QString, QString> Numbers;  // the attributes that filter costs depend on
  };
  TCost Own(const TNode& node, double scale) const;

  std::vector<TNode> FNodes;
  QHash<QString, int> FIds;
  qint64 FVertices = 0;             // points of every outline, where markers may be drawn
  QSet<QString> FLayerClasses;      // classes that a style sheet draws as layers
  bool FEveryElementLayer = false;  // a style sheet draws elements of a kind as layers
};

QString TStructure::Read(const QByteArray& text) {
  QXmlStreamReader reader(text);
  reader.setNamespaceProcessing(false);  // prefixes left undeclared by editors are no concern
  std::vector<int> open;
  QString styleSheets;
  const auto fontTooLarge = [](double size) {
    return QStringLiteral("a font size of %1 passes the bound of %2 (MaxFontSize)")
        .arg(size)
        .arg(TSvgImage::MaxFontSize);
  };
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
      if (int(open.size()) >= TSvgImage::MaxDepth)
        return QStringLiteral("elements nest deeper than the bound of %1 (MaxDepth)")
            .arg(TSvgImage::MaxDepth);
      if (qint64(FNodes.size()) >= TSvgImage::MaxInstances)
        return QStringLiteral("it has more elements than the bound of %1 (MaxInstances)")
            .arg(TSvgImage::MaxInstances);
      TNode node;
      node.Name = reader.qualifiedName().toString();
      node.Marker = node.Name == u"marker";
      node.Layer = node.Name == u"mask" || node.Name == u"pattern";
      node.Drawn = !DrawnByReferenceOnly(node.Name);
      for (const QXmlStreamAttribute& a : reader.attributes()) {
        const QStringView name = a.qualifiedName();
        const QStringView value = a.value();
        if (name == u"d" || name == u"points")
          FVertices = std::min<qint64>(FVertices + NumbersIn(value), TSvgImage::MaxInstances);
        const bool font = name == u"font-size" || name == u"font";
        if (font || name == u"style")
          if (const double size = LargestFontSize(value, !font); size > TSvgImage::MaxFontSize)
            return fontTooLarge(size);
        if (name == u"style" ? DeclarationsMakeLayer(value) : MakesLayer(name, value))
          node.Layer = true;
        if (name == u"id")
          node.Id = value.toString();
        else if (name == u"class")
          node.Classes = value.toString().split(u' ', Qt::SkipEmptyParts);
        else if (name == u"result")
          node.NamedResult = true;
        else if (name == u"href" || name.endsWith(u":href") || value.contains(u"url("))
          referenced(value, node.Targets);
        if (name == u"stdDeviation" || name == u"radius" || name == u"order" ||
            name == u"numOctaves")
          node.Numbers.insert(name.toString(), value.toString());
      }
      const int index = int(FNodes.size());
      if (!node.Id.isEmpty() && !FIds.contains(node.Id)) FIds.insert(node.Id, index);
      if (!open.empty()) FNodes[size_t(open.back())].Children.push_back(index);
      FNodes.push_back(std::move(node));
      open.push_back(index);
    } else if (token == QXmlStreamReader::EndElement) {
      open.pop_back();
    } else if (token == QXmlStreamReader::Characters && !open.empty()) {
      // A style sheet, or text.
      if (const double size = LargestFontSize(reader.text(), true); size > TSvgImage::MaxFontSize)
        return fontTooLarge(size);
      if (FNodes[size_t(open.back())].Name == u"style") styleSheets += reader.text();
    }
  }
  if (reader.hasError())
    return QStringLiteral("malformed SVG at line %1, column %2: %3")
        .arg(reader.lineNumber())
        .arg(reader.columnNumber())
        .arg(reader.errorString());
  if (FNodes.empty()) return QStringLiteral("it holds no element");

  // Rules of the style sheets that draw elements as layers: those that name only classes mark
  // the classes, any other marks every element.
  for (QStringView rule : QStringView(styleSheets).split(u'}')) {
    const qsizetype brace = rule.indexOf(u'{');
    if (brace < 0 || !DeclarationsMakeLayer(rule.mid(brace + 1))) continue;
    static const QRegularExpression onlyClasses(
        QStringLiteral("^\\s*\\.[-\\w]+(\\s*,\\s*\\.[-\\w]+)*\\s*$"));
    const QString selectors = rule.left(brace).toString();
    if (!onlyClasses.match(selectors).hasMatch()) {
      FEveryElementLayer = true;
      continue;
    }
    for (const QString& selector : selectors.split(u','))
      FLayerClasses.insert(selector.trimmed().mid(1));
  }
  return {};
}

// What an element costs by itself, without its children and what it refers to.
TCost TStructure::Own(const TNode& node, double scale) const {
  TCost cost;
  cost.Instances = 1;
  bool layer = node.Layer || (FEveryElementLayer && node.Drawn);
  for (const QString& c : node.Classes) layer = layer || FLayerClasses.contains(c);
  cost.Layers = layer ? 1 : 0;
  cost.Live = cost.Layers + (node.NamedResult ? 1 : 0);
  if (!node.Name.startsWith(u"fe")) return cost;

  // A filter primitive: passes over the picture, by its kind.
  const auto numbers = [&](const char* name, double fallback) {
    std::vector<double> values = NumbersOf(node.Numbers.value(QLatin1String(name)));
    if (values.empty()) values.push_back(fallback);
    if (values.size() < 2) values.push_back(values[0]);
    return std::pair(std::abs(values[0]), std::abs(values[1]));
  };
  // A kernel's cells along one side, at most the picture's side.
  const auto cells = [&](double radius) {
    return std::min(2 * radius * scale + 1, double(TSvgImage::ReferenceSide) * 2 + 1);
  };
  if (node.Name == u"feGaussianBlur" || node.Name == u"feDropShadow") {
    // Three box blurs each way; a small deviation is a true kernel instead, of three
    // deviations each side.
    const auto [x, y] = numbers("stdDeviation", 0);
    const double deviation = std::max(x, y) * scale;
    cost.Passes = deviation < 2 ? 2 * cells(3 * std::max(x, y)) : 6;
  } else if (node.Name == u"feMorphology") {
    const auto [x, y] = numbers("radius", 0);
    cost.Passes = cells(x) * cells(y);
  } else if (node.Name == u"feConvolveMatrix") {
    const auto [x, y] = numbers("order", 3);
    cost.Passes = x * y;
  } else if (node.Name == u"feTurbulence") {
    cost.Passes = std::max(1.0, numbers("numOctaves", 1).first);
  } else if (node.Name == u"feDiffuseLighting" || node.Name == u"feSpecularLighting") {
    cost.Passes = 4;
  } else {
    cost.Passes = 1;
  }
  return cost;
}

QString TStructure::Costs(double scale) const {
  // What drawing each element costs: itself, its drawn children and what it refers to. Walked
  // without recursion, since references may chain; a reference back into the chain being
  // counted adds nothing (the renderer draws it as absent).
  const size_t count = FNodes.size();
  std::vector<TCost> cost(count);
  std::vector<std::vector<std::pair<int, bool>>> deps(count);  // and whether it is drawn there
  for (size_t i = 0; i < count; ++i) {
    for (int child : FNodes[i].Children) deps[i].emplace_back(child, FNodes[size_t(child)].Drawn);
    for (const QString& target : FNodes[i].Targets)
      if (const auto found = FIds.constFind(target); found != FIds.cend())
        deps[i].emplace_back(*found, true);
  }
  std::vector<char> state(count, 0);  // 0 not seen, 1 being counted, 2 counted
  std::vector<std::pair<int, size_t>> stack{{0, 0}};
  state[0] = 1;
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next < deps[size_t(node)].size()) {
      const int dep = deps[size_t(node)][next++].first;
      if (state[size_t(dep)] == 0) {
        state[size_t(dep)] = 1;
        stack.emplace_back(dep, 0);
      }
      continue;
    }
    TCost total = Own(FNodes[size_t(node)], scale);
    int live = 0;
    for (const auto& [dep, drawn] : deps[size_t(node)]) {
      if (state[size_t(dep)] != 2) continue;
      const TCost& c = cost[size_t(dep)];
      if (drawn) {
        total.Add(c);
        live = std::max(live, c.Live);
      } else {
        total.Instances = std::min(TSvgImage::MaxInstances + 1, total.Instances + c.Instances);
      }
    }
    // The results a filter keeps by name are held together, beside the layer it draws into.
    if (FNodes[size_t(node)].Name == u"filter") {
      live = 2;  // what it filters, and the last result
      for (const auto& [dep, drawn] : deps[size_t(node)])
        if (state[size_t(dep)] == 2) live += cost[size_t(dep)].Live;
    }
    total.Live = std::min(TSvgImage::MaxLiveLayers + 1, total.Live + live);
    cost[size_t(node)] = total;
    state[size_t(node)] = 2;
    stack.pop_back();
  }
  // A marker is drawn at any point of any outline that names it, maybe through a style sheet or
  // a group: counted at every point of the document.
  TCost total = cost[0];
  for (size_t i = 0; i < count; ++i)
    if (FNodes[i].Marker && state[i] == 2) {
      total.Add(cost[i], FVertices);
      total.Live = std::max(total.Live, cost[i].Live);
    }

  if (total.Instances > TSvgImage::MaxInstances)
    return QStringLiteral(
               "drawing it visits more than %1 elements, <use> and other references counted "
               "out (MaxInstances)")
        .arg(TSvgImage::MaxInstances);
  if (total.Layers > TSvgImage::MaxLayers)
    return QStringLiteral(
               "drawing it makes more than %1 layers the size of the picture, for opacity, "
               "masks, clip paths, filters and blending (MaxLayers)")
        .arg(TSvgImage::MaxLayers);
  if (total.Live > TSvgImage::MaxLiveLayers)
    return QStringLiteral(
               "drawing it holds more than %1 layers and filter results the size of the "
               "picture at once (MaxLiveLayers)")
        .arg(TSvgImage::MaxLiveLayers);
  if (total.Passes > TSvgImage::MaxFilterPasses)
    return QStringLiteral(
               "its filters would take %1 passes over a %2 px picture, more than the bound of "
               "%3 (MaxFilterPasses)")
        .arg(total.Passes >= TSvgImage::MaxFilterPasses * 2 ? QStringLiteral("countless")
                                                            : QString::number(total.Passes))
        .arg(TSvgImage::ReferenceSide)
        .arg(TSvgImage::MaxFilterPasses);
  return {};
}

// The natural size in pixels: width and height, or the view box's where those are missing or
// relative. Empty when the document has neither.
QSizeF NaturalSizeOf(RsvgHandle* handle) {
  const TRenderer& rsvg = *Renderer();
  double width = 0, height = 0;
  if (rsvg.IntrinsicSizeInPixels(handle, &width, &height)) return {width, height};
  gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
  RsvgLength w{}, h{};
  RsvgRectangle viewBox{};
  rsvg.IntrinsicDimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &viewBox);
  if (hasViewBox) return {viewBox.width, viewBox.height};
  return {};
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
// being the area's top-left pixel. Raises ESvgRefused, naming the size, when the renderer fails.
void DrawDocument(const TSvgImage::TDocument& document, const QRectF& viewport, const QRect& area,
                  uchar* bits, qsizetype bytesPerLine) {
  // The renderer's pixel format is the same premultiplied 32-bit word as the picture's.
  const TRenderer& rsvg = *Renderer();
  const std::unique_ptr<cairo_surface_t, decltype(rsvg.SurfaceDestroy)> surface(
      rsvg.ImageSurfaceForData(bits, CAIRO_FORMAT_ARGB32, area.width(), area.height(),
                               int(bytesPerLine)),
      rsvg.SurfaceDestroy);
  const std::unique_ptr<cairo_t, decltype(rsvg.Destroy)> context(rsvg.Create(surface.get()),
                                                                 rsvg.Destroy);
  cairo_t* cr = context.get();
  // The natural rectangle scaled onto the viewport: the same drawing as the reference
  // renderer's command line makes at that size and offset.
  const QSizeF natural = document.Natural;
  rsvg.Translate(cr, viewport.x() - area.x(), viewport.y() - area.y());
  rsvg.Scale(cr, viewport.width() / natural.width(), viewport.height() / natural.height());
  const RsvgRectangle whole{0, 0, natural.width(), natural.height()};
  GError* error = nullptr;
  const bool drawn = rsvg.RenderDocument(document.Handle, cr, &whole, &error);
  const QString rendererSays =
      error ? QString::fromUtf8(error->message).trimmed() : QStringLiteral("no reason given");
  if (error) rsvg.ErrorFree(error);
  rsvg.SurfaceFlush(surface.get());
  if (!drawn)
    throw ESvgRefused(document.Name, QStringLiteral("the renderer failed to draw it at %1 x %2: %3")
                                         .arg(Round(viewport.width()))
                                         .arg(Round(viewport.height()))
                                         .arg(rendererSays));
}

QImage RenderDocument(const TSvgImage::TDocument& document, const QRectF& viewport,
                      const QRect& area) {
  QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) throw EOutOfMemory(QStringLiteral("Out of memory"));
  image.fill(Qt::transparent);
  DrawDocument(document, viewport, area, image.bits(), image.bytesPerLine());
  return image;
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

}  // namespace

bool IsSvgFile(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix();
  return suffix.compare(u"svg", Qt::CaseInsensitive) == 0 ||
         suffix.compare(u"svgz", Qt::CaseInsensitive) == 0;
}

namespace {

// The picture loader's message for a file.
QString LoadingFailedText(const QString& name) {
  try {
    RaiseLoadingBitmapFailed(name);
  } catch (const EInvalidGraphic& e) {
    return e.Message();
  }
}

}  // namespace

ESvgRefused::ESvgRefused(const QString& name, QString reason)
    : EInvalidGraphic(LoadingFailedText(name)), FReason(std::move(reason)) {}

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
  if (!file.open(QIODevice::ReadOnly))
    throw ESvgRefused(fileName, QStringLiteral("%1: %2").arg(QFileInfo::exists(fileName)
                                                                 ? QStringLiteral("not readable")
                                                                 : QStringLiteral("not found"),
                                                             file.errorString()));
  // Read up to just past the bound: a device or pipe named like a document reports no size.
  LoadFromData(file.read(MaxFileBytes + 1), fileName);
}

void TSvgImage::LoadFromData(const QByteArray& bytes, const QString& name) {
  const auto refuse = [&name](const QString& reason) { throw ESvgRefused(name, reason); };
  if (bytes.size() > MaxFileBytes)
    refuse(QStringLiteral("the file is larger than the bound of %1 bytes (MaxFileBytes)")
               .arg(MaxFileBytes));
  QByteArray text = bytes;
  if (bytes.startsWith("\x1f\x8b")) {
    text = Inflate(bytes);
    if (text.isEmpty())
      refuse(QStringLiteral("its compressed data is broken or inflates past the bound of %1 bytes "
                            "(MaxDocumentBytes)")
                 .arg(MaxDocumentBytes));
  }
  if (text.trimmed().isEmpty()) refuse(QStringLiteral("the file is empty"));
  TStructure structure;
  if (const QString reason = structure.Read(text); !reason.isEmpty()) refuse(reason);

  // Loaded from memory with no base file: the renderer then resolves no reference to another
  // file or address (only data: inside the document), so nothing outside it is read. No flag
  // lifts the XML parser's limits on entities and depth.
  const TRenderer* rsvg = Renderer();
  if (!rsvg) refuse(QStringLiteral("the renderer (%1) cannot be loaded").arg(VANTELO_RSVG_LIBRARY));
  auto document = std::make_shared<TDocument>();
  GError* error = nullptr;
  document->Handle = rsvg->NewFromData(reinterpret_cast<const guint8*>(text.constData()),
                                       gsize(text.size()), &error);
  const QString rendererSays =
      error ? QString::fromUtf8(error->message).trimmed() : QStringLiteral("no reason given");
  if (error) rsvg->ErrorFree(error);
  if (!document->Handle)
    refuse(QStringLiteral("the renderer cannot read it: %1").arg(rendererSays));
  rsvg->SetDpi(document->Handle, 96);  // whatever the environment says
  document->Natural = NaturalSizeOf(document->Handle);
  if (!UsableNaturalSize(document->Natural))
    refuse(QStringLiteral(
        "it has no usable size (width and height, or a view box, that are positive and not "
        "too lopsided)"));
  // The document covering the reference square, as the largest launch picture is cut.
  const double scale =
      ReferenceSide / std::min(document->Natural.width(), document->Natural.height());
  if (const QString reason = structure.Costs(scale); !reason.isEmpty()) refuse(reason);

  document->Name = name;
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
    DrawDocument(*FDocument, viewport, area, bits, bytesPerLine);
    return;
  }
  QImage image = picture(viewport, area);
  image.setDevicePixelRatio(dpr);
  painter.save();
  painter.resetTransform();
  painter.drawImage(QPointF(area.x() / dpr, area.y() / dpr), image);
  painter.restore();
}
