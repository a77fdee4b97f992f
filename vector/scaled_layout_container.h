#pragma once

#include <cstdint>

#include "platform/controls/layouts.h"
#include "platform/core/class_registry.h"

enum class TWrapMode : uint8_t { Fit, Stretch };

// Scales every TScaledLayout placed directly inside it to the container's size, keeping
// proportions (Fit) or filling both axes (Stretch), and centres it. The children's own
// sizes never change; only their Scale and Align do. Children of other classes are left
// alone.
class TScaledLayoutContainer : public TLayout {
 public:
  explicit TScaledLayoutContainer(TComponent* owner = nullptr) : TLayout(owner) {}
  QString ClassName() const override { return QStringLiteral("TScaledLayoutContainer"); }

  TWrapMode WrapMode() const { return FWrapMode; }
  // Stores the mode and re-scales, also when the mode is unchanged.
  void SetWrapMode(TWrapMode value);

 protected:
  void DoAddObject(TFmxObject* child) override;
  void Resize() override;

 private:
  TWrapMode FWrapMode = TWrapMode::Fit;
};

template <>
const TClass& ClassOf<TScaledLayoutContainer>();

// Makes the class creatable from component text; part of the start-up registration.
void RegisterScaledLayoutContainer();
