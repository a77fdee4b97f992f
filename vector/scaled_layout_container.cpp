#include "vector/scaled_layout_container.h"

#include "platform/controls/platform_classes.h"

void TScaledLayoutContainer::SetWrapMode(TWrapMode value) {
  FWrapMode = value;
  Resize();
}

void TScaledLayoutContainer::DoAddObject(TFmxObject* child) {
  TLayout::DoAddObject(child);
  Resize();
}

void TScaledLayoutContainer::Resize() {
  for (int i = 0; i < ChildrenCount(); ++i) {
    auto* child = dynamic_cast<TScaledLayout*>(Children(i));
    if (!child) continue;
    // The logical size (the class default while Size.PlatformDefault is on).
    const float childWidth = child->Size().Width(), childHeight = child->Size().Height();
    float sx = 1, sy = 1;
    if (childWidth != 0) sx = Width() / childWidth;
    if (childHeight != 0) sy = Height() / childHeight;
    if (FWrapMode == TWrapMode::Fit) {
      const float s = sx >= sy ? sy : sx;
      child->Scale().SetPoint({s, s});
    } else {
      child->Scale().SetPoint({sx, sy});
    }
    child->SetAlign(TAlignLayout::Center);
  }
  Realign();
  TLayout::Resize();
}

template <>
const TClass& ClassOf<TScaledLayoutContainer>() {
  static const TEnumInfo wrapModeInfo{QStringLiteral("TWrapMode"),
                                      {QStringLiteral("Fit"), QStringLiteral("Stretch")}};
  static const TClass cls(QStringLiteral("TScaledLayoutContainer"), &ClassOf<TLayout>(),
                          &CreateInstance<TScaledLayoutContainer>,
                          {Published::Enumeration(QStringLiteral("WrapMode"), wrapModeInfo,
                                                  &TScaledLayoutContainer::SetWrapMode)});
  return cls;
}

void RegisterScaledLayoutContainer() {
  RegisterFmxClasses({&ClassOf<TScaledLayoutContainer>()});
}
