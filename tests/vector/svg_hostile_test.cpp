// SVG documents that nobody meant well: each is refused with "Loading bitmap failed (%s)." and
// a reason naming the bound it passes, leaving the old document in place, or drawn without
// anything outside the file being read. Ordinary documents, with shadows, masks, gradients and
// text, meet every bound. (What they cost in time and memory is measured in bench/, not here.)
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

#include "engine/icon_converter.h"
#include "platform/core/exception.h"
#include "platform/picture/bitmap.h"
#include "vector/svg_image.h"

namespace {

const QString kFixtures = QStringLiteral(VANTELO_SVG_FIXTURES);

// The prologue goes in front of the root element, where XML wants a DOCTYPE or a style sheet
// instruction. The xlink and xi prefixes are declared here so that a body may use xlink:href and
// xi:include without breaking the XML.
QByteArray Svg(const QByteArray& body, const QByteArray& prologue = {}) {
  return prologue +
         "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
         "xmlns:xi='http://www.w3.org/2001/XInclude' width='100' height='100'>" +
         body + "</svg>";
}

QByteArray Repeat(const QByteArray& text, int times) {
  return text.repeated(times);
}

// Ten entities, each ten of the one before: a billion "lol"s.
QByteArray Laughs() {
  QByteArray dtd = "<!DOCTYPE svg [<!ENTITY a0 'lol'>";
  for (int i = 1; i < 10; ++i)
    dtd += "<!ENTITY a" + QByteArray::number(i) + " '" +
           Repeat("&a" + QByteArray::number(i - 1) + ";", 10) + "'>";
  return Svg("<text y='50'>&a9;</text>", dtd + "]>");
}

// Nine levels of groups, each using the one below ten times: a billion rectangles.
QByteArray UseFanOut() {
  // Each group refers only to the one before it, so there is no cycle to detect: the number of
  // copies is the whole problem.
  QByteArray defs = "<rect id='u0' width='1' height='1' fill='red'/>";
  for (int i = 1; i < 10; ++i)
    defs += "<g id='u" + QByteArray::number(i) + "'>" +
            Repeat("<use href='#u" + QByteArray::number(i - 1) + "'/>", 10) + "</g>";
  return Svg("<defs>" + defs + "</defs><use href='#u9'/>");
}

QByteArray Nested(const QByteArray& open, const QByteArray& close, int depth) {
  return Svg(Repeat(open, depth) + "<rect width='100' height='100' fill='red'/>" +
             Repeat(close, depth));
}

// A marker of two hundred discs at each of ten thousand points.
QByteArray MarkerFanOut() {
  QByteArray points;
  // The x values run from 0 to 99 over and over. marker-mid skips the first and the last point,
  // which leaves 9,998 markers of 200 discs, close to two million shapes.
  for (int i = 0; i < 10000; ++i) points += QByteArray::number(i % 100) + ",50 ";
  return Svg("<defs><marker id='m'>" + Repeat("<circle r='3' fill='red'/>", 200) +
             "</marker></defs><polyline points='" + points + "' marker-mid='url(#m)'/>");
}

// 40 MB of blanks, compressed to 40 kB.
QByteArray SpacesBomb() {
  // The bytes are returned still compressed. A file that cannot be opened gives an empty array,
  // which the test over the table turns into a failure.
  QFile file(QDir(kFixtures).filePath(QStringLiteral("hostile/spaces.svgz")));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Text is a function so that a document is built only when its turn comes and freed before the
// next.
struct THostileCase {
  const char* Name;
  std::function<QByteArray()> Text;
  const char* Reason;  // what the reason names
};

TEST(HostileSvg, RefusedWithTheMessageAndTheOldDocumentKept) {
  const THostileCase cases[] = {
      {"entity expansion", Laughs, "malformed SVG at line 1"},
      {"external entity",
       [] { return Svg("&x;", "<!DOCTYPE svg [<!ENTITY x SYSTEM 'file:///etc/hostname'>]>"); },
       "the renderer cannot read it: XML parse error"},
      {"use fan-out", UseFanOut, "MaxInstances"},
      {"marker fan-out", MarkerFanOut, "MaxInstances"},
      {"nesting", [] { return Nested("<g>", "</g>", 1000); }, "MaxDepth"},
      {"elements", [] { return Svg(Repeat("<rect width='1' height='1'/>", 50000)); },
       "MaxInstances"},
      {"translucent layers", [] { return Nested("<g opacity='0.99'>", "</g>", 120); },
       "MaxLiveLayers"},
      {"masks within masks",
       [] {
         // m1 masks its rectangle with m0, m2 with m1, and so on to m19. Drawing the last
         // rectangle therefore needs 20 masks open inside one another, which is a matter of depth
         // and not of number.
         QByteArray defs = "<mask id='m0'><rect width='100' height='100' fill='#fff'/></mask>";
         for (int i = 1; i < 20; ++i)
           defs += "<mask id='m" + QByteArray::number(i) + "'><rect width='100' height='100' " +
                   "fill='#fff' mask='url(#m" + QByteArray::number(i - 1) + ")'/></mask>";
         return Svg(defs + "<rect width='100' height='100' mask='url(#m19)'/>");
       },
       "MaxLiveLayers"},
      {"full-size translucent shapes",
       [] { return Svg(Repeat("<rect width='100' height='100' opacity='0.5'/>", 5000)); },
       "MaxLayers"},
      {"translucent shapes by a style sheet",
       [] {
         // No element has an opacity attribute; the bound has to see the translucency through the
         // style sheet.
         return Svg("<style>rect { opacity: 0.5 }</style>" +
                    Repeat("<rect width='100' height='100'/>", 5000));
       },
       "MaxLayers"},
      {"translucent shapes by a class",
       [] {
         // The layer comes from the second of two classes, through the second selector of a list,
         // and from a blend mode instead of an opacity. A look at the first class alone would find
         // only a fill.
         return Svg("<style>.a{fill:red}.b, .c { mix-blend-mode: multiply }</style>" +
                    Repeat("<rect class='a c' width='100' height='100'/>", 5000));
       },
       "MaxLayers"},
      {"huge filter region",
       [] {
         // userSpaceOnUse takes the region's numbers as they stand instead of as fractions of the
         // shape, so each 10 x 10 square asks for an area 2e9 units wide.
         return Svg(
             "<filter id='f' x='-1e9' y='-1e9' width='2e9' height='2e9' "
             "filterUnits='userSpaceOnUse'><feGaussianBlur stdDeviation='1e6'/>"
             "<feMorphology radius='1e5' operator='dilate'/></filter>" +
             Repeat("<rect width='10' height='10' fill='red' filter='url(#f)'/>", 40));
       },
       "MaxFilterPasses"},
      {"wide morphology",
       [] {
         // One primitive on one small square. The six glows accepted further down use more of
         // both, so it is not the number of filter steps that is refused here.
         return Svg(
             "<filter id='f'><feMorphology radius='40'/></filter>"
             "<rect width='10' height='10' filter='url(#f)'/>");
       },
       "MaxFilterPasses"},
      {"turbulence of countless octaves",
       [] {
         return Svg(
             "<filter id='f'><feTurbulence baseFrequency='0.1' numOctaves='1e9'/></filter>"
             "<rect width='10' height='10' filter='url(#f)'/>");
       },
       "MaxFilterPasses"},
      {"a chain of blurs",
       [] {
         return Svg("<filter id='f'>" + Repeat("<feGaussianBlur stdDeviation='5'/>", 100) +
                    "</filter>" + Repeat("<rect width='10' height='10' filter='url(#f)'/>", 10));
       },
       "MaxFilterPasses"},
      {"every kind of primitive, a morphology among them",
       [] {
         QFile file(
             QDir(QStringLiteral(VANTELO_SVG_CORPUS)).filePath(QStringLiteral("filters.svg")));
         return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
       },
       "MaxFilterPasses"},
      {"font too large for the text layout",
       [] { return Svg("<text y='50' font-size='1e9'>A</text>"); }, "MaxFontSize"},
      {"font too large, by a style sheet",
       [] { return Svg("<style>text { font: bold 3e7px serif }</style><text y='50'>A</text>"); },
       "MaxFontSize"},
      {"compressed bomb", SpacesBomb, "MaxDocumentBytes"},
      {"compressed size understated",
       [] {
         QByteArray bytes = SpacesBomb();
         // A gzip stream ends with its uncompressed length, lowest byte first. These four bytes
         // claim 4,096, so the bound has to hold against what really comes out, not against the
         // claim. The explicit length 4 is needed because the literal starts with a zero byte.
         bytes.replace(bytes.size() - 4, 4, QByteArray("\x00\x10\x00\x00", 4));
         return bytes;
       },
       "MaxDocumentBytes"},
      {"file too large", [] { return QByteArray(TSvgImage::MaxFileBytes + 1, ' '); },
       "MaxFileBytes"},
      {"broken XML",
       [] { return QByteArray("<svg xmlns='http://www.w3.org/2000/svg'>\n<g></svg>"); },
       "malformed SVG at line 2, column"},
      {"no size", [] { return QByteArray("<svg xmlns='http://www.w3.org/2000/svg'/>"); },
       "no usable size"},
  };
  // Each document goes into the same TSvgImage, which already holds a good one, so a refusal that
  // damaged the loaded document would show in the size checked at the end of each round.
  TSvgImage svg;
  svg.LoadFromFile(QDir(kFixtures).filePath(QStringLiteral("banner.svg")));
  for (const THostileCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QByteArray text = c.Text();
    ASSERT_FALSE(text.isEmpty());
    try {
      svg.LoadFromData(text, QStringLiteral("hostile.svg"));
      ADD_FAILURE() << "loaded";
    } catch (const ESvgRefused& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Loading bitmap failed (hostile.svg)."));
      EXPECT_TRUE(e.Reason().contains(QLatin1String(c.Reason))) << e.Reason().toStdString();
    }
    EXPECT_EQ(svg.NaturalSize(), QSizeF(120, 40));
  }
}

// What real documents do meets every bound, and they are drawn: icons with shadows, masks,
// gradients and bold text, an editor's style sheet of translucent classes, nested translucent
// groups, a few glows.
TEST(HostileSvg, OrdinaryDocumentsMeetEveryBound) {
  std::vector<std::pair<QString, QByteArray>> documents;
  // The corpus's filters.svg is left out: it has every kind of primitive, among them a
  // morphology that makes it a bomb at the largest size (it is in the hostile table).
  const QDir fixtures(kFixtures), corpus(QStringLiteral(VANTELO_SVG_CORPUS));
  QStringList files;
  for (const char* name : {"app_icon.svg", "badge.svg", "banner.svg", "tower.svgz"})
    files << fixtures.filePath(QLatin1String(name));
  for (const char* name : {"shadow.svg", "mask_clip.svg", "gradient.svgz", "text.svg",
                           "use_symbol.svg", "pattern_marker.svg", "style_entities.svg"})
    files << corpus.filePath(QLatin1String(name));
  for (const QString& path : files) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    documents.emplace_back(QFileInfo(path).fileName(), file.readAll());
  }
  QByteArray classes =
      "<style>.shade{opacity:.35}.tint{opacity:.6;mix-blend-mode:multiply}</style>";
  // Ten columns and six rows, alternating between the two classes: i = 37 gives a shade circle at
  // 75, 45.
  for (int i = 0; i < 60; ++i)
    classes += "<circle class='" + QByteArray(i % 2 ? "shade" : "tint") + "' cx='" +
               QByteArray::number(i % 10 * 10 + 5) + "' cy='" + QByteArray::number(i / 10 * 15) +
               "' r='9' fill='#3a6'/>";
  documents.emplace_back(QStringLiteral("translucent classes"), Svg(classes));
  // Eight deep, against 120 for the same kind of nesting in the table of refusals.
  documents.emplace_back(QStringLiteral("nested translucent groups"),
                         Nested("<g opacity='0.9'>", "</g>", 8));
  // The blurred alpha is filled with a flood colour and merged beneath the graphic. The first
  // feMergeNode names no input and so takes the result of the step before it. The region is twice
  // the shape's box, 24 x 24 for a circle of radius 6.
  QByteArray glows =
      "<defs><filter id='glow' x='-50%' y='-50%' width='200%' height='200%'>"
      "<feGaussianBlur in='SourceAlpha' stdDeviation='4' result='soft'/>"
      "<feFlood flood-color='#fc0'/><feComposite in2='soft' operator='in'/>"
      "<feMerge><feMergeNode/><feMergeNode in='SourceGraphic'/></feMerge>"
      "</filter></defs>";
  for (int i = 0; i < 6; ++i)
    glows += "<circle cx='" + QByteArray::number(15 + i * 14) + "' cy='50' r='6' fill='#36f' " +
             "filter='url(#glow)'/>";
  documents.emplace_back(QStringLiteral("six glows"), Svg(glows));
  ASSERT_GT(documents.size(), 12u);
  for (const auto& [name, text] : documents) {
    SCOPED_TRACE(name.toStdString());
    TSvgImage svg;
    try {
      svg.LoadFromData(text, name);
    } catch (const ESvgRefused& e) {
      ADD_FAILURE() << e.Reason().toStdString();
      continue;
    }
    svg.SetBounds(0, 0, 180, 180);
    const QImage drawn = svg.MakeScreenshot()->Image();
    int painted = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x)
        if (qAlpha(drawn.pixel(x, y)) > 0) ++painted;
    // Loading alone would not show a document that is accepted and then drawn as nothing. The
    // check asks for paint, not for the right picture.
    EXPECT_GT(painted, 0);
  }
}

// References to what lies beside the file, by every route the format has; each would paint the
// picture red if it were read.
TEST(HostileSvg, NothingOutsideTheFileIsRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QDir beside(dir.path());
  // ASSERT_TRUE leaves only the lambda on failure, and the test goes on. The QFile closes at the
  // end of the call, so the bytes are written out before refs.svg is loaded.
  auto write = [&](const char* name, const QByteArray& bytes) {
    QFile file(beside.filePath(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  QImage red(10, 10, QImage::Format_ARGB32);
  red.fill(Qt::red);
  red.save(beside.filePath(QStringLiteral("red.png")));
  write("red.svg", Svg("<rect id='r' width='100' height='100' fill='red'/>"));
  // A style sheet rule outranks the fill='none' attribute of the circle in refs.svg, so the circle
  // would turn red if this were applied.
  write("red.css", "rect, circle { fill: red }");
  write("part.xml",
        "<rect xmlns='http://www.w3.org/2000/svg' width='100' height='100' fill='red'/>");
  const QByteArray absolute = QUrl::fromLocalFile(dir.path()).toEncoded();
  // Nothing in refs.svg paints by itself: the circle has no fill, and the other elements depend on
  // something outside.
  write("refs.svg",
        Svg("<style>@import url('red.css');</style>"
            "<circle cx='50' cy='50' r='50' fill='none'/>"
            "<image href='red.png' width='100' height='100'/>"
            "<image xlink:href='" +
                absolute +
                "/red.png' width='100' height='100'/>"
                "<use href='red.svg#r'/><use href='" +
                absolute +
                "/red.svg#r'/>"
                "<rect width='100' height='100' fill='url(red.svg#r)'/>"
                "<xi:include href='part.xml' parse='xml'/>"
                "<image href='https://example.invalid/red.png' width='100' height='100'/>",
            "<?xml-stylesheet type='text/css' href='red.css'?>"));

  TSvgImage svg;
  // Loaded from the file, not from memory, so that the relative names have a directory to resolve
  // against. From bytes alone they might fail for want of one, and the test would prove nothing.
  svg.LoadFromFile(beside.filePath(QStringLiteral("refs.svg")));
  svg.SetBounds(0, 0, 50, 50);
  const QImage drawn = svg.MakeScreenshot()->Image();
  int painted = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x)
      if (qAlpha(drawn.pixel(x, y)) > 0) ++painted;
  EXPECT_EQ(painted, 0);
}

// Documents that are odd rather than costly are drawn at an icon size and by Cut, or refused
// with the message, at loading or at the size the renderer fails at; none ends the program.
TEST(HostileSvg, OddDocumentsAreDrawnOrRefused) {
  // The first document is two groups that use each other without end. In the pattern, 100 / 0.001
  // gives 100,000 tiles along each side.
  std::vector<QByteArray> odd = {
      Svg("<defs><g id='a'><use href='#b'/></g><g id='b'><use href='#a'/></g></defs>"
          "<use href='#a'/>"),
      Svg("<text y='50' font-size='1e4' letter-spacing='1e30' dx='1e30'>AB</text>"),
      Svg("<pattern id='p' width='0.001' height='0.001' patternUnits='userSpaceOnUse'>"
          "<rect width='0.0005' height='0.0005'/></pattern>"
          "<rect width='100' height='100' fill='url(#p)'/>"),
      Svg("<rect width='1e30' height='1e30' x='-1e30' stroke-width='1e30' stroke='red'/>"),
      Svg("<image href='data:image/png;base64,iVBORw0KGgo=' width='10' height='10'/>"),
  };
  // And what the fuzz target found, kept as cases.
  const QDir found(QStringLiteral(VANTELO_SVG_REGRESSIONS));
  for (const QString& name : found.entryList(QDir::Files)) {
    QFile file(found.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    odd.push_back(file.readAll());
  }
  // Five documents are written out above, so the check wants at least one more from the directory;
  // an empty or missing one would otherwise go unnoticed.
  ASSERT_GT(odd.size(), 5u);
  for (const QByteArray& text : odd) {
    SCOPED_TRACE(text.left(120).toStdString());
    TSvgImage svg;
    try {
      svg.LoadFromData(text, QStringLiteral("odd.svg"));
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Loading bitmap failed (odd.svg)."));
      continue;
    }
    svg.SetBounds(0, 0, 29, 29);
    // A document can load and still fail once a size is asked for. The message must then name the
    // file given at loading, although no file is being loaded.
    try {
      // Only the sizes of the results are checked, since an odd document may rightly come out
      // blank.
      EXPECT_EQ(svg.MakeScreenshot()->Width(), 29);
      EXPECT_EQ(TIconConverter::ResizeAndCut(svg, 320, 480)->Height(), 480);
    } catch (const ESvgRefused& e) {  // the renderer failing at a size says so
      EXPECT_EQ(e.Message(), QStringLiteral("Loading bitmap failed (odd.svg)."));
      EXPECT_TRUE(e.Reason().startsWith(QStringLiteral("the renderer failed to draw it at")));
    }
  }
}

}  // namespace
