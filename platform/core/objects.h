#pragma once

#include "platform/core/component.h"

// A timer as a drawing can name it. Drawings are pictures, so it never fires.
class TTimer : public TFmxObject {
 public:
  explicit TTimer(TComponent* owner = nullptr) : TFmxObject(owner) {}
  QString ClassName() const override { return QStringLiteral("TTimer"); }
  int Interval() const { return FInterval; }
  void SetInterval(int value) { FInterval = value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }

 private:
  int FInterval = 1000;
  bool FEnabled = true;
};

// Image lists hold pictures for other controls; a drawing may contain one, which draws
// nothing by itself.
class TBaseImageList : public TFmxObject {
 public:
  explicit TBaseImageList(TComponent* owner = nullptr) : TFmxObject(owner) {}
  QString ClassName() const override { return QStringLiteral("TBaseImageList"); }
};

class TCustomImageList : public TBaseImageList {
 public:
  explicit TCustomImageList(TComponent* owner = nullptr) : TBaseImageList(owner) {}
  QString ClassName() const override { return QStringLiteral("TCustomImageList"); }
};

class TImageList : public TCustomImageList {
 public:
  explicit TImageList(TComponent* owner = nullptr) : TCustomImageList(owner) {}
  QString ClassName() const override { return QStringLiteral("TImageList"); }
};

// A collection of named styles. The window's looks come from a style sheet; inside a
// drawing a style book is only data.
class TStyleBook : public TFmxObject {
 public:
  explicit TStyleBook(TComponent* owner = nullptr) : TFmxObject(owner) {}
  QString ClassName() const override { return QStringLiteral("TStyleBook"); }
  bool UseStyleManager() const { return FUseStyleManager; }
  void SetUseStyleManager(bool value) { FUseStyleManager = value; }

 private:
  bool FUseStyleManager = false;
};
