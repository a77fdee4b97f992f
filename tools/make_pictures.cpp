// Draws the two sample pictures that the image boxes show at start:
//   make_pictures OUTPUT_DIR
// writes OUTPUT_DIR/icon_sample.png (512 x 512) and OUTPUT_DIR/splash_sample.png (1024 x 1024).
// Run it by hand when the pictures change and commit the PNGs into resources/pictures/.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <cstdio>

namespace {

QImage NewCanvas(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

void StartPainter(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
}

// An eighth-note head: an ellipse tilted the way engraved heads are.
QPainterPath NoteHead(QPointF centre, qreal rx, qreal ry) {
  QPainterPath head;
  head.addEllipse(QPointF(0, 0), rx, ry);
  QTransform place;
  place.translate(centre.x(), centre.y());
  place.rotate(-24);
  return place.map(head);
}

// A pair of beamed eighth notes on a pink rounded square.
QImage DrawIcon() {
  const int side = 512;
  QImage image = NewCanvas(side);
  QPainter painter(&image);
  StartPainter(painter);

  QLinearGradient pink(0, 0, 0, side);
  pink.setColorAt(0, QColor(0xFF, 0x86, 0xB0));
  pink.setColorAt(1, QColor(0xF2, 0x4C, 0x88));
  painter.setBrush(pink);
  painter.drawRoundedRect(QRectF(0, 0, side, side), 112, 112);

  // A soft light from the upper left keeps the flat square from looking dull.
  QRadialGradient glow(QPointF(150, 110), 380);
  glow.setColorAt(0, QColor(255, 255, 255, 60));
  glow.setColorAt(1, QColor(255, 255, 255, 0));
  painter.setBrush(glow);
  painter.drawRoundedRect(QRectF(0, 0, side, side), 112, 112);

  const qreal stem = 22;
  const QPointF leftHead(182, 366);
  const QPointF rightHead(352, 330);
  const qreal rx = 54, ry = 40;
  const qreal leftStemX = leftHead.x() + rx - stem + 4;
  const qreal rightStemX = rightHead.x() + rx - stem + 4;
  const qreal leftTop = 138, rightTop = 102, beam = 50;

  QPainterPath note;
  note.setFillRule(Qt::WindingFill);
  note.addPath(NoteHead(leftHead, rx, ry));
  note.addPath(NoteHead(rightHead, rx, ry));
  note.addRect(QRectF(leftStemX, leftTop + 10, stem, leftHead.y() - leftTop - 10));
  note.addRect(QRectF(rightStemX, rightTop + 10, stem, rightHead.y() - rightTop - 10));
  QPainterPath beamPath;
  beamPath.moveTo(leftStemX, leftTop);
  beamPath.lineTo(rightStemX + stem, rightTop);
  beamPath.lineTo(rightStemX + stem, rightTop + beam);
  beamPath.lineTo(leftStemX, leftTop + beam);
  beamPath.closeSubpath();
  note.addPath(beamPath);

  // A faint shadow under the note lifts it off the square.
  painter.setBrush(QColor(120, 20, 60, 50));
  painter.drawPath(note.translated(6, 10));
  painter.setBrush(Qt::white);
  painter.drawPath(note);
  return image;
}

// The cloud's outline: a flat-bottomed heap of round puffs.
QPainterPath CloudOutline(QPointF centre, qreal width) {
  const qreal u = width / 400.0;
  auto at = [&](qreal x, qreal y) { return QPointF(centre.x() + x * u, centre.y() + y * u); };
  QPainterPath cloud;
  cloud.setFillRule(Qt::WindingFill);
  cloud.addEllipse(at(-125, 35), 75 * u, 75 * u);
  cloud.addEllipse(at(-15, -35), 105 * u, 105 * u);
  cloud.addEllipse(at(115, 20), 90 * u, 90 * u);
  cloud.addRect(QRectF(at(-125, 20), at(115, 110)));
  return cloud.simplified();
}

// A raindrop with its point upwards, as a closed figure of two cubic curves.
QPainterPath Raindrop(QPointF tip, qreal height) {
  const qreal w = height * 0.36;
  QPainterPath drop;
  drop.moveTo(tip);
  drop.cubicTo(tip.x() + w * 0.35, tip.y() + height * 0.35, tip.x() + w * 1.15,
               tip.y() + height * 0.55, tip.x() + w * 1.0, tip.y() + height * 0.78);
  drop.cubicTo(tip.x() + w * 0.9, tip.y() + height * 1.06, tip.x() - w * 0.9,
               tip.y() + height * 1.06, tip.x() - w * 1.0, tip.y() + height * 0.78);
  drop.cubicTo(tip.x() - w * 1.15, tip.y() + height * 0.55, tip.x() - w * 0.35,
               tip.y() + height * 0.35, tip.x(), tip.y());
  drop.closeSubpath();
  return drop;
}

// A smiling white cloud with three raindrops, centred on a light-blue field.
QImage DrawSplash() {
  const int side = 1024;
  QImage image = NewCanvas(side);
  QPainter painter(&image);
  StartPainter(painter);
  painter.fillRect(QRectF(0, 0, side, side), QColor(0xBF, 0xE4, 0xFA));

  // Cloud and drops together span about 400 pixels; the group is centred on the field.
  const QPointF centre(side / 2.0, side / 2.0 - 60);
  const qreal width = 400;
  const QPainterPath cloud = CloudOutline(centre, width);

  painter.setBrush(QColor(0x8E, 0xC5, 0xE8));
  painter.drawPath(cloud.translated(0, 12));
  painter.setBrush(Qt::white);
  painter.drawPath(cloud);

  const QColor ink(0x3A, 0x4A, 0x5C);
  const qreal eyeY = centre.y() + 28;
  for (qreal dx : {-58.0, 58.0}) {
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(centre.x() + dx, eyeY), 15, 19);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(centre.x() + dx + 5, eyeY - 7), 5, 5);
    painter.setBrush(QColor(0xFF, 0x9E, 0xB5, 150));
    painter.drawEllipse(QPointF(centre.x() + dx * 1.55, eyeY + 32), 21, 13);
  }

  QPen smile(ink, 9, Qt::SolidLine, Qt::RoundCap);
  painter.setPen(smile);
  painter.setBrush(Qt::NoBrush);
  QPainterPath mouth;
  mouth.moveTo(centre.x() - 26, eyeY + 34);
  mouth.cubicTo(centre.x() - 14, eyeY + 54, centre.x() + 14, eyeY + 54, centre.x() + 26, eyeY + 34);
  painter.drawPath(mouth);
  painter.setPen(Qt::NoPen);

  painter.setBrush(QColor(0x4D, 0xA3, 0xE6));
  const qreal dropTop = centre.y() + 150;
  painter.drawPath(Raindrop(QPointF(centre.x() - 95, dropTop), 62));
  painter.drawPath(Raindrop(QPointF(centre.x(), dropTop + 38), 62));
  painter.drawPath(Raindrop(QPointF(centre.x() + 95, dropTop), 62));
  return image;
}

bool Save(const QImage& image, const QString& path) {
  if (!image.save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_pictures OUTPUT_DIR\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  const bool ok = Save(DrawIcon(), out.filePath(QStringLiteral("icon_sample.png"))) &&
                  Save(DrawSplash(), out.filePath(QStringLiteral("splash_sample.png")));
  return ok ? 0 : 1;
}
