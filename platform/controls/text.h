#pragma once

#include "platform/controls/control.h"
#include "platform/controls/graphics.h"

class QFont;
class QPaintDevice;

enum class TFontStyle : uint8_t { Bold, Italic, Underline, StrikeOut };
using TFontStyles = uint32_t;
// Font weights from thinnest to heaviest, and slants, as the platform numbers them.
enum class TFontWeight : uint8_t {
  Thin,
  UltraLight,
  Light,
  SemiLight,
  Regular,
  Medium,
  Semibold,
  Bold,
  UltraBold,
  Black,
  UltraBlack
};
enum class TFontSlant : uint8_t { Regular, Italic, Oblique };

class TFont : public TPersistent {
 public:
  QString ClassName() const override { return QStringLiteral("TFont"); }
  const QString& Family() const { return FFamily; }
  void SetFamily(const QString& value) { FFamily = value; }
  float Size() const { return FSize; }
  void SetSize(float value) { FSize = value; }
  // Bold and Italic set the weight and slant as well; clearing them gives the regular ones.
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles value);
  TFontWeight Weight() const { return FWeight; }
  TFontSlant Slant() const { return FSlant; }
  // The extended style as the platform stores it: a byte of simple styles, then weight,
  // slant and stretch as 32-bit little-endian numbers. Raises EReadError for another
  // length or a weight or slant out of range.
  void SetStyleExt(const QByteArray& block);
  // The Qt font for this font at one pixel per unit on device.
  QFont ToQFont(const QPaintDevice* device) const;

 private:
  QString FFamily;  // empty: the default sans-serif face
  float FSize = 12;
  TFontStyles FStyle = 0;
  TFontWeight FWeight = TFontWeight::Regular;
  TFontSlant FSlant = TFontSlant::Regular;
};

enum class TTextAlign : uint8_t { Center, Leading, Trailing };
// What a line too long for its rectangle gives up: nothing (it runs over), or its end,
// cut at a character or at a word, with an ellipsis.
enum class TTextTrimming : uint8_t { None, Character, Word };

// How a text is set: its font, colour, alignment in the rectangle, wrapping and trimming.
class TTextSettings : public TPersistent {
 public:
  QString ClassName() const override { return QStringLiteral("TTextSettings"); }
  TFont& Font() { return FFont; }
  const TFont& Font() const { return FFont; }
  TAlphaColor FontColor() const { return FFontColor; }
  void SetFontColor(TAlphaColor value) { FFontColor = value; }
  TTextAlign HorzAlign() const { return FHorzAlign; }
  void SetHorzAlign(TTextAlign value) { FHorzAlign = value; }
  TTextAlign VertAlign() const { return FVertAlign; }
  void SetVertAlign(TTextAlign value) { FVertAlign = value; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value) { FWordWrap = value; }
  TTextTrimming Trimming() const { return FTrimming; }
  void SetTrimming(TTextTrimming value) { FTrimming = value; }

 private:
  TFont FFont;
  TAlphaColor FFontColor = TAlphaColors::Black;
  TTextAlign FHorzAlign = TTextAlign::Center, FVertAlign = TTextAlign::Center;
  bool FWordWrap = true;
  TTextTrimming FTrimming = TTextTrimming::None;
};

// A text drawn in the control's rectangle. The older Color, Font, HorzTextAlign,
// VertTextAlign and WordWrap are the same settings as TextSettings' FontColor, Font,
// HorzAlign, VertAlign and WordWrap.
class TText : public TControl {
 public:
  explicit TText(TComponent* owner = nullptr) : TControl(owner) {}
  QString ClassName() const override { return QStringLiteral("TText"); }
  const QString& Text() const { return FText; }
  void SetText(const QString& value);
  TTextSettings& TextSettings() { return FTextSettings; }
  const TTextSettings& TextSettings() const { return FTextSettings; }
  TAlphaColor Color() const { return FTextSettings.FontColor(); }
  void SetColor(TAlphaColor value) { FTextSettings.SetFontColor(value); }
  TFont& Font() { return FTextSettings.Font(); }
  const TFont& Font() const { return FTextSettings.Font(); }
  TTextAlign HorzTextAlign() const { return FTextSettings.HorzAlign(); }
  void SetHorzTextAlign(TTextAlign value) { FTextSettings.SetHorzAlign(value); }
  TTextAlign VertTextAlign() const { return FTextSettings.VertAlign(); }
  void SetVertTextAlign(TTextAlign value) { FTextSettings.SetVertAlign(value); }
  bool WordWrap() const { return FTextSettings.WordWrap(); }
  void SetWordWrap(bool value) { FTextSettings.SetWordWrap(value); }
  // The control takes the size of its text when loading ends or the text changes (the
  // width too unless WordWrap holds it).
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);

  void Loaded() override;

 protected:
  void Paint(QPainter& painter) override;

 private:
  void FitToText();
  QString FText;
  TTextSettings FTextSettings;
  bool FAutoSize = false;
};
