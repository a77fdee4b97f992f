#pragma once

#include <QByteArray>

#include "platform/controls/layouts.h"
#include "platform/controls/shapes.h"
#include "platform/controls/text.h"
#include "platform/core/class_registry.h"
#include "platform/core/objects.h"

// 3-D mesh data and a form's design size: registered names that text may mention but never
// create, since neither is a component.
class TMeshData : public TPersistent {
 public:
  QString ClassName() const override { return QStringLiteral("TMeshData"); }
};

class TFormFactor : public TPersistent {
 public:
  QString ClassName() const override { return QStringLiteral("TFormFactor"); }
};

// The descriptions of the platform's classes that text can name or reach through a property.
#define VANTELO_DECLARE_CLASS(T) \
  template <>                    \
  const TClass& ClassOf<T>();
VANTELO_DECLARE_CLASS(TPersistent)
VANTELO_DECLARE_CLASS(TComponent)
VANTELO_DECLARE_CLASS(TFmxObject)
VANTELO_DECLARE_CLASS(TControl)
VANTELO_DECLARE_CLASS(TLayout)
VANTELO_DECLARE_CLASS(TScaledLayout)
VANTELO_DECLARE_CLASS(TShape)
VANTELO_DECLARE_CLASS(TRectangle)
VANTELO_DECLARE_CLASS(TRoundRect)
VANTELO_DECLARE_CLASS(TEllipse)
VANTELO_DECLARE_CLASS(TCircle)
VANTELO_DECLARE_CLASS(TPie)
VANTELO_DECLARE_CLASS(TArc)
VANTELO_DECLARE_CLASS(TLine)
VANTELO_DECLARE_CLASS(TPath)
VANTELO_DECLARE_CLASS(TText)
VANTELO_DECLARE_CLASS(TTimer)
VANTELO_DECLARE_CLASS(TBaseImageList)
VANTELO_DECLARE_CLASS(TCustomImageList)
VANTELO_DECLARE_CLASS(TImageList)
VANTELO_DECLARE_CLASS(TStyleBook)
VANTELO_DECLARE_CLASS(TMeshData)
VANTELO_DECLARE_CLASS(TFormFactor)
VANTELO_DECLARE_CLASS(TPosition)
VANTELO_DECLARE_CLASS(TControlSize)
VANTELO_DECLARE_CLASS(TBounds)
VANTELO_DECLARE_CLASS(TTouchManager)
VANTELO_DECLARE_CLASS(TBrush)
VANTELO_DECLARE_CLASS(TStrokeBrush)
VANTELO_DECLARE_CLASS(TBrushBitmap)
VANTELO_DECLARE_CLASS(TBitmap)
VANTELO_DECLARE_CLASS(TGradient)
VANTELO_DECLARE_CLASS(TGradientPoint)
VANTELO_DECLARE_CLASS(TPathData)
VANTELO_DECLARE_CLASS(TFont)
VANTELO_DECLARE_CLASS(TTextSettings)

// The platform registers its own classes (not the image lists, which the program adds).
// Runs at start-up before anything is read; later calls change nothing.
void RegisterPlatformClasses();

// Sets a path's outline from its stored form: a signed 32-bit little-endian count N, then N
// records of kind and X, Y as 32-bit floats, each 9 bytes (a one-byte kind) when the block
// holds exactly 9 bytes per record in whole numbers and 12 bytes (a four-byte kind)
// otherwise. A negative count raises EArgumentOutOfRangeException "Argument out of range";
// a block shorter than its count needs, or a kind that is not a TPathPointKind, raises
// EReadError.
void ReadPathBinary(TPathData& data, const QByteArray& block);
