#pragma once

#include <QByteArrayView>
#include <QImage>

// Decodes the kind of PNG that app icons and screenshots almost always are (8-bit RGB or RGBA,
// not interlaced, no transparent colour key, at most maxSide pixels a side) over libdeflate,
// in a fraction of the general reader's time: the same straight pixels, as Format_RGBA8888 or
// Format_RGB888. Returns a null image for every other kind, and for anything it doubts (a
// checksum that disagrees, data that inflates to more or less than the rows, an unknown row
// filter), so that the general reader decides those files as it always has.
QImage DecodeCommonPng(QByteArrayView bytes, int maxSide);
