#pragma once

#include <QByteArray>
#include <QImage>

// Row filters of the PNG format; Adaptive picks, row by row, the one whose output has the
// smallest sum of absolute byte values (the usual predictor of how well a row compresses).
enum class TPngFilter { None, Sub, Up, Average, Paeth, Adaptive };

struct TPngOptions {
  // Deflate effort, 1 (fastest) to 12 (smallest). 4 was chosen by measuring real photos and
  // icons (bench/README.md): it halves the time of 6 for 2 % more bytes, still no more than
  // the common tools write; level 1 adds 10 %, and 7 and above cost several times the time.
  int Level = 4;
  TPngFilter Filter = TPngFilter::Adaptive;
};

// Encodes a picture as an 8-bit RGBA PNG with straight alpha. A premultiplied picture reads
// back as exactly the premultiplied pixels it holds wherever any straight colour gives them;
// elsewhere, as QImage's own conversion gives them. Returns an empty array for a null picture.
QByteArray EncodePng(const QImage& image, const TPngOptions& options = {});
