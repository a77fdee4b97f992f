/*
 * Checks how a class registry is filled and searched by name. The tests that register classes
 * build a registry of their own, so no entry carries over, while the descriptors from ClassOf are
 * shared and compared by address. Registering a class also enters its ancestors, and a name held
 * by a different descriptor raises an error. Property lookup and inheritance need no registry and
 * are asked of the descriptor itself.
 */
#include <gtest/gtest.h>

#include "platform/controls/platform_classes.h"
#include "platform/core/exception.h"
#include "tests/print_qt.h"

namespace {

// An empty result means that no EFilerError was thrown; any other exception passes through and
// fails the calling test.
QString RegisterError(TClassRegistry& registry, const TClass& cls) {
  try {
    registry.RegisterClass(cls);
  } catch (const EFilerError& e) {
    return e.Message();
  }
  return {};
}

TEST(ClassRegistry, RegisteringAClassEntersItsAncestorsUpToTPersistent) {
  TClassRegistry registry;
  registry.RegisterClass(ClassOf<TPath>());
  for (const char* name :
       {"TPath", "tpath", "TShape", "TControl", "TFmxObject", "TComponent", "TPersistent"})
    EXPECT_NE(registry.GetClass(QString::fromLatin1(name)), nullptr) << name;
  EXPECT_EQ(registry.GetClass(u"TObject"), nullptr);
  EXPECT_EQ(registry.GetClass(u"TLayout"), nullptr);
  EXPECT_EQ(registry.GetClass(u"TPATH"), &ClassOf<TPath>());

  // The walk stops at the first ancestor already there.
  registry.RegisterClass(ClassOf<TImageList>());
  for (const char* name : {"TImageList", "TCustomImageList", "TBaseImageList"})
    EXPECT_NE(registry.GetClass(QString::fromLatin1(name)), nullptr) << name;
}

TEST(ClassRegistry, ANameBelongsToOneClass) {
  TClassRegistry registry;
  registry.RegisterClass(ClassOf<TLayout>());
  // The same descriptor may be registered again without an error.
  EXPECT_EQ(RegisterError(registry, ClassOf<TLayout>()), QString());

  // Differs from TLayout only in case and address, which is enough to clash; the message quotes
  // the newcomer's spelling.
  const TClass impostor(QStringLiteral("tlayout"), &ClassOf<TControl>(), &CreateInstance<TLayout>,
                        {});
  EXPECT_EQ(RegisterError(registry, impostor),
            QStringLiteral("A class named tlayout already exists"));
  EXPECT_EQ(registry.GetClass(u"TLayout"), &ClassOf<TLayout>());

  // An ancestor whose name another class holds fails the same way.
  const TClass otherControl(QStringLiteral("TControl"), &ClassOf<TFmxObject>(),
                            &CreateInstance<TControl>, {});
  // TChild itself is a free name, so the error can only come from the walk up to otherControl.
  const TClass child(QStringLiteral("TChild"), &otherControl, &CreateInstance<TControl>, {});
  EXPECT_EQ(RegisterError(registry, child),
            QStringLiteral("A class named TControl already exists"));
}

TEST(ClassRegistry, OnlyComponentClassesCanBeCreated) {
  TClassRegistry registry;
  registry.RegisterFmxClasses({&ClassOf<TLayout>(), &ClassOf<TMeshData>()},
                              {&ClassOf<TFmxObject>()});
  EXPECT_TRUE(registry.IsGroupClass(ClassOf<TFmxObject>()));
  EXPECT_EQ(&registry.FindComponentClass(u"tLayout"), &ClassOf<TLayout>());
  // TMeshData is registered, yet it gets the same error as the unknown name.
  for (const char* name : {"TMeshData", "TPersistent", "TUnknown"}) {
    try {
      registry.FindComponentClass(QString::fromLatin1(name));
      ADD_FAILURE() << name;
    } catch (const EClassNotFound& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Class %1 not found").arg(name));
    }
  }
}

TEST(ClassRegistry, PropertiesAreFoundThroughAncestorsWithoutRegardToCase) {
  const TClass& path = ClassOf<TPath>();
  EXPECT_EQ(path.FindProperty(u"wrapmode")->Kind, TPropKind::Enumeration);
  EXPECT_EQ(path.FindProperty(u"FILL")->Kind, TPropKind::Object);        // from TShape
  EXPECT_EQ(path.FindProperty(u"Align")->Kind, TPropKind::Enumeration);  // from TControl
  EXPECT_EQ(path.FindProperty(u"Colour"), nullptr);
  EXPECT_TRUE(path.InheritsFrom(ClassOf<TControl>()));
  EXPECT_FALSE(ClassOf<TControl>().InheritsFrom(path));
}

}  // namespace
