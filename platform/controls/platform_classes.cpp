/*
 * Describes the platform's classes to code that sets properties by name. A ClassOf specialization
 * returns the one TClass of its type, with a name, a parent, an optional creator and the
 * properties that the type adds to its parent. Values flow from a property entry either into a
 * setter or, for nested objects, through a getter to an object with a description of its own. The
 * enumeration tables give the names their numbers, and the parent links make up the inheritance
 * chain. RegisterPlatformClasses hands the descriptions to the class registry, and ReadPathBinary
 * decodes the binary outline of a path into points.
 */
#include "platform/controls/platform_classes.h"

#include <QtEndian>
#include <cstring>
#include <type_traits>

#include "platform/core/exception.h"

namespace P = Published;

namespace {

// Enumerations in the order of their values, with the prefix of their older spelling.
const TEnumInfo AlignLayoutInfo{
    QStringLiteral("TAlignLayout"),
    {u"None"_qs,     u"Top"_qs,        u"Left"_qs,       u"Right"_qs,      u"Bottom"_qs,
     u"MostTop"_qs,  u"MostBottom"_qs, u"MostLeft"_qs,   u"MostRight"_qs,  u"Client"_qs,
     u"Contents"_qs, u"Center"_qs,     u"VertCenter"_qs, u"HorzCenter"_qs, u"Horizontal"_qs,
     u"Vertical"_qs, u"Scale"_qs,      u"Fit"_qs,        u"FitLeft"_qs,    u"FitRight"_qs},
    u"al"_qs};
// A name's position is its value, so this list must keep the order of TBrushKind: Gradient is 2 in
// both. A kind inserted in the enum but not here would shift the names after it.
const TEnumInfo BrushKindInfo{
    QStringLiteral("TBrushKind"),
    {u"None"_qs, u"Solid"_qs, u"Gradient"_qs, u"Bitmap"_qs, u"Resource"_qs},
    u"bk"_qs};
const TEnumInfo BrushWrapModeInfo{
    QStringLiteral("TWrapMode"), {u"Tile"_qs, u"TileOriginal"_qs, u"TileStretch"_qs}, u"wm"_qs};
const TEnumInfo GradientStyleInfo{
    QStringLiteral("TGradientStyle"), {u"Linear"_qs, u"Radial"_qs}, u"gs"_qs};
const TEnumInfo StrokeCapInfo{QStringLiteral("TStrokeCap"), {u"Flat"_qs, u"Round"_qs}, u"sc"_qs};
const TEnumInfo StrokeJoinInfo{
    QStringLiteral("TStrokeJoin"), {u"Miter"_qs, u"Round"_qs, u"Bevel"_qs}, u"sj"_qs};
const TEnumInfo StrokeDashInfo{
    QStringLiteral("TStrokeDash"),
    {u"Solid"_qs, u"Dash"_qs, u"Dot"_qs, u"DashDot"_qs, u"DashDotDot"_qs, u"Custom"_qs},
    u"sd"_qs};
const TEnumInfo CornerInfo{QStringLiteral("TCorner"),
                           {u"TopLeft"_qs, u"TopRight"_qs, u"BottomLeft"_qs, u"BottomRight"_qs},
                           u"cr"_qs};
const TEnumInfo CornerTypeInfo{QStringLiteral("TCornerType"),
                               {u"Round"_qs, u"Bevel"_qs, u"InnerRound"_qs, u"InnerLine"_qs},
                               u"ct"_qs};
// Prefixes need not be unique: StrokeDashInfo uses the same one. No clash follows, because a
// property entry carries its own table.
const TEnumInfo SideInfo{
    QStringLiteral("TSide"), {u"Top"_qs, u"Left"_qs, u"Bottom"_qs, u"Right"_qs}, u"sd"_qs};
const TEnumInfo LineTypeInfo{QStringLiteral("TLineType"),
                             {u"Diagonal"_qs, u"Top"_qs, u"Left"_qs, u"Bottom"_qs, u"Right"_qs},
                             u"lt"_qs};
const TEnumInfo LineLocationInfo{
    QStringLiteral("TLineLocation"), {u"Boundary"_qs, u"Inner"_qs, u"InnerWithin"_qs}, QString()};
const TEnumInfo PathWrapModeInfo{QStringLiteral("TPathWrapMode"),
                                 {u"Original"_qs, u"Fit"_qs, u"Stretch"_qs, u"Tile"_qs},
                                 u"pw"_qs};
const TEnumInfo FontStyleInfo{QStringLiteral("TFontStyle"),
                              {u"Bold"_qs, u"Italic"_qs, u"Underline"_qs, u"StrikeOut"_qs},
                              u"fs"_qs};
// Center comes first and so has the value 0. Horizontal and vertical alignment share this table,
// in TText as well as in TTextSettings.
const TEnumInfo TextAlignInfo{
    QStringLiteral("TTextAlign"), {u"Center"_qs, u"Leading"_qs, u"Trailing"_qs}, u"ta"_qs};
const TEnumInfo TextTrimmingInfo{
    QStringLiteral("TTextTrimming"), {u"None"_qs, u"Character"_qs, u"Word"_qs}, u"tt"_qs};

// Anchoring, dragging and the mouse cursor, by the platform's names; a still picture shows none.
const TEnumInfo AnchorKindInfo{
    QStringLiteral("TAnchorKind"), {u"Left"_qs, u"Top"_qs, u"Right"_qs, u"Bottom"_qs}, u"ak"_qs};
const TEnumInfo DragModeInfo{
    QStringLiteral("TDragMode"), {u"Manual"_qs, u"Automatic"_qs}, u"dm"_qs};
const TEnumInfo InteractiveGestureInfo{QStringLiteral("TInteractiveGesture"),
                                       {u"Zoom"_qs, u"Pan"_qs, u"Rotate"_qs, u"TwoFingerTap"_qs,
                                        u"PressAndTap"_qs, u"LongTap"_qs, u"DoubleTap"_qs},
                                       u"ig"_qs};
const TEnumInfo CursorInfo{
    QStringLiteral("TCursor"),
    {u"Default"_qs, u"None"_qs,      u"Arrow"_qs,   u"Cross"_qs,    u"IBeam"_qs,
     u"Size"_qs,    u"SizeNESW"_qs,  u"SizeNS"_qs,  u"SizeNWSE"_qs, u"SizeWE"_qs,
     u"UpArrow"_qs, u"HourGlass"_qs, u"Drag"_qs,    u"NoDrop"_qs,   u"HSplit"_qs,
     u"VSplit"_qs,  u"MultiDrag"_qs, u"SQLWait"_qs, u"No"_qs,       u"AppStart"_qs,
     u"Help"_qs,    u"HandPoint"_qs, u"SizeAll"_qs},
    u"cr"_qs};

// A property of a control that is kept as read and never drawn (TControl::TInteraction).
template <class V>
TPropInfo Kept(QString name, V TControl::TInteraction::*field, const TEnumInfo* info = nullptr) {
  // Captures the member pointer and yields a reference to that field inside the control's
  // Interaction(). The setters below assign straight to it, so no TControl setter runs.
  auto of = [field](TObject& o) -> V& { return P::As<TControl>(o).Interaction().*field; };
  // The field's C++ type selects the property kind at compile time. bool must be tested before the
  // last branch, which would otherwise describe it as an integer.
  if constexpr (std::is_same_v<V, bool>) {
    TPropInfo p{std::move(name), TPropKind::Boolean};
    p.SetOrdinal = [of](TObject& o, qint64 v) { of(o) = v != 0; };
    return p;
  } else if constexpr (std::is_same_v<V, float>) {
    TPropInfo p{std::move(name), TPropKind::Float};
    p.SetFloat = [of](TObject& o, float v) { of(o) = v; };
    return p;
  } else if constexpr (std::is_same_v<V, QString>) {
    TPropInfo p{std::move(name), TPropKind::String};
    p.SetString = [of](TObject& o, const QString& v) { of(o) = v; };
    return p;
  } else if constexpr (std::is_base_of_v<TPersistent, V>) {
    // A nested object gets no setter: GetObject returns the field itself, and its own properties
    // are then set on it. ObjectClass is a function, so ClassOf<V>() runs when the class is asked
    // for and not while the control's table is being built.
    TPropInfo p{std::move(name), TPropKind::Object};
    p.ObjectClass = []() -> const TClass& { return ClassOf<V>(); };
    p.GetObject = [of](TObject& o) -> TObject& { return of(o); };
    return p;
  } else {
    // Without a name table the value is a plain integer. With one, a uint32_t field is described
    // as a set and a field of another type as a single enumeration value. An enumeration field
    // must therefore not be declared as uint32_t, or it would be read as a set.
    const TPropKind kind = !info                         ? TPropKind::Integer
                           : std::is_same_v<V, uint32_t> ? TPropKind::Set
                                                         : TPropKind::Enumeration;
    TPropInfo p{std::move(name), kind, info};
    p.SetOrdinal = [of](TObject& o, qint64 v) { of(o) = static_cast<V>(v); };
    return p;
  }
}

// The older Width and Height, written directly instead of Size.
TPropInfo SizeSide(QString name, void (TControlSize::*set)(float)) {
  // Forwards to the same TControlSize setters that the Size object publishes, so Width and
  // Size.Width end in the same place.
  TPropInfo p{std::move(name), TPropKind::Float};
  p.SetFloat = [set](TObject& o, float v) { (P::As<TControl>(o).Size().*set)(v); };
  return p;
}

// Holds the description of T in a static local, one for each T. The caller evaluates the parent's
// ClassOf first, so a parent is complete before its child. The arguments of the first call are the
// ones stored; later calls return the same object, which makes its address usable as the identity
// of the class. T must be the class being described: passing another type would return or occupy
// that type's description.
template <class T>
const TClass& Describe(const char16_t* name, const TClass* parent, TClass::TCreate create,
                       std::vector<TPropInfo> properties = {}) {
  static const TClass cls(QString::fromUtf16(name), parent, create, std::move(properties));
  return cls;
}

// A component class with no published properties of its own.
template <class T, class Parent>
const TClass& DescribeComponent(const char16_t* name, std::vector<TPropInfo> properties = {}) {
  // The properties passed here are the ones T adds. TRectangle, for example, leaves out Fill,
  // which is listed by its parent TShape.
  return Describe<T>(name, &ClassOf<Parent>(), &CreateInstance<T>, std::move(properties));
}

// A persistent class reached through another object's property.
template <class T>
const TClass& DescribePersistent(const char16_t* name, std::vector<TPropInfo> properties) {
  // The null creator means that such an object cannot be made from its description. It exists
  // already as a part of its owner, or, like a gradient point, is made by its collection.
  return Describe<T>(name, &ClassOf<TPersistent>(), nullptr, std::move(properties));
}

// Needs four readable bytes at p, at any alignment. The bytes are first put in host order as an
// integer and then copied into the float, since reading them through a float pointer would break
// the aliasing and alignment rules. Bytes 00 00 80 3F give 0x3F800000, which is 1.0. NaN and
// infinity pass through unchanged.
float ReadFloat32(const char* p) {
  quint32 bits = qFromLittleEndian<quint32>(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

// The root of the parent chain: its parent is null, which is where a walk up the chain ends.
template <>
const TClass& ClassOf<TPersistent>() {
  return Describe<TPersistent>(u"TPersistent", nullptr, nullptr);
}

template <>
const TClass& ClassOf<TComponent>() {
  return Describe<TComponent>(u"TComponent", &ClassOf<TPersistent>(), &CreateInstance<TComponent>);
}

template <>
const TClass& ClassOf<TFmxObject>() {
  return DescribeComponent<TFmxObject, TComponent>(u"TFmxObject");
}

template <>
const TClass& ClassOf<TControl>() {
  // Two sorts of entry stand side by side. Those made with P:: call a TControl setter or return
  // one of its nested objects, while Kept entries just store the value. A property that starts to
  // affect the drawing has to move from the second sort to the first.
  return DescribeComponent<TControl, TFmxObject>(
      u"TControl",
      {
          P::Enumeration(u"Align"_qs, AlignLayoutInfo, &TControl::SetAlign),
          Kept(u"Anchors"_qs, &TControl::TInteraction::Anchors, &AnchorKindInfo),
          Kept(u"CanFocus"_qs, &TControl::TInteraction::CanFocus),
          Kept(u"CanParentFocus"_qs, &TControl::TInteraction::CanParentFocus),
          P::Boolean(u"ClipChildren"_qs, &TControl::SetClipChildren),
          Kept(u"Cursor"_qs, &TControl::TInteraction::Cursor, &CursorInfo),
          Kept(u"DisabledOpacity"_qs, &TControl::TInteraction::DisabledOpacity),
          Kept(u"DragMode"_qs, &TControl::TInteraction::DragMode, &DragModeInfo),
          Kept(u"EnableDragHighlight"_qs, &TControl::TInteraction::EnableDragHighlight),
          P::Boolean(u"Enabled"_qs, &TControl::SetEnabled),
          SizeSide(u"Height"_qs, &TControlSize::SetHeight),
          Kept(u"Hint"_qs, &TControl::TInteraction::Hint),
          P::Boolean(u"HitTest"_qs, &TControl::SetHitTest),
          P::Boolean(u"Locked"_qs, &TControl::SetLocked),
          P::Object(u"Margins"_qs, &TControl::Margins),
          P::Float(u"Opacity"_qs, &TControl::SetOpacity),
          P::Object(u"Padding"_qs, &TControl::Padding),
          Kept(u"ParentShowHint"_qs, &TControl::TInteraction::ParentShowHint),
          P::Object(u"Position"_qs, &TControl::Position),
          P::Float(u"RotationAngle"_qs, &TControl::SetRotationAngle),
          P::Object(u"RotationCenter"_qs, &TControl::RotationCenter),
          P::Object(u"Scale"_qs, &TControl::Scale),
          Kept(u"ShowHint"_qs, &TControl::TInteraction::ShowHint),
          P::Object(u"Size"_qs, &TControl::Size),
          Kept(u"StyleName"_qs, &TControl::TInteraction::StyleName),
          P::Integer(u"TabOrder"_qs, &TControl::SetTabOrder),
          Kept(u"TabStop"_qs, &TControl::TInteraction::TabStop),
          Kept(u"Tag"_qs, &TControl::TInteraction::Tag),
          Kept(u"Touch"_qs, &TControl::TInteraction::Touch),
          Kept(u"TouchTargetExpansion"_qs, &TControl::TInteraction::TouchTargetExpansion),
          P::Boolean(u"Visible"_qs, &TControl::SetVisible),
          SizeSide(u"Width"_qs, &TControlSize::SetWidth),
      });
}

template <>
const TClass& ClassOf<TLayout>() {
  return DescribeComponent<TLayout, TControl>(u"TLayout");
}

template <>
const TClass& ClassOf<TScaledLayout>() {
  // Setting either side goes through SetOriginalSize, which fixes both. If a text gives just
  // OriginalWidth, the original height stays at its value of that moment, 50 in a new layout that
  // has not been sized, and later SetBounds calls no longer change it. A value that is not finite
  // and positive is stored as 0, and then the children are not painted.
  return DescribeComponent<TScaledLayout, TLayout>(
      u"TScaledLayout", {
                            P::Float(u"OriginalWidth"_qs, &TScaledLayout::SetOriginalWidth),
                            P::Float(u"OriginalHeight"_qs, &TScaledLayout::SetOriginalHeight),
                        });
}

template <>
const TClass& ClassOf<TShape>() {
  // The drawn shapes below descend from this class, directly or through TEllipse, and so do not
  // list Fill and Stroke again.
  return DescribeComponent<TShape, TControl>(u"TShape",
                                             {
                                                 P::Object(u"Fill"_qs, &TShape::Fill),
                                                 P::Object(u"Stroke"_qs, &TShape::Stroke),
                                             });
}

template <>
const TClass& ClassOf<TRectangle>() {
  return DescribeComponent<TRectangle, TShape>(
      u"TRectangle",
      {
          P::Set(u"Corners"_qs, CornerInfo, &TRectangle::SetCorners),
          P::Enumeration(u"CornerType"_qs, CornerTypeInfo, &TRectangle::SetCornerType),
          P::Set(u"Sides"_qs, SideInfo, &TRectangle::SetSides),
          P::Float(u"XRadius"_qs, &TRectangle::SetXRadius),
          P::Float(u"YRadius"_qs, &TRectangle::SetYRadius),
      });
}

template <>
const TClass& ClassOf<TRoundRect>() {
  // The parent is TShape and not TRectangle, so the radii, Sides and CornerType are not available
  // for this class; it shares just the corner names.
  return DescribeComponent<TRoundRect, TShape>(
      u"TRoundRect", {P::Set(u"Corners"_qs, CornerInfo, &TRoundRect::SetCorners)});
}

template <>
const TClass& ClassOf<TEllipse>() {
  return DescribeComponent<TEllipse, TShape>(u"TEllipse");
}

template <>
const TClass& ClassOf<TCircle>() {
  return DescribeComponent<TCircle, TEllipse>(u"TCircle");
}

template <>
const TClass& ClassOf<TPie>() {
  return DescribeComponent<TPie, TEllipse>(u"TPie",
                                           {
                                               P::Float(u"StartAngle"_qs, &TPie::SetStartAngle),
                                               P::Float(u"EndAngle"_qs, &TPie::SetEndAngle),
                                           });
}

template <>
const TClass& ClassOf<TArc>() {
  // Adds nothing: StartAngle and EndAngle come from the parent, TPie.
  return DescribeComponent<TArc, TPie>(u"TArc");
}

template <>
const TClass& ClassOf<TLine>() {
  return DescribeComponent<TLine, TShape>(
      u"TLine", {
                    P::Enumeration(u"LineLocation"_qs, LineLocationInfo, &TLine::SetLineLocation),
                    P::Enumeration(u"LineType"_qs, LineTypeInfo, &TLine::SetLineType),
                    P::Boolean(u"ShortenLine"_qs, &TLine::SetShortenLine),
                });
}

template <>
const TClass& ClassOf<TPath>() {
  // An outline is reached in two steps: Data returns the TPathData object, whose Path property
  // takes the binary block.
  return DescribeComponent<TPath, TShape>(
      u"TPath", {
                    P::Object(u"Data"_qs, &TPath::Data),
                    P::Enumeration(u"WrapMode"_qs, PathWrapModeInfo, &TPath::SetWrapMode),
                });
}

template <>
const TClass& ClassOf<TText>() {
  // Text layout can be given by the control's own properties or inside TextSettings, where the
  // names differ: HorzTextAlign here is HorzAlign there.
  return DescribeComponent<TText, TControl>(
      u"TText", {
                    P::Boolean(u"AutoSize"_qs, &TText::SetAutoSize),
                    P::Color(u"Color"_qs, &TText::SetColor),
                    P::Object(u"Font"_qs, &TText::Font),
                    P::Enumeration(u"HorzTextAlign"_qs, TextAlignInfo, &TText::SetHorzTextAlign),
                    P::String(u"Text"_qs, &TText::SetText),
                    P::Object(u"TextSettings"_qs, &TText::TextSettings),
                    P::Enumeration(u"VertTextAlign"_qs, TextAlignInfo, &TText::SetVertTextAlign),
                    P::Boolean(u"WordWrap"_qs, &TText::SetWordWrap),
                });
}

template <>
const TClass& ClassOf<TTextSettings>() {
  return DescribePersistent<TTextSettings>(
      u"TTextSettings",
      {
          P::Object(u"Font"_qs, &TTextSettings::Font),
          P::Color(u"FontColor"_qs, &TTextSettings::SetFontColor),
          P::Enumeration(u"HorzAlign"_qs, TextAlignInfo, &TTextSettings::SetHorzAlign),
          P::Enumeration(u"Trimming"_qs, TextTrimmingInfo, &TTextSettings::SetTrimming),
          P::Enumeration(u"VertAlign"_qs, TextAlignInfo, &TTextSettings::SetVertAlign),
          P::Boolean(u"WordWrap"_qs, &TTextSettings::SetWordWrap),
      });
}

template <>
const TClass& ClassOf<TTimer>() {
  // Descends from TFmxObject and not from TControl, so a timer has no position, size or other
  // control property.
  return DescribeComponent<TTimer, TFmxObject>(u"TTimer",
                                               {
                                                   P::Boolean(u"Enabled"_qs, &TTimer::SetEnabled),
                                                   P::Integer(u"Interval"_qs, &TTimer::SetInterval),
                                               });
}

template <>
const TClass& ClassOf<TBaseImageList>() {
  return DescribeComponent<TBaseImageList, TFmxObject>(u"TBaseImageList");
}

template <>
const TClass& ClassOf<TCustomImageList>() {
  return DescribeComponent<TCustomImageList, TBaseImageList>(u"TCustomImageList");
}

template <>
const TClass& ClassOf<TImageList>() {
  return DescribeComponent<TImageList, TCustomImageList>(u"TImageList");
}

template <>
const TClass& ClassOf<TStyleBook>() {
  return DescribeComponent<TStyleBook, TFmxObject>(
      u"TStyleBook", {P::Boolean(u"UseStyleManager"_qs, &TStyleBook::SetUseStyleManager)});
}

template <>
const TClass& ClassOf<TMeshData>() {
  return DescribePersistent<TMeshData>(u"TMeshData", {});
}

template <>
const TClass& ClassOf<TFormFactor>() {
  return DescribePersistent<TFormFactor>(u"TFormFactor", {});
}

template <>
const TClass& ClassOf<TPosition>() {
  // X and Y arrive one at a time. Each setter passes the other coordinate along unchanged, so
  // their order in the text does not matter.
  return DescribePersistent<TPosition>(u"TPosition", {
                                                         P::Float(u"X"_qs, &TPosition::SetX),
                                                         P::Float(u"Y"_qs, &TPosition::SetY),
                                                     });
}

template <>
const TClass& ClassOf<TControlSize>() {
  return DescribePersistent<TControlSize>(
      u"TControlSize", {
                           P::Float(u"Width"_qs, &TControlSize::SetWidth),
                           P::Float(u"Height"_qs, &TControlSize::SetHeight),
                           P::Boolean(u"PlatformDefault"_qs, &TControlSize::SetPlatformDefault),
                       });
}

template <>
const TClass& ClassOf<TTouchManager>() {
  return DescribePersistent<TTouchManager>(
      u"TTouchManager", {P::Set(u"InteractiveGestures"_qs, InteractiveGestureInfo,
                                &TTouchManager::SetInteractiveGestures)});
}

template <>
const TClass& ClassOf<TBounds>() {
  return DescribePersistent<TBounds>(u"TBounds", {
                                                     P::Float(u"Left"_qs, &TBounds::SetLeft),
                                                     P::Float(u"Top"_qs, &TBounds::SetTop),
                                                     P::Float(u"Right"_qs, &TBounds::SetRight),
                                                     P::Float(u"Bottom"_qs, &TBounds::SetBottom),
                                                 });
}

template <>
const TClass& ClassOf<TBrush>() {
  // Color, Gradient and Bitmap are separate members beside Kind, so a brush can carry values for
  // kinds other than its current one. The picture lies two levels down: Bitmap returns the
  // TBrushBitmap, whose own Bitmap property returns the TBitmap that takes the PNG bytes.
  return DescribePersistent<TBrush>(u"TBrush",
                                    {
                                        P::Object(u"Bitmap"_qs, &TBrush::Bitmap),
                                        P::Color(u"Color"_qs, &TBrush::SetColor),
                                        P::Object(u"Gradient"_qs, &TBrush::Gradient),
                                        P::Enumeration(u"Kind"_qs, BrushKindInfo, &TBrush::SetKind),
                                    });
}

template <>
const TClass& ClassOf<TStrokeBrush>() {
  // Calls Describe directly because DescribePersistent would set the parent to TPersistent, and
  // the stroke would lose Color, Kind and the other properties of TBrush.
  return Describe<TStrokeBrush>(
      u"TStrokeBrush", &ClassOf<TBrush>(), nullptr,
      {
          P::Enumeration(u"Cap"_qs, StrokeCapInfo, &TStrokeBrush::SetCap),
          P::FloatList(u"CustomDash"_qs, &TStrokeBrush::SetCustomDash),
          P::Enumeration(u"Dash"_qs, StrokeDashInfo, &TStrokeBrush::SetDash),
          P::Enumeration(u"Join"_qs, StrokeJoinInfo, &TStrokeBrush::SetJoin),
          P::Float(u"Thickness"_qs, &TStrokeBrush::SetThickness),
      });
}

template <>
const TClass& ClassOf<TBrushBitmap>() {
  return DescribePersistent<TBrushBitmap>(
      u"TBrushBitmap",
      {
          P::Object(u"Bitmap"_qs, &TBrushBitmap::Bitmap),
          P::Enumeration(u"WrapMode"_qs, BrushWrapModeInfo, &TBrushBitmap::SetWrapMode),
      });
}

// A picture is written as the bytes of a PNG file, and read through the same checks as a
// picture file.
template <>
const TClass& ClassOf<TBitmap>() {
  // The setter is written out because LoadFromData takes a format name besides the bytes.
  TPropInfo png{u"PNG"_qs, TPropKind::Binary};
  png.SetBinary = [](TObject& o, const QByteArray& bytes) {
    P::As<TBitmap>(o).LoadFromData(bytes, "png");
  };
  return DescribePersistent<TBitmap>(u"TBitmap", {std::move(png)});
}

template <>
const TClass& ClassOf<TGradient>() {
  // The template argument names the item class, so each stop in Points is filled in through the
  // description of TGradientPoint.
  return DescribePersistent<TGradient>(
      u"TGradient", {
                        P::Collection<TGradientPoint>(u"Points"_qs, &TGradient::Points),
                        P::Object(u"StartPosition"_qs, &TGradient::StartPosition),
                        P::Object(u"StopPosition"_qs, &TGradient::StopPosition),
                        P::Enumeration(u"Style"_qs, GradientStyleInfo, &TGradient::SetStyle),
                    });
}

template <>
const TClass& ClassOf<TGradientPoint>() {
  return DescribePersistent<TGradientPoint>(u"TGradientPoint",
                                            {
                                                P::Color(u"Color"_qs, &TGradientPoint::SetColor),
                                                P::Float(u"Offset"_qs, &TGradientPoint::SetOffset),
                                            });
}

template <>
const TClass& ClassOf<TPathData>() {
  TPropInfo path{u"Path"_qs, TPropKind::Binary};
  path.SetBinary = [](TObject& o, const QByteArray& block) {
    ReadPathBinary(P::As<TPathData>(o), block);
  };
  return DescribePersistent<TPathData>(u"TPathData", {std::move(path)});
}

template <>
const TClass& ClassOf<TFont>() {
  return DescribePersistent<TFont>(u"TFont",
                                   {
                                       P::String(u"Family"_qs, &TFont::SetFamily),
                                       P::Float(u"Size"_qs, &TFont::SetSize),
                                       P::Set(u"Style"_qs, FontStyleInfo, &TFont::SetStyle),
                                       P::Binary(u"StyleExt"_qs, &TFont::SetStyleExt),
                                   });
}

// Lists the classes that can be named directly. TControl and TShape are not among them but are
// still reached as parents. The registry can keep these pointers, since the descriptions are
// static and live until the program ends.
void RegisterPlatformClasses() {
  RegisterFmxClasses(
      {
          &ClassOf<TLayout>(),
          &ClassOf<TScaledLayout>(),
          &ClassOf<TRectangle>(),
          &ClassOf<TRoundRect>(),
          &ClassOf<TEllipse>(),
          &ClassOf<TCircle>(),
          &ClassOf<TPie>(),
          &ClassOf<TArc>(),
          &ClassOf<TLine>(),
          &ClassOf<TPath>(),
          &ClassOf<TText>(),
          &ClassOf<TTimer>(),
          &ClassOf<TStyleBook>(),
      },
      {&ClassOf<TFmxObject>()});
  // These two descend from TPersistent instead of TFmxObject and are registered one by one.
  RegisterClass(ClassOf<TMeshData>());
  RegisterClass(ClassOf<TFormFactor>());
}

// The block is a little-endian 32-bit count followed by that many records, each a kind and then X
// and Y as 32-bit floats. Points are collected in a local vector, so a block that raises an
// exception leaves data as it was.
void ReadPathBinary(TPathData& data, const QByteArray& block) {
  // Must always throw: the code after each call relies on not being reached.
  const auto incomplete = [] {
    throw EReadError(QStringLiteral("Path data is shorter than its point count"));
  };
  if (block.size() < 4) incomplete();
  const char* bytes = block.constData();
  const qint32 count = qFromLittleEndian<qint32>(bytes);
  // Has to come before the division and the reserve below. A count of 0 is valid and skips the
  // decoding, so the outline becomes empty.
  if (count < 0) RaiseArgumentOutOfRange();
  std::vector<TPathData::TPathPoint> points;
  if (count > 0) {
    const qint64 body = block.size() - 4;
    // The block does not state its record size, so it is derived from the length: 9 bytes with a
    // one-byte kind, otherwise 12 with a four-byte kind. For two points, a body of 18 gives 9 and
    // a body of 24 gives 12. A body of 20 gives 10, is taken as 12 and fails the next check, which
    // needs 24.
    const qint64 recordSize = body / count == 9 ? 9 : 12;
    // Checked before memory is reserved, so a large count in a short block allocates nothing. The
    // product is 64-bit and cannot overflow for a 32-bit count. Surplus bytes after the last
    // record are ignored.
    if (body < recordSize * count) incomplete();
    points.reserve(static_cast<size_t>(count));
    for (qint64 i = 0; i < count; ++i) {
      const char* record = bytes + 4 + i * recordSize;
      const quint32 kind =
          recordSize == 9 ? static_cast<quint8>(record[0]) : qFromLittleEndian<quint32>(record);
      // The kind is unsigned, so one upper bound is enough: 0 to 3 are MoveTo to Close, and 4 or
      // more rejects the whole block. Without this test the cast below could yield a value outside
      // the enumeration.
      if (kind > static_cast<quint32>(TPathPointKind::Close))
        throw EReadError(SInvalidPropertyValue());
      // The coordinates fill the last 8 bytes of a record, so they start at offset 1 or 4, right
      // after the kind in either layout.
      const char* xy = record + recordSize - 8;
      points.push_back(
          {static_cast<TPathPointKind>(kind), QPointF(ReadFloat32(xy), ReadFloat32(xy + 4))});
    }
  }
  // Hands over the finished list in one call, also for a count of 0, which replaces any earlier
  // outline with an empty one. Coordinates that are not finite and incomplete curve runs are still
  // in it; ToQPainterPath deals with them.
  data.SetPoints(std::move(points));
}
