// Writes the side-bar glyphs of the style book, each in the grey of a released button and the
// lime green of a pressed one:
//   make_glyphs OUTPUT_DIR [--preview PREVIEW.png]
// The preview paints every glyph on the side bar's colour at two sizes with Qt's SVG renderer,
// the renderer that the window uses. Run it by hand and commit the SVGs into resources/style/.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstring>

namespace {

struct Glyph {
  const char* Name;
  const char* Body;  // SVG elements in a 48 x 48 box, filled with the colour FILL
};

// A framed picture of two mountains under a sun.
constexpr char Bitmap[] = R"(
  <path fill-rule="evenodd" d="M8 7H40A5 5 0 0 1 45 12V36A5 5 0 0 1 40 41H8A5 5 0 0 1 3 36V12A5 5 0 0 1 8 7ZM9 11A2 2 0 0 0 7 13V35A2 2 0 0 0 9 37H39A2 2 0 0 0 41 35V13A2 2 0 0 0 39 11Z"/>
  <path d="M7 35L17.3 20.6A2 2 0 0 1 20.6 20.6L27.5 30.2L31.3 25.6A2 2 0 0 1 34.4 25.6L41 33.6V37H7Z"/>
  <circle cx="32.5" cy="18" r="3.5"/>)";

// A square, a triangle and a circle.
constexpr char Vector[] = R"(
  <path d="M22.3 5.6A2 2 0 0 1 25.7 5.6L34.6 20.9A2 2 0 0 1 32.9 23.9H15.1A2 2 0 0 1 13.4 20.9Z"/>
  <rect x="5" y="27" width="16" height="16" rx="2.5"/>
  <circle cx="35" cy="35" r="8.5"/>)";

// A lower-case "i" cut out of a filled disc.
constexpr char Info[] = R"(
  <path fill-rule="evenodd" d="M24 3A21 21 0 1 1 24 45A21 21 0 1 1 24 3ZM24 10.5A3.3 3.3 0 1 0 24 17.1A3.3 3.3 0 1 0 24 10.5ZM21.2 22.2A2.8 2.8 0 0 1 26.8 22.2V35.8A2.8 2.8 0 0 1 21.2 35.8Z"/>)";

// Four icon shapes in a grid, as four platforms cut one icon: a rounded square, a circle, a
// teardrop and a squircle.
constexpr char Platforms[] = R"(
  <rect x="5" y="5" width="17" height="17" rx="4.5"/>
  <circle cx="34.5" cy="13.5" r="8.5"/>
  <path d="M13.5 26H22V34.5A8.5 8.5 0 1 1 13.5 26Z"/>
  <path d="M34.5 26C41.3 26 43 27.7 43 34.5C43 41.3 41.3 43 34.5 43C27.7 43 26 41.3 26 34.5C26 27.7 27.7 26 34.5 26Z"/>)";

constexpr Glyph Glyphs[] = {{"glyph_bitmap", Bitmap},
                            {"glyph_vector", Vector},
                            {"glyph_info", Info},
                            {"glyph_platforms", Platforms}};

struct Variant {
  const char* Suffix;
  const char* Fill;
};

// The side bar's button colours: released, and pressed while its page is shown.
constexpr Variant Variants[] = {{"", "#727272"}, {"_selected", "#32CD32"}};

QByteArray Svg(const Glyph& glyph, const Variant& variant) {
  return QByteArray(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" "
             "viewBox=\"0 0 48 48\">\n<g fill=\"") +
         variant.Fill + "\">" + glyph.Body + "\n</g>\n</svg>\n";
}

QImage Preview(const QStringList& files) {
  const int sizes[] = {48, 144};
  QImage sheet(40 + 200 * static_cast<int>(std::size(Variants)) * 2,
               40 + 170 * static_cast<int>(std::size(Glyphs)), QImage::Format_ARGB32);
  sheet.fill(QColor(0x33, 0x33, 0x33));
  QPainter painter(&sheet);
  for (int i = 0; i < files.size(); ++i) {
    QSvgRenderer svg(files[i]);
    const int row = i / static_cast<int>(std::size(Variants));
    const int variant = i % static_cast<int>(std::size(Variants));
    int x = 20 + variant * 400;
    for (int size : sizes) {
      svg.render(&painter, QRectF(x, 20 + row * 170, size, size));
      x += size + 40;
    }
  }
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--preview") == 0)) {
    std::fprintf(stderr, "usage: make_glyphs OUTPUT_DIR [--preview PREVIEW.png]\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  QStringList files;
  for (const Glyph& glyph : Glyphs) {
    for (const Variant& variant : Variants) {
      const QString path = out.filePath(QString::fromLatin1(glyph.Name) + variant.Suffix + ".svg");
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
          file.write(Svg(glyph, variant)) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
      }
      std::printf("%s\n", qPrintable(path));
      files << path;
    }
  }
  if (argc == 4 && !Preview(files).save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
