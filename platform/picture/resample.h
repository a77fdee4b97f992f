#pragma once

#include <QRect>
#include <QtGlobal>

// Pictures are resampled by area averaging when they shrink and a Catmull-Rom cubic when they
// grow, on premultiplied ARGB32 pixels.

// The whole pixels that a scaled side of `length` touches: its last one may be partly covered.
int CoveredPixels(double length);

// Resamples premultiplied ARGB32 pixels from `in` (inW x inH) to an outW x outH picture (sides
// that need not be whole), of which only the window [x0, x1) x [y0, y1) is computed and stored
// at `out` (the window's top-left pixel). Each pixel is computed the same way whatever the
// window, so a window gives exactly the pixels of the whole picture there.
void Resample(const quint32* in, int inW, int inH, qsizetype inStride, quint32* out, double outW,
              double outH, qsizetype outStride, const QRect& window);

// Whether resampling may use the processor's wider vector instructions where it has them (the
// default): the pixels are the same either way, which the tests check by turning them off.
void AllowWideResampling(bool allow);
