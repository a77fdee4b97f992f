#pragma once

#include <QColor>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVariantAnimation>
#include <memory>

// A side-bar page button: a glyph above a caption strip along the bottom. While the button is
// down the glyph and caption change to their down look, blending over the style's transition
// time. Glyphs, colours and sizes come from the style sheet through the properties below.
class TSpeedButton : public QToolButton {
  Q_OBJECT
  Q_PROPERTY(QString glyph READ Glyph WRITE SetGlyph)
  Q_PROPERTY(QString downGlyph READ DownGlyph WRITE SetDownGlyph)
  Q_PROPERTY(QColor textColor READ TextColor WRITE SetTextColor)
  Q_PROPERTY(QColor downTextColor READ DownTextColor WRITE SetDownTextColor)
  Q_PROPERTY(int captionHeight READ CaptionHeight WRITE SetCaptionHeight)
  Q_PROPERTY(int transitionDuration READ TransitionDuration WRITE SetTransitionDuration)

 public:
  explicit TSpeedButton(QWidget* parent = nullptr);

  QString Glyph() const { return FGlyph; }
  void SetGlyph(const QString& file);
  QString DownGlyph() const { return FDownGlyph; }
  void SetDownGlyph(const QString& file);
  QColor TextColor() const { return FTextColor; }
  void SetTextColor(const QColor& color);
  QColor DownTextColor() const { return FDownTextColor; }
  void SetDownTextColor(const QColor& color);
  int CaptionHeight() const { return FCaptionHeight; }
  void SetCaptionHeight(int height);
  int TransitionDuration() const { return FTransitionDuration; }
  void SetTransitionDuration(int milliseconds) { FTransitionDuration = std::max(0, milliseconds); }

  // How far the look has gone from released (0) to down (1).
  qreal DownProgress() const { return FProgress; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void StartTransition(bool down);

  QString FGlyph, FDownGlyph;
  // Parsed once when set: the glyphs are drawn on every frame of a transition.
  std::unique_ptr<QSvgRenderer> FGlyphRenderer, FDownGlyphRenderer;
  QColor FTextColor{Qt::black}, FDownTextColor{Qt::black};
  int FCaptionHeight = 16;
  int FTransitionDuration = 0;
  qreal FProgress = 0;
  QVariantAnimation FTransition;
};
