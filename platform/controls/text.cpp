/*
 * Turns stored font settings into Qt fonts and uses them to measure and draw a control's text.
 * Painting and automatic sizing share one font conversion and one set of alignment and wrap flags,
 * so the measured size follows the same settings as the drawing. Sizing waits while the control is
 * loading and runs once from Loaded. Afterwards, changing the text or switching AutoSize on
 * measures again, while a change to the font or wrapping alone does not.
 */
#include "platform/controls/text.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cmath>

#include "platform/core/class_registry.h"
#include "platform/core/exception.h"

// Replaces any finer weight or slant: a Semibold font given an empty style becomes Regular.
void TFont::SetStyle(TFontStyles value) {
  FStyle = value & 0xF;
  FWeight = FStyle & SetOf(TFontStyle::Bold) ? TFontWeight::Bold : TFontWeight::Regular;
  FSlant = FStyle & SetOf(TFontStyle::Italic) ? TFontSlant::Italic : TFontSlant::Regular;
}

void TFont::SetStyleExt(const QByteArray& block) {
  // 13 is one style byte plus three 4-byte numbers; the last number is not read. Both checks come
  // before the first assignment, so a rejected block leaves the font unchanged.
  if (block.size() != 13) throw EReadError(SInvalidPropertyValue());
  const quint32 weight = qFromLittleEndian<quint32>(block.constData() + 1);
  const quint32 slant = qFromLittleEndian<quint32>(block.constData() + 5);
  // Compared at full width, because the cast to a one-byte enum would turn 260 into 4, which is
  // Regular.
  if (weight > static_cast<quint32>(TFontWeight::UltraBlack) ||
      slant > static_cast<quint32>(TFontSlant::Oblique))
    throw EReadError(SInvalidPropertyValue());
  // The simple styles say bold and italic again; weight and slant are the finer word.
  FStyle = static_cast<quint8>(block[0]) & 0xF;
  FWeight = static_cast<TFontWeight>(weight);
  FSlant = static_cast<TFontSlant>(slant);
  const auto flag = [this](TFontStyle style, bool on) {
    FStyle = on ? FStyle | SetOf(style) : FStyle & ~SetOf(style);
  };
  // Semibold is below Bold, so it clears a Bold bit that the style byte had set.
  flag(TFontStyle::Bold, FWeight >= TFontWeight::Bold);
  flag(TFontStyle::Italic, FSlant != TFontSlant::Regular);
}

QFont TFont::ToQFont(const QPaintDevice* device) const {
  QFont font;
  if (!FFamily.isEmpty()) font.setFamily(FFamily);
  // Font sizes are in logical units (pixels at one pixel per unit).
  const double dpi = device ? device->logicalDpiY() : 96;
  const double size = std::isfinite(FSize) && FSize > 0 ? std::min<double>(FSize, 1e4) : 12;
  // At 96 dpi a size of 12 becomes 9 points, which Qt renders as 12 pixels again.
  font.setPointSizeF(size * 72.0 / (dpi > 0 ? dpi : 96));
  // Indexed by TFontWeight, so it needs one entry for each value, in the enum's order.
  static constexpr QFont::Weight kWeights[] = {QFont::Thin,     QFont::ExtraLight, QFont::Light,
                                               QFont::Light,    QFont::Normal,     QFont::Medium,
                                               QFont::DemiBold, QFont::Bold,       QFont::ExtraBold,
                                               QFont::Black,    QFont::Black};
  font.setWeight(kWeights[static_cast<int>(FWeight)]);
  font.setItalic(FSlant != TFontSlant::Regular);
  font.setUnderline(FStyle & SetOf(TFontStyle::Underline));
  font.setStrikeOut(FStyle & SetOf(TFontStyle::StrikeOut));
  return font;
}

namespace {

int TextFlags(const TTextSettings& settings) {
  auto flag = [](TTextAlign a, int leading, int trailing, int centre) {
    return a == TTextAlign::Leading ? leading : a == TTextAlign::Trailing ? trailing : centre;
  };
  int flags = flag(settings.HorzAlign(), Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter) |
              flag(settings.VertAlign(), Qt::AlignTop, Qt::AlignBottom, Qt::AlignVCenter);
  if (settings.WordWrap()) flags |= Qt::TextWordWrap;
  return flags;
}

bool UsableFontSize(float size) {
  return std::isfinite(size) && size > 0;
}

}  // namespace

void TText::SetText(const QString& value) {
  FText = value;
  // During loading the font, wrapping or width may still change, so Loaded does the measuring.
  if (FAutoSize && !Loading()) FitToText();
}

void TText::SetAutoSize(bool value) {
  FAutoSize = value;
  if (FAutoSize && !Loading()) FitToText();
}

void TText::Loaded() {
  TControl::Loaded();
  if (FAutoSize) FitToText();
}

void TText::FitToText() {
  // Measuring needs the fonts of a GUI application; without one the size stays as written.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  // Paint draws nothing at such a size, whereas ToQFont would substitute 12 and give a misleading
  // measurement.
  if (!UsableFontSize(Font().Size())) return;
  const QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);  // one pixel per unit
  const QFontMetricsF metrics(Font().ToQFont(&device), &device);
  const bool wrap = FTextSettings.WordWrap();
  const QRectF room(0, 0, wrap ? Width() : 1e6, 1e6);
  const QRectF used = metrics.boundingRect(room, TextFlags(FTextSettings), FText);
  // Rounded up so that a fraction of a unit is not cut off the text.
  SetBounds(Position().X(), Position().Y(),
            wrap ? Width() : static_cast<float>(std::ceil(used.width())),
            static_cast<float>(std::ceil(used.height())));
}

void TText::Paint(QPainter& painter) {
  if (FText.isEmpty() || !UsableFontSize(Font().Size())) return;
  const QFont font = Font().ToQFont(painter.device());
  QString text = FText;
  const TTextTrimming trimming = FTextSettings.Trimming();
  if (trimming != TTextTrimming::None && !FTextSettings.WordWrap()) {
    // One line, cut at its end with an ellipsis when it does not fit; by words, the cut
    // goes back to the last blank before it.
    const QFontMetricsF metrics(font, painter.device());
    QString elided = metrics.elidedText(text, Qt::ElideRight, Width());
    if (elided != text && trimming == TTextTrimming::Word) {
      const qsizetype kept = elided.size() - 1;  // without the ellipsis
      // The search starts at the first dropped character, so a cut exactly at a word's end keeps
      // that word. "Hello big world" cut after "Hello big w" finds the blank at 9 and leaves
      // "Hello big" with the ellipsis. Without a blank past the start, the character cut stands.
      const qsizetype blank = text.lastIndexOf(u' ', kept);
      if (blank > 0) elided = text.left(blank).trimmed() + QChar(0x2026);
    }
    text = elided;
  }
  painter.save();
  painter.setFont(font);
  painter.setPen(QColor::fromRgba(FTextSettings.FontColor()));
  painter.drawText(LocalRect(), TextFlags(FTextSettings), text);
  painter.restore();
}
