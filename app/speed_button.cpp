/*
 * Paints a button whose look slides between released and down. Everything turns on FProgress, from
 * 0 to 1: toggling starts a transition, the animation moves the value and asks for a repaint, and
 * painting mixes glyphs and text colours by it. The setters only store values and request a
 * repaint.
 */
#include "app/speed_button.h"

#include <QPainter>
#include <QStyleOption>

namespace {

// Mixes each channel, alpha included, in a straight line: black to white at t = 0.25 gives 0.25 in
// red, green and blue.
QColor Blend(const QColor& from, const QColor& to, qreal t) {
  return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                          from.greenF() + (to.greenF() - from.greenF()) * t,
                          from.blueF() + (to.blueF() - from.blueF()) * t,
                          from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

std::unique_ptr<QSvgRenderer> LoadGlyph(const QString& file) {
  return file.isEmpty() ? nullptr : std::make_unique<QSvgRenderer>(file);
}

// Draws nothing for a missing glyph, one that failed to load, or zero opacity. Otherwise the glyph
// is scaled to fit and centred: a 24x24 glyph in an 80x60 area becomes 60x60, starting 10 from the
// left.
void DrawGlyph(QPainter& painter, QSvgRenderer* renderer, const QRectF& area, qreal opacity) {
  if (!renderer || opacity <= 0 || !renderer->isValid()) return;
  const QSizeF size = renderer->defaultSize().toSizeF().scaled(area.size(), Qt::KeepAspectRatio);
  painter.save();
  painter.setOpacity(opacity);
  renderer->render(&painter,
                   QRectF(area.center() - QPointF(size.width(), size.height()) / 2, size));
  painter.restore();
}

}  // namespace

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) {
  connect(&FTransition, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    FProgress = value.toReal();
    update();
  });
  connect(this, &QAbstractButton::toggled, this, &TSpeedButton::StartTransition);
}

void TSpeedButton::SetGlyph(const QString& file) {
  FGlyph = file;
  FGlyphRenderer = LoadGlyph(file);
  update();
}

void TSpeedButton::SetDownGlyph(const QString& file) {
  FDownGlyph = file;
  FDownGlyphRenderer = LoadGlyph(file);
  update();
}

void TSpeedButton::SetTextColor(const QColor& color) {
  FTextColor = color;
  update();
}

void TSpeedButton::SetDownTextColor(const QColor& color) {
  FDownTextColor = color;
  update();
}

void TSpeedButton::SetCaptionHeight(int height) {
  FCaptionHeight = std::max(0, height);
  update();
}

// Starts from the present look, so a toggle in mid-transition turns round without a jump. The time
// shrinks with the distance left: at 200 ms, releasing at 0.4 takes 80 ms. With no duration, or
// while hidden, the final look is set at once.
void TSpeedButton::StartTransition(bool down) {
  const qreal target = down ? 1 : 0;
  FTransition.stop();
  if (FTransitionDuration == 0 || !isVisible()) {
    FProgress = target;
    update();
    return;
  }
  FTransition.setStartValue(FProgress);
  FTransition.setEndValue(target);
  FTransition.setDuration(static_cast<int>(FTransitionDuration * std::abs(target - FProgress)));
  FTransition.start();
}

void TSpeedButton::paintEvent(QPaintEvent*) {
  // The style sheet's own background and border first, then the glyph and the caption.
  QPainter painter(this);
  QStyleOption option;
  option.initFrom(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);

  // The caption strip is cut from the bottom: a button 80 high with a caption of 16 leaves the
  // glyph the upper 64.
  const QRectF caption(0, height() - FCaptionHeight, width(), FCaptionHeight);
  const QRectF glyph(0, 0, width(), height() - FCaptionHeight);
  // Without a down glyph the normal one serves both looks, and just the caption's colour tells
  // them apart here.
  QSvgRenderer* down = FDownGlyph.isEmpty() ? FGlyphRenderer.get() : FDownGlyphRenderer.get();
  DrawGlyph(painter, FGlyphRenderer.get(), glyph, 1 - FProgress);
  DrawGlyph(painter, down, glyph, FProgress);

  painter.setPen(Blend(FTextColor, FDownTextColor, FProgress));
  painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, text());
}
