#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Some decoders fill in what a cut or broken file lacks (grey blocks, transparent rows) and
// report success. This walks the structure of those formats and tells whether the file holds
// the whole picture its header promises. Formats it does not know are left to their decoder.
bool PictureLooksWhole(const QByteArray& format, QByteArrayView bytes);
