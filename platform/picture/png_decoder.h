#pragma once

#include <QByteArrayView>
#include <QImage>

// Decodes the kind of PNG that app icons and screenshots almost always are (8-bit RGB or RGBA,
// not interlaced, no transparent colour key, at most maxSide pixels a side) over libdeflate,
// in a fraction of the general reader's time: the same pixels, premultiplied as
// Format_ARGB32_Premultiplied as the general reader's are once converted, and without holding
// the picture and the file's inflated rows side by side. Returns a null image for every other kind,
// and for anything it doubts (a checksum that disagrees, data that inflates to more or less than
// the rows, an unknown row filter), so that the general reader decides those files as it always
// has.
QImage DecodeCommonPng(QByteArrayView bytes, int maxSide);
