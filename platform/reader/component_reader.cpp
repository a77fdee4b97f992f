#include "platform/reader/component_reader.h"

#include <QStringList>
#include <cmath>
#include <limits>

#include "platform/core/collection.h"
#include "platform/core/exception.h"
#include "platform/reader/color_names.h"

namespace {

// The second stage of reading: TTextObject to objects.

[[noreturn]] void InvalidValue() {
  throw EReadError(SInvalidPropertyValue());
}

class TReader {
 public:
  explicit TReader(const TClassRegistry& registry) : FRegistry(registry) {}

  std::unique_ptr<TComponent> Read(const TTextObject& text) {
    const TClass& cls = FRegistry.FindComponentClass(text.ClassName);
    std::unique_ptr<TComponent> root(cls.Create(nullptr));
    FRoot = root.get();
    BeginComponent(*FRoot, text.Name);
    ReadBlock(*FRoot, cls, text);
    ResolveReferences();
    for (TComponent* c : FLoaded) c->Loaded();
    return root;
  }

 private:
  struct TReference {
    TObject* Instance;
    const TPropInfo* Property;
    QString Name;
    QString ObjectName, Path;  // for the message
  };

  // Every object created is marked as loading before anything is set, and remembered so
  // that it hears Loaded at the end.
  void BeginComponent(TComponent& component, const QString& name) {
    component.BeginLoading();
    FLoaded.push_back(&component);
    component.SetName(name);
  }

  void ReadBlock(TComponent& component, const TClass& cls, const TTextObject& text) {
    const QString displayName = component.Name().isEmpty() ? cls.Name() : component.Name();
    for (const TTextProperty& p : text.Properties) {
      FObjectName = displayName;
      FPath = p.Path;
      WithContext(displayName, p.Path, [&] { ReadProperty(component, cls, p); });
    }
    for (const TTextObject& child : text.Children) ReadChild(component, child);
  }

  // Runs read, giving a failure the object's name and the property path as written.
  template <class F>
  static void WithContext(const QString& objectName, const QString& path, F read) {
    try {
      read();
    } catch (const Exception& e) {
      throw EReadError(Format(QStringLiteral("Error reading %s%s%s: %s"),
                              {objectName, QStringLiteral("."), path, e.Message()}));
    }
  }

  void ReadChild(TComponent& parent, const TTextObject& text) {
    const TClass& cls = FRegistry.FindComponentClass(text.ClassName);
    TComponent* component = cls.Create(FRoot);  // owned by the root from here on
    BeginComponent(*component, text.Name);
    auto* fmxParent = dynamic_cast<TFmxObject*>(&parent);
    auto* fmxChild = dynamic_cast<TFmxObject*>(component);
    if (fmxParent && fmxChild) fmxChild->SetParent(fmxParent);
    ReadBlock(*component, cls, text);
  }

  // Follows the path through nested objects and sets the last property.
  void ReadProperty(TObject& instance, const TClass& cls, const TTextProperty& text) {
    const QStringList names = text.Path.split(u'.');
    TObject* object = &instance;
    const TClass* objectClass = &cls;
    for (qsizetype i = 0; i < names.size(); ++i) {
      const TPropInfo* p = objectClass->FindProperty(names[i]);
      // The message names the last name of the path, wherever the path broke off.
      if (!p)
        throw EReadError(Format(QStringLiteral("Property %s does not exist"), {names.last()}));
      if (i + 1 == names.size()) {
        Assign(*object, *p, text.Value);
        return;
      }
      if (p->Kind != TPropKind::Object) throw EReadError(QStringLiteral("Invalid property path"));
      object = &p->GetObject(*object);
      objectClass = &p->ObjectClass();
    }
  }

  void Assign(TObject& object, const TPropInfo& p, const TTextValue& v) {
    using K = TTextValue::TKind;
    switch (p.Kind) {
      case TPropKind::Integer:
        if (v.Kind != K::Integer || v.Int < std::numeric_limits<qint32>::min() ||
            v.Int > std::numeric_limits<qint32>::max())
          InvalidValue();
        p.SetOrdinal(object, v.Int);
        return;
      case TPropKind::Float:
        p.SetFloat(object, Single(v));
        return;
      case TPropKind::Boolean:
        if (v.Kind != K::Ident) InvalidValue();
        if (v.Text.compare(u"True", Qt::CaseInsensitive) == 0)
          p.SetOrdinal(object, 1);
        else if (v.Text.compare(u"False", Qt::CaseInsensitive) == 0)
          p.SetOrdinal(object, 0);
        else
          InvalidValue();
        return;
      case TPropKind::Enumeration:
        if (v.Kind != K::Ident) InvalidValue();
        p.SetOrdinal(object, EnumValue(*p.Enum, v.Text));
        return;
      case TPropKind::Set: {
        if (v.Kind != K::Set) InvalidValue();
        qint64 bits = 0;
        for (const QString& name : v.Names) bits |= qint64(1) << EnumValue(*p.Enum, name);
        p.SetOrdinal(object, bits);
        return;
      }
      case TPropKind::Color:
        p.SetOrdinal(object, ColorValue(v));
        return;
      case TPropKind::String:
        if (v.Kind != K::String) InvalidValue();
        p.SetString(object, v.Text);
        return;
      case TPropKind::Binary:
        if (v.Kind != K::Binary) InvalidValue();
        p.SetBinary(object, v.Bytes);
        return;
      case TPropKind::FloatList: {
        if (v.Kind != K::List) InvalidValue();
        std::vector<float> list;
        list.reserve(v.Items.size());
        for (const TTextValue& item : v.Items) list.push_back(Single(item));
        p.SetFloatList(object, std::move(list));
        return;
      }
      case TPropKind::Collection: {
        if (v.Kind != K::Collection) InvalidValue();
        TCollection& collection = p.GetCollection(object);
        const TClass& itemClass = p.ObjectClass();
        collection.Clear();
        for (const std::vector<TTextProperty>& entry : v.Entries) {
          TCollectionItem* item = collection.Add();
          for (const TTextProperty& itemProperty : entry)
            ReadProperty(*item, itemClass, itemProperty);
        }
        return;
      }
      case TPropKind::Component:
        if (v.Kind != K::Ident) InvalidValue();
        if (v.Text.compare(u"nil", Qt::CaseInsensitive) == 0) {
          p.SetComponent(object, nullptr);
          return;
        }
        // The named component may come later in the text; it is looked up when all is read.
        FReferences.push_back({&object, &p, v.Text, FObjectName, FPath});
        return;
      case TPropKind::Object:
        InvalidValue();
    }
  }

  static float Single(const TTextValue& v) {
    double d;
    if (v.Kind == TTextValue::TKind::Integer)
      d = static_cast<double>(v.Int);
    else if (v.Kind == TTextValue::TKind::Float)
      d = v.Float;
    else
      InvalidValue();
    if (!(std::abs(d) <= std::numeric_limits<float>::max())) InvalidValue();  // also NaN
    return static_cast<float>(d);
  }

  static int EnumValue(const TEnumInfo& info, const QString& name) {
    const int value = info.Find(name);
    if (value < 0) InvalidValue();
    return value;
  }

  static qint64 ColorValue(const TTextValue& v) {
    if (v.Kind == TTextValue::TKind::Ident) {
      if (const auto color = IdentToAlphaColor(v.Text)) return *color;
      InvalidValue();
    }
    // A number is the colour itself; negative numbers spell the top bit.
    if (v.Kind != TTextValue::TKind::Integer || v.Int < std::numeric_limits<qint32>::min() ||
        v.Int > std::numeric_limits<quint32>::max())
      InvalidValue();
    return static_cast<quint32>(v.Int);
  }

  // A reference names a component of this tree, or the root itself. A name that is not
  // found leaves the property unset, as for a component that lives outside the drawing.
  void ResolveReferences() {
    for (const TReference& r : FReferences) {
      TComponent* target = FRoot->FindComponent(r.Name);
      if (!target && !FRoot->Name().isEmpty() &&
          r.Name.compare(FRoot->Name(), Qt::CaseInsensitive) == 0)
        target = FRoot;
      if (!target) continue;
      WithContext(r.ObjectName, r.Path, [&] {
        if (!r.Property->SetComponent(*r.Instance, target)) InvalidValue();
      });
    }
  }

  const TClassRegistry& FRegistry;
  TComponent* FRoot = nullptr;
  std::vector<TComponent*> FLoaded;  // every object created, in order; owned by the root
  std::vector<TReference> FReferences;
  QString FObjectName, FPath;  // the property line being read
};

}  // namespace

std::unique_ptr<TComponent> ReadComponent(const TTextObject& text, const TClassRegistry& registry) {
  return TReader(registry).Read(text);
}
