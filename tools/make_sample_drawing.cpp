// Writes the sample drawing that the vector page shows at start: a sun half in shade behind a
// cloud, on a mint blob, as component text of a TLayout holding seven TPath shapes.
//   make_sample_drawing OUTPUT.txt [--preview PREVIEW.png [PIXELS]]
// The preview decodes the text's own path blocks again and paints them as the program lays
// them out (each outline fitted into its shape's box), so it shows what the text holds.
// Run it by hand when the drawing changes and commit the text into resources/drawings/.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTransform>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// The text always has this many lines: the outlines get extra nodes until their binary blocks
// fill the lines that the fixed properties leave.
constexpr int TextLines = 405;
constexpr int HexDigitsPerLine = 64;

// ---------------------------------------------------------------- outlines

struct Segment {
  QPointF C1, C2, End;
};

// One closed figure of cubic segments; the last segment ends at Start.
struct Figure {
  QPointF Start;
  std::vector<Segment> Segments;
};

using Outline = std::vector<Figure>;

QPainterPath ToPainterPath(const Outline& outline) {
  QPainterPath path;
  for (const Figure& f : outline) {
    path.moveTo(f.Start);
    for (const Segment& s : f.Segments) path.cubicTo(s.C1, s.C2, s.End);
    path.closeSubpath();
  }
  return path;
}

// The box the program places an outline by: every point, control points included.
QRectF Bounds(const Outline& outline) {
  return ToPainterPath(outline).controlPointRect();
}

Outline Mapped(const Outline& outline, const QTransform& t) {
  Outline out = outline;
  for (Figure& f : out) {
    f.Start = t.map(f.Start);
    for (Segment& s : f.Segments) s = {t.map(s.C1), t.map(s.C2), t.map(s.End)};
  }
  return out;
}

// Scales each axis on its own so that the outline's box becomes exactly `box`.
Outline StretchedTo(const Outline& outline, const QRectF& box) {
  const QRectF b = Bounds(outline);
  QTransform t;
  t.translate(box.left(), box.top());
  t.scale(box.width() / b.width(), box.height() / b.height());
  t.translate(-b.left(), -b.top());
  return Mapped(outline, t);
}

// The uniform scale to the largest size that fits in `box`, centred: where the program puts
// an outline with WrapMode Fit.
QTransform FitTransform(const QRectF& bounds, const QRectF& box) {
  const double s = std::min(box.width() / bounds.width(), box.height() / bounds.height());
  QTransform t;
  t.translate(box.center().x(), box.center().y());
  t.scale(s, s);
  t.translate(-bounds.center().x(), -bounds.center().y());
  return t;
}

Outline FittedTo(const Outline& outline, const QRectF& box) {
  return Mapped(outline, FitTransform(Bounds(outline), box));
}

QPointF Lerp(QPointF a, QPointF b, double t) {
  return a + (b - a) * t;
}

// de Casteljau: the segment from `from` split at t into two segments.
std::pair<Segment, Segment> Split(QPointF from, const Segment& s, double t) {
  const QPointF ab = Lerp(from, s.C1, t), bc = Lerp(s.C1, s.C2, t), cd = Lerp(s.C2, s.End, t);
  const QPointF abc = Lerp(ab, bc, t), bcd = Lerp(bc, cd, t);
  const QPointF mid = Lerp(abc, bcd, t);
  return {{ab, abc, mid}, {bcd, cd, s.End}};
}

QPointF At(QPointF from, const Segment& s, double t) {
  return Split(from, s, t).first.End;
}

Segment Straight(QPointF from, QPointF to) {
  return {Lerp(from, to, 1.0 / 3), Lerp(from, to, 2.0 / 3), to};
}

// A circular arc from angle a0 to a1 (degrees, y downwards), as cubic segments of at most
// 90 degrees that meet at every multiple of 90 degrees, so the outline's extremes are nodes.
std::vector<Segment> Arc(QPointF c, double r, double a0, double a1) {
  std::vector<double> cuts{a0};
  const double dir = a1 > a0 ? 1 : -1;
  for (double a = (dir > 0 ? std::floor(a0 / 90) + 1 : std::ceil(a0 / 90) - 1) * 90;
       dir * (a1 - a) > 1e-9; a += dir * 90)
    if (std::abs(a - a0) > 1e-9) cuts.push_back(a);
  cuts.push_back(a1);
  std::vector<Segment> out;
  auto point = [&](double deg) {
    const double rad = deg * std::numbers::pi / 180;
    return QPointF(c.x() + r * std::cos(rad), c.y() + r * std::sin(rad));
  };
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const double from = cuts[i] * std::numbers::pi / 180, to = cuts[i + 1] * std::numbers::pi / 180;
    const double k = 4.0 / 3 * std::tan((to - from) / 4) * r;
    const QPointF p0 = point(cuts[i]), p1 = point(cuts[i + 1]);
    const QPointF c1 = p0 + QPointF(-std::sin(from), std::cos(from)) * k;
    const QPointF c2 = p1 - QPointF(-std::sin(to), std::cos(to)) * k;
    out.push_back({c1, c2, p1});
  }
  return out;
}

Figure Circle(QPointF c, double r) {
  Figure f{QPointF(c.x() + r, c.y()), Arc(c, r, 0, 360)};
  f.Segments.back().End = f.Start;
  return f;
}

struct Knot {
  QPointF Point;
  std::optional<QPointF> Direction;
};

// A smooth closed curve through the knots. A knot with a direction keeps it as its tangent (the
// points that touch the box get level or upright tangents, so the box is made of nodes).
Figure SmoothClosed(const std::vector<Knot>& knots) {
  const size_t n = knots.size();
  std::vector<QPointF> tangent(n);
  for (size_t i = 0; i < n; ++i) {
    const QPointF t = (knots[(i + 1) % n].Point - knots[(i + n - 1) % n].Point) / 2;
    if (const auto& d = knots[i].Direction) {
      const double len = std::hypot(t.x(), t.y());
      const double dl = std::hypot(d->x(), d->y());
      const double sign = QPointF::dotProduct(t, *d) < 0 ? -1 : 1;
      tangent[i] = *d * (sign * len / dl);
    } else {
      tangent[i] = t;
    }
  }
  Figure f{knots[0].Point, {}};
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    f.Segments.push_back(
        {knots[i].Point + tangent[i] / 3, knots[j].Point - tangent[j] / 3, knots[j].Point});
  }
  return f;
}

// Where the segment crosses the vertical line x = cut, if it does.
std::optional<double> Crossing(QPointF from, const Segment& s, double cut) {
  const double x0 = from.x() - cut, x3 = s.End.x() - cut;
  if ((x0 < 0) == (x3 < 0)) return std::nullopt;
  double lo = 0, hi = 1;
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    if ((At(from, s, mid).x() - cut < 0) == (x0 < 0))
      lo = mid;
    else
      hi = mid;
  }
  return (lo + hi) / 2;
}

// The part of each figure right of x = cut, closed along the cut. A figure wholly right of it
// is kept; one wholly left of it is dropped. Each figure crosses the line at most twice.
Outline RightOf(const Outline& outline, double cut) {
  Outline out;
  for (const Figure& f : outline) {
    QPointF from = f.Start;
    std::vector<Segment> segs;  // the figure with its two crossings turned into nodes
    std::vector<size_t> enters;
    std::vector<size_t> leaves;
    for (const Segment& s : f.Segments) {
      if (auto t = Crossing(from, s, cut)) {
        auto [a, b] = Split(from, s, *t);
        a.End.setX(cut);
        segs.push_back(a);
        (from.x() < cut ? enters : leaves).push_back(segs.size() - 1);
        segs.push_back(b);
      } else {
        segs.push_back(s);
      }
      from = s.End;
    }
    if (enters.empty() && leaves.empty()) {
      if (f.Start.x() >= cut) out.push_back(f);
      continue;
    }
    if (enters.size() != 1 || leaves.size() != 1) {
      std::fprintf(stderr, "a figure crosses the cut more than twice\n");
      std::exit(1);
    }
    // Walk from where the outline enters the right side to where it leaves it.
    const size_t n = segs.size();
    Figure half{segs[enters[0]].End, {}};
    for (size_t i = (enters[0] + 1) % n; i != (leaves[0] + 1) % n; i = (i + 1) % n)
      half.Segments.push_back(segs[i]);
    half.Segments.push_back(Straight(half.Segments.back().End, half.Start));
    out.push_back(half);
  }
  return out;
}

// ---------------------------------------------------------------- the picture

// A shape of the drawing: its outline in view-box units and the box that the text gives it.
struct Shape {
  const char* Color;
  const char* X;  // decimal texts as the drawing writes them; X is left out when it is "0"
  const char* Y;
  const char* Width;
  const char* Height;
  Outline Path;

  QRectF Box() const {
    return QRectF(std::atof(X), std::atof(Y), std::atof(Width), std::atof(Height));
  }
};

// A soft, slightly uneven blob: round where it touches its box, fuller towards the corners.
Outline Blob() {
  const double full[] = {1.09, 1.07, 1.10, 1.06};  // the four diagonals, clockwise from lower right
  std::vector<Knot> knots;
  for (int i = 0; i < 8; ++i) {
    const double a = i * 45 * std::numbers::pi / 180;
    const double r = i % 2 ? full[i / 2] : 1.0;
    const QPointF p(r * std::cos(a), r * std::sin(a));
    if (i % 2)
      knots.push_back({p, std::nullopt});
    else
      knots.push_back({p, QPointF(-std::sin(a), std::cos(a))});
  }
  return {SmoothClosed(knots)};
}

// Eight rays with round ends around the centre, their tips on the unit circle.
Outline Rays() {
  Outline out;
  const double tip = 1.0, base = 0.75, w = 0.08;
  const QPointF outer(tip - w, 0), inner(base + w, 0);
  for (int i = 0; i < 8; ++i) {
    Figure ray{QPointF(tip, 0), {}};
    for (const Segment& s : Arc(outer, w, 0, 90)) ray.Segments.push_back(s);
    ray.Segments.push_back(Straight(ray.Segments.back().End, inner + QPointF(0, w)));
    for (const Segment& s : Arc(inner, w, 90, 270)) ray.Segments.push_back(s);
    ray.Segments.push_back(Straight(ray.Segments.back().End, outer - QPointF(0, w)));
    for (const Segment& s : Arc(outer, w, 270, 360)) ray.Segments.push_back(s);
    ray.Segments.back().End = ray.Start;
    QTransform turn;
    turn.rotate(i * 45);
    out.push_back(Mapped({ray}, turn).front());
  }
  return out;
}

// Two circles' upper crossing, where the cloud's outline passes from one puff to the next.
double UpperCrossingAngle(QPointF c, double r, QPointF other, double rOther) {
  const QPointF d = other - c;
  const double dist = std::hypot(d.x(), d.y());
  const double along = (dist * dist + r * r - rOther * rOther) / (2 * dist);
  const double across = std::sqrt(r * r - along * along);
  const QPointF unit = d / dist;
  const QPointF base = c + unit * along;
  QPointF p1 = base + QPointF(-unit.y(), unit.x()) * across;
  QPointF p2 = base - QPointF(-unit.y(), unit.x()) * across;
  const QPointF p = p1.y() < p2.y() ? p1 : p2;
  return std::atan2(p.y() - c.y(), p.x() - c.x()) * 180 / std::numbers::pi;
}

// A cloud of five puffs on a flat base, in view-box units.
Outline Cloud() {
  struct Puff {
    QPointF C;
    double R;
  };
  const Puff puffs[] = {{{74.5, 71.5}, 10.5},
                        {{66.5, 61.0}, 12.5},
                        {{48.2, 61.4}, 15.2},
                        {{31.5, 63.8}, 11.2},
                        {{26.4, 71.5}, 10.5}};
  const QPointF right(puffs[0].C.x(), puffs[0].C.y() + puffs[0].R);
  const QPointF left(puffs[4].C.x(), puffs[4].C.y() + puffs[4].R);
  Figure f{left, {Straight(left, right)}};
  // Round the puffs anticlockwise on screen: from the bottom of the right end over the top.
  double from = 90;
  for (size_t i = 0; i < 5; ++i) {
    const double to =
        i + 1 < 5 ? UpperCrossingAngle(puffs[i].C, puffs[i].R, puffs[i + 1].C, puffs[i + 1].R)
                  : -270;
    double end = to;
    while (end > from) end -= 360;
    for (const Segment& s : Arc(puffs[i].C, puffs[i].R, from, end)) f.Segments.push_back(s);
    if (i + 1 < 5) {
      const QPointF p = f.Segments.back().End;
      from = std::atan2(p.y() - puffs[i + 1].C.y(), p.x() - puffs[i + 1].C.x()) * 180 /
             std::numbers::pi;
    }
  }
  f.Segments.back().End = f.Start;
  return {f};
}

std::vector<Shape> SampleShapes() {
  std::vector<Shape> shapes{
      {"xFFABEAD1", "0", "2.271497964859009", "100.2704162597656", "95.61924743652344", {}},
      {"xFFFBB03B",
       "24.33746719360352",
       "18.06381988525391",
       "51.48728561401367",
       "51.21686553955078",
       {}},
      {"xFFFBB03B",
       "31.90913581848145",
       "26.60897445678711",
       "36.61438751220703",
       "35.37046432495117",
       {}},
      {"xFFF7931E",
       "49.86479187011719",
       "18.1178970336914",
       "25.7977294921875",
       "51.00054168701172",
       {}},
      {"xFFF7931E",
       "50.02703475952148",
       "26.60897254943848",
       "17.03623580932617",
       "34.07247161865235",
       {}},
      {"claWhite",
       "15.90048313140869",
       "46.1871223449707",
       "68.36127471923828",
       "35.80312728881836",
       {}},
      {"xFFE6E6E6",
       "49.86478805541992",
       "46.2952880859375",
       "34.3428840637207",
       "35.5867919921875",
       {}},
  };
  // Whole shapes are placed in their boxes; each shaded half is cut from its whole shape as
  // drawn and then placed in its own box, so the two lie over each other.
  shapes[0].Path = StretchedTo(Blob(), shapes[0].Box());
  shapes[1].Path = StretchedTo(Rays(), shapes[1].Box());
  shapes[2].Path = FittedTo({Circle({0, 0}, 1)}, shapes[2].Box());
  shapes[5].Path = StretchedTo(Cloud(), shapes[5].Box());
  for (auto [half, whole] : {std::pair{3, 1}, {4, 2}, {6, 5}}) {
    const double cut = shapes[half].Box().left();
    shapes[half].Path = StretchedTo(RightOf(shapes[whole].Path, cut), shapes[half].Box());
  }
  return shapes;
}

// ---------------------------------------------------------------- the text

// Path data: the point count, then per point its kind (MoveTo 0, CurveTo 2, Close 3) and
// X and Y as single floats, all little-endian.
QByteArray Encode(const Outline& outline) {
  QByteArray points;
  int count = 0;
  auto put = [&](uint32_t kind, QPointF p) {
    char record[12];
    qToLittleEndian<uint32_t>(kind, record);
    qToLittleEndian<float>(static_cast<float>(p.x()), record + 4);
    qToLittleEndian<float>(static_cast<float>(p.y()), record + 8);
    points.append(record, sizeof record);
    ++count;
  };
  for (const Figure& f : outline) {
    put(0, f.Start);
    for (const Segment& s : f.Segments) {
      put(2, s.C1);
      put(2, s.C2);
      put(2, s.End);
    }
    put(3, f.Start);
  }
  char head[4];
  qToLittleEndian<int32_t>(count, head);
  return QByteArray(head, 4) + points;
}

QPainterPath Decode(const QByteArray& data) {
  QPainterPath path;
  const int count = qFromLittleEndian<int32_t>(data.constData());
  std::vector<QPointF> curve;
  for (int i = 0; i < count; ++i) {
    const char* r = data.constData() + 4 + 12 * i;
    const uint32_t kind = qFromLittleEndian<uint32_t>(r);
    const QPointF p(qFromLittleEndian<float>(r + 4), qFromLittleEndian<float>(r + 8));
    if (kind == 0) path.moveTo(p);
    if (kind == 1) path.lineTo(p);
    if (kind == 2) curve.push_back(p);
    if (curve.size() == 3) {
      path.cubicTo(curve[0], curve[1], curve[2]);
      curve.clear();
    }
    if (kind == 3) path.closeSubpath();
  }
  return path;
}

int HexLines(const Outline& outline) {
  return (Encode(outline).size() * 2 + HexDigitsPerLine - 1) / HexDigitsPerLine;
}

// Numbers are written with 17 digits after the point.
QString Decimal(const char* text) {
  QString s = QString::fromLatin1(text);
  if (!s.contains(u'.')) s += u'.';
  while (s.size() - s.indexOf(u'.') - 1 < 17) s += u'0';
  return s;
}

QStringList DrawingText(const std::vector<Shape>& shapes) {
  QStringList lines;
  auto line = [&](int depth, const QString& text) { lines << QString(depth * 2, u' ') + text; };
  line(0, "object FVectorContainer: TLayout");
  line(1, "Position.X = " + Decimal("224"));
  line(1, "Position.Y = " + Decimal("142"));
  line(1, "Size.Width = " + Decimal("100"));
  line(1, "Size.Height = " + Decimal("100"));
  line(1, "Size.PlatformDefault = False");
  line(1, "TabOrder = 1");
  line(1, "object FViewBox: TLayout");
  line(2, "Align = Fit");
  line(2, "Locked = True");
  line(2, "Size.Width = " + Decimal("100"));
  line(2, "Size.Height = " + Decimal("100"));
  line(2, "Size.PlatformDefault = False");
  line(2, "TabOrder = 0");
  for (const Shape& s : shapes) {
    line(2, "object TPath");
    line(3, "Align = Scale");
    line(3, "Data.Path = {");
    const QString hex = QString::fromLatin1(Encode(s.Path).toHex().toUpper());
    for (qsizetype i = 0; i < hex.size(); i += HexDigitsPerLine) {
      const bool last = i + HexDigitsPerLine >= hex.size();
      line(4, hex.mid(i, HexDigitsPerLine) + (last ? "}" : ""));
    }
    line(3, QStringLiteral("Fill.Color = ") + s.Color);
    line(3, "Locked = True");
    line(3, "HitTest = False");
    if (std::strcmp(s.X, "0") != 0) line(3, "Position.X = " + Decimal(s.X));
    line(3, "Position.Y = " + Decimal(s.Y));
    line(3, "Size.Width = " + Decimal(s.Width));
    line(3, "Size.Height = " + Decimal(s.Height));
    line(3, "Size.PlatformDefault = False");
    line(3, "Stroke.Kind = None");
    line(3, "WrapMode = Fit");
    line(2, "end");
  }
  line(1, "end");
  line(0, "end");
  return lines;
}

double SegmentLength(QPointF from, const Segment& s) {
  auto d = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
  return d(from, s.C1) + d(s.C1, s.C2) + d(s.C2, s.End);
}

// Splits the segment (shape, figure, index) in two halves; the outline keeps its shape.
void SplitSegment(Outline& outline, size_t figure, size_t index) {
  Figure& f = outline[figure];
  const QPointF from = index ? f.Segments[index - 1].End : f.Start;
  auto [a, b] = Split(from, f.Segments[index], 0.5);
  f.Segments[index] = a;
  f.Segments.insert(f.Segments.begin() + index + 1, b);
}

// Adds nodes until the text has exactly TextLines lines: each step halves the longest segment
// of the whole drawing, or, when one line is missing, the longest segment of a shape whose
// block then grows by exactly one line.
bool FillLines(std::vector<Shape>& shapes) {
  for (;;) {
    const int missing = TextLines - static_cast<int>(DrawingText(shapes).size());
    if (missing == 0) return true;
    if (missing < 0) return false;
    double best = -1;
    size_t bs = 0, bf = 0, bi = 0;
    for (size_t si = 0; si < shapes.size(); ++si) {
      if (missing == 1) {
        Outline grown = shapes[si].Path;
        SplitSegment(grown, 0, 0);
        if (HexLines(grown) != HexLines(shapes[si].Path) + 1) continue;
      }
      const Outline& o = shapes[si].Path;
      for (size_t fi = 0; fi < o.size(); ++fi) {
        QPointF from = o[fi].Start;
        for (size_t i = 0; i < o[fi].Segments.size(); ++i) {
          const double len = SegmentLength(from, o[fi].Segments[i]);
          if (len > best) best = len, bs = si, bf = fi, bi = i;
          from = o[fi].Segments[i].End;
        }
      }
    }
    if (best < 0) return false;
    SplitSegment(shapes[bs].Path, bf, bi);
  }
}

// ---------------------------------------------------------------- the preview

QRgb ColorOf(const char* text) {
  if (std::strcmp(text, "claWhite") == 0) return 0xFFFFFFFF;
  return static_cast<QRgb>(std::strtoul(text + 1, nullptr, 16));
}

// Reads the path blocks back out of the text and paints them into a square of `pixels`.
QImage Preview(const QStringList& text, const std::vector<Shape>& shapes, int pixels) {
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.scale(pixels / 100.0, pixels / 100.0);
  size_t shape = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].trimmed() != "Data.Path = {") continue;
    QByteArray hex;
    for (++i; !hex.endsWith('}'); ++i) hex += text[i].trimmed().toLatin1();
    const QPainterPath path = Decode(QByteArray::fromHex(hex.chopped(1)));
    const Shape& s = shapes[shape++];
    painter.setBrush(QColor::fromRgba(ColorOf(s.Color)));
    painter.drawPath(FitTransform(path.controlPointRect(), s.Box()).map(path));
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4 && argc != 5) {
    std::fprintf(stderr,
                 "usage: make_sample_drawing OUTPUT.txt [--preview PREVIEW.png [PIXELS]]\n");
    return 2;
  }
  std::vector<Shape> shapes = SampleShapes();
  if (!FillLines(shapes)) {
    std::fprintf(stderr, "the outlines do not fit in %d lines\n", TextLines);
    return 1;
  }
  const QStringList text = DrawingText(shapes);
  QFile out(QString::fromLocal8Bit(argv[1]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      out.write((text.join(u'\n') + u'\n').toUtf8()) < 0) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  out.close();
  std::printf("%s: %lld lines\n", argv[1], static_cast<long long>(text.size()));
  if (argc >= 4) {
    if (std::strcmp(argv[2], "--preview") != 0) return 2;
    const int pixels = argc == 5 ? std::atoi(argv[4]) : 512;
    if (!Preview(text, shapes, pixels).save(QString::fromLocal8Bit(argv[3]), "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", argv[3]);
      return 1;
    }
  }
  return 0;
}
