#include "platform/control.h"

#include <QPainter>

void TPosition::SetPoint(QPointF p) {
  const float x = static_cast<float>(p.x()), y = static_cast<float>(p.y());
  if (x == FX && y == FY) return;
  FX = x;
  FY = y;
  if (OnChange) OnChange();
}

float TControlSize::Width() const {
  return FPlatformDefault ? static_cast<float>(FControl.DefaultSize().width()) : FControl.FWidth;
}

float TControlSize::Height() const {
  return FPlatformDefault ? static_cast<float>(FControl.DefaultSize().height()) : FControl.FHeight;
}

void TControlSize::SetWidth(float width) {
  FPlatformDefault = false;
  FControl.SetWidth(width);
}

void TControlSize::SetHeight(float height) {
  FPlatformDefault = false;
  FControl.SetHeight(height);
}

void TControlSize::SetPlatformDefault(bool value) {
  if (FPlatformDefault == value) return;
  FPlatformDefault = value;
  if (value) {
    const QSizeF d = FControl.DefaultSize();
    FControl.SetBounds(FControl.Position().X(), FControl.Position().Y(),
                       static_cast<float>(d.width()), static_cast<float>(d.height()));
  }
}

TControl::TControl(TComponent* owner) : TFmxObject(owner) {
  FPosition.OnChange = [this] {
    if (auto* p = dynamic_cast<TControl*>(Parent())) p->Realign();
  };
}

TControl::~TControl() = default;

void TControl::SetBounds(float x, float y, float width, float height) {
  const bool resized = width != FWidth || height != FHeight;
  FPosition.FX = x;
  FPosition.FY = y;
  FWidth = width;
  FHeight = height;
  if (resized) {
    Realign();
    Resize();
  }
}

void TControl::SetAlign(TAlignLayout align) {
  if (FAlign == align) return;
  FAlign = align;
  if (auto* p = dynamic_cast<TControl*>(Parent())) p->Realign();
}

void TControl::SetVisible(bool visible) {
  if (FVisible == visible) return;
  FVisible = visible;
  if (auto* p = dynamic_cast<TControl*>(Parent())) p->Realign();
}

void TControl::Realign() {}

void TControl::Resize() {
  if (OnResize) OnResize(*this);
}

void TControl::DoAddObject(TFmxObject* child) {
  TFmxObject::DoAddObject(child);
  Realign();
}

void TControl::DoRemoveObject(TFmxObject* child) {
  TFmxObject::DoRemoveObject(child);
  Realign();
}

void TControl::PaintTo(QPainter& painter) {
  if (!FVisible) return;
  Paint(painter);
  for (int i = 0; i < ChildrenCount(); ++i) {
    auto* child = dynamic_cast<TControl*>(Children(i));
    if (!child || !child->Visible()) continue;
    painter.save();
    painter.translate(child->Position().X(), child->Position().Y());
    child->PaintTo(painter);
    painter.restore();
  }
}

std::unique_ptr<TBitmap> TControl::MakeScreenshot() {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(static_cast<int>(FWidth), static_cast<int>(FHeight));
  if (bitmap->IsEmpty()) return bitmap;
  QImage image = bitmap->Image();
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    PaintTo(painter);
  }
  bitmap->SetImage(image);
  return bitmap;
}
