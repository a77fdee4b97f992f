#pragma once

#include <QStringView>
#include <optional>

#include "platform/controls/graphics.h"

// The colour that an identifier in component text names: "x" (lower case only) and up to
// eight hexadecimal digits AARRGGBB; "cla" and a CSS/SVG colour keyword, or "claNull" for
// transparent; or the same with "cl" instead of "cla". Keywords are matched without regard
// to case. Anything else gives no colour.
std::optional<TAlphaColor> IdentToAlphaColor(QStringView ident);
