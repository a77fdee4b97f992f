// Writes the program's own icon from one list of shapes, in the two forms it ships in:
//   make_app_icon DRAWING.txt ICON.svg
// DRAWING.txt is component text that vantelo-export renders into the PNG sizes at build time;
// ICON.svg is the same shapes as an SVG document for the scalable icon. The picture: one large
// picture card (sky, sun, mountain, ground) and the same card three times smaller beside it,
// on a rounded navy tile, saying "icons of every size from one picture".
// Run it by hand when the icon changes and commit both files into resources/icon/.
#include <QByteArray>
#include <QFile>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The drawing's own units: the icon is a 100 x 100 box.
constexpr double Side = 100;
// How far a rounded corner's control points lie along its edges, as the program draws them.
constexpr double Kappa = 0.5522847498;

enum Corner { TopLeft = 1, TopRight = 2, BottomRight = 4, BottomLeft = 8, AllCorners = 15 };

struct Shape {
  enum { Rectangle, Circle, Polygon } Kind;
  QString Name;
  unsigned Fill;  // 0xRRGGBB, opaque
  QRectF Box;     // the rectangle or the circle's square
  double Radius = 0;
  int Corners = AllCorners;
  std::vector<QPointF> Points;  // a polygon's corners
};

// The picture card, in a 48 x 48 box at the origin: a sky with a sun, a mountain, the ground.
std::vector<Shape> Card(const QString& name, double x, double y, double size) {
  const double s = size / 48;
  const auto at = [&](double px, double py) { return QPointF(x + px * s, y + py * s); };
  const auto box = [&](double px, double py, double w, double h) {
    return QRectF(at(px, py), QSizeF(w * s, h * s));
  };
  std::vector<Shape> shapes;
  shapes.push_back({Shape::Rectangle,
                    name + QStringLiteral("Sky"),
                    0x9BDCF0,
                    box(0, 0, 48, 36),
                    8 * s,
                    TopLeft | TopRight,
                    {}});
  shapes.push_back({Shape::Rectangle,
                    name + QStringLiteral("Ground"),
                    0x3DBE7F,
                    box(0, 36, 48, 12),
                    8 * s,
                    BottomLeft | BottomRight,
                    {}});
  shapes.push_back({Shape::Circle, name + QStringLiteral("Sun"), 0xFFC531, box(28, 6, 12, 12)});
  Shape mountain{Shape::Polygon, name + QStringLiteral("Mountain"), 0x23875A, {}};
  mountain.Points = {at(4, 36), at(18, 16), at(28, 28), at(33, 22), at(44, 36)};
  shapes.push_back(mountain);
  return shapes;
}

std::vector<Shape> Icon() {
  std::vector<Shape> shapes;
  shapes.push_back({Shape::Rectangle, QStringLiteral("Tile"), 0x243B6B, {4, 4, 92, 92}, 22});
  // The source, then the same picture at three smaller sizes, their bottoms on one line.
  for (const auto& [name, x, y, size] :
       {std::tuple{"Source", 10.0, 26.0, 48.0}, std::tuple{"Large", 66.0, 26.0, 24.0},
        std::tuple{"Middle", 66.0, 58.0, 16.0}, std::tuple{"Small", 84.0, 66.0, 8.0}})
    for (Shape& s : Card(QString::fromLatin1(name), x, y, size)) shapes.push_back(std::move(s));
  return shapes;
}

QRectF Bounds(const std::vector<QPointF>& points) {
  QPointF low = points.front(), high = points.front();
  for (const QPointF& p : points) {
    low = {std::min(low.x(), p.x()), std::min(low.y(), p.y())};
    high = {std::max(high.x(), p.x()), std::max(high.y(), p.y())};
  }
  return QRectF(low, high);
}

QString Num(double v) {
  QString text = QString::number(v, 'f', 4);
  while (text.endsWith(u'0')) text.chop(1);
  if (text.endsWith(u'.')) text.chop(1);
  return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

QString Hex(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toHex().toUpper());
}

// A polygon as the binary block of TPathData: the point count, then for each point its kind
// (0 move, 1 line, 3 close) and its coordinates as 32-bit floats, all little-endian.
QByteArray PathBlock(const std::vector<QPointF>& points) {
  QByteArray block;
  const auto put32 = [&](quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    block.append(b, 4);
  };
  const auto putPoint = [&](quint32 kind, const QPointF& p) {
    put32(kind);
    float x = float(p.x()), y = float(p.y());
    quint32 bits;
    std::memcpy(&bits, &x, 4);
    put32(bits);
    std::memcpy(&bits, &y, 4);
    put32(bits);
  };
  put32(quint32(points.size() + 1));
  for (size_t i = 0; i < points.size(); ++i) putPoint(i == 0 ? 0 : 1, points[i]);
  putPoint(3, points.front());
  return block;
}

QString ComponentText(const std::vector<Shape>& shapes) {
  QString t;
  t += QStringLiteral("object VanteloIcon: TScaledLayout\n");
  t += QStringLiteral("  Size.Width = %1\n  Size.Height = %1\n").arg(Num(Side));
  t += QStringLiteral("  Size.PlatformDefault = False\n");
  t += QStringLiteral("  OriginalWidth = %1\n  OriginalHeight = %1\n").arg(Num(Side));
  for (const Shape& s : shapes) {
    static const char* const kClass[] = {"TRectangle", "TCircle", "TPath"};
    t += QStringLiteral("  object %1: %2\n").arg(s.Name, QString::fromLatin1(kClass[s.Kind]));
    const QRectF box = s.Kind == Shape::Polygon ? Bounds(s.Points) : s.Box;
    if (s.Kind == Shape::Polygon) {
      const QString hex = Hex(PathBlock(s.Points));
      t += QStringLiteral("    Data.Path = {");
      for (qsizetype i = 0; i < hex.size(); i += 64)
        t += QStringLiteral("\n      ") + hex.mid(i, 64);
      t += QStringLiteral("}\n    WrapMode = Stretch\n");
    }
    t += QStringLiteral("    Fill.Color = xFF%1\n")
             .arg(QStringLiteral("%1").arg(s.Fill, 6, 16, QChar(u'0')).toUpper());
    t += QStringLiteral("    HitTest = False\n");
    t += QStringLiteral("    Position.X = %1\n    Position.Y = %2\n")
             .arg(Num(box.x()), Num(box.y()));
    t += QStringLiteral("    Size.Width = %1\n    Size.Height = %2\n")
             .arg(Num(box.width()), Num(box.height()));
    t += QStringLiteral("    Size.PlatformDefault = False\n    Stroke.Kind = None\n");
    if (s.Kind == Shape::Rectangle) {
      t += QStringLiteral("    XRadius = %1\n    YRadius = %1\n").arg(Num(s.Radius));
      if (s.Corners != AllCorners) {
        QStringList names;
        for (const auto& [bit, name] : {std::pair{TopLeft, "TopLeft"},
                                        {TopRight, "TopRight"},
                                        {BottomLeft, "BottomLeft"},
                                        {BottomRight, "BottomRight"}})
          if (s.Corners & bit) names << QString::fromLatin1(name);
        t += QStringLiteral("    Corners = [%1]\n").arg(names.join(QStringLiteral(", ")));
      }
    }
    t += QStringLiteral("  end\n");
  }
  t += QStringLiteral("end\n");
  return t;
}

// The rounded rectangle as the program outlines it: corners clockwise from the top left, each
// rounded one a cubic with the control points at Kappa along its edges.
QString RectanglePath(const Shape& s) {
  const QRectF& r = s.Box;
  const double rad = std::min({s.Radius, r.width() / 2, r.height() / 2});
  const double l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
  struct C {
    int Bit;
    QPointF At, In, Out;
  };
  const C list[4] = {{TopLeft, {l, t}, {l, t + rad}, {l + rad, t}},
                     {TopRight, {rt, t}, {rt - rad, t}, {rt, t + rad}},
                     {BottomRight, {rt, b}, {rt, b - rad}, {rt - rad, b}},
                     {BottomLeft, {l, b}, {l + rad, b}, {l, b - rad}}};
  const auto pt = [](const QPointF& p) { return Num(p.x()) + u' ' + Num(p.y()); };
  QString d;
  for (const C& c : list) {
    const QString step = d.isEmpty() ? QStringLiteral("M") : QStringLiteral("L");
    if (!(s.Corners & c.Bit)) {
      d += step + pt(c.At);
      continue;
    }
    d += step + pt(c.In);
    d += u'C' + pt(c.In + (c.At - c.In) * Kappa) + u' ' + pt(c.Out + (c.At - c.Out) * Kappa) +
         u' ' + pt(c.Out);
  }
  return d + u'Z';
}

QString Svg(const std::vector<Shape>& shapes) {
  QString t = QStringLiteral(
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                  "viewBox=\"0 0 %1 %1\">\n")
                  .arg(Num(Side));
  for (const Shape& s : shapes) {
    const QString fill = QStringLiteral("#%1").arg(s.Fill, 6, 16, QChar(u'0'));
    switch (s.Kind) {
      case Shape::Rectangle:
        t += QStringLiteral("  <path fill=\"%1\" d=\"%2\"/>\n").arg(fill, RectanglePath(s));
        break;
      case Shape::Circle:
        t += QStringLiteral("  <circle fill=\"%1\" cx=\"%2\" cy=\"%3\" r=\"%4\"/>\n")
                 .arg(fill, Num(s.Box.center().x()), Num(s.Box.center().y()),
                      Num(s.Box.width() / 2));
        break;
      case Shape::Polygon: {
        QStringList points;
        for (const QPointF& p : s.Points) points << Num(p.x()) + u',' + Num(p.y());
        t +=
            QStringLiteral("  <polygon fill=\"%1\" points=\"%2\"/>\n").arg(fill, points.join(u' '));
        break;
      }
    }
  }
  return t + QStringLiteral("</svg>\n");
}

bool Write(const char* file, const QString& text) {
  QFile f(QString::fromLocal8Bit(file));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "make_app_icon: cannot write %s\n", file);
    return false;
  }
  f.write(text.toUtf8());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_app_icon DRAWING.txt ICON.svg\n");
    return 2;
  }
  const std::vector<Shape> shapes = Icon();
  return Write(argv[1], ComponentText(shapes)) && Write(argv[2], Svg(shapes)) ? 0 : 1;
}
