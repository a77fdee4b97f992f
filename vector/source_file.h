#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "platform/core/object.h"

// Whether a file's first bytes are component text: a block header ("object", or "inherited" or
// "inline" in text cut from a derived form), after an optional byte-order mark. Anything else is
// taken for a picture.
bool IsComponentText(const QByteArray& head);

// Loads a source file as the exports take it: a layered icon bundle (a folder) as a
// TIconBundleImage, component text as its control tree, an SVG document as a TSvgImage,
// anything else as a bitmap. A drawing that does not load, or whose
// root is no control, raises an Exception with the vector page's message; a picture or SVG
// document raises the loader's own.
std::unique_ptr<TObject> LoadSourceFile(const QString& fileName);
