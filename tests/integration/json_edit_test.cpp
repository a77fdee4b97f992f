#include "integration/json_edit.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <functional>

#include "tests/integration/refusals.h"

namespace {

// The asset catalog's own layout: two spaces and " : ".
const QByteArray Catalog =
    "{\n  \"images\" : [\n    {\n      \"filename\" : \"AppIcon-512@2x.png\",\n"
    "      \"idiom\" : \"universal\",\n      \"size\" : \"1024x1024\"\n    }\n  ],\n"
    "  \"info\" : {\n    \"author\" : \"xcode\",\n    \"version\" : 1\n  }\n}";

TEST(JsonEdit, EditsKeepTheFilesBytes) {
  const struct {
    const char* name;
    QByteArray before;
    std::function<void(TJsonEdit&)> edit;
    QByteArray after;
    bool again = true;
  } cases[] = {
      {"a value replaced", "{\"a\": 1, \"b\":\t\"x\"}\n",
       [](TJsonEdit& j) { j.Set({"b"}, QJsonValue("y")); }, "{\"a\": 1, \"b\":\t\"y\"}\n"},
      {"an equal value written otherwise stays", "{\"a\": 1.0, \"b\": \"\\u0041\"}",
       [](TJsonEdit& j) {
         j.Set({"a"}, QJsonValue(1));
         j.Set({"b"}, QJsonValue("A"));
       },
       "{\"a\": 1.0, \"b\": \"\\u0041\"}"},
      {"keys and objects on the way added as the file indents (tabs)",
       "{\n\t\"expo\": {\n\t\t\"name\": \"A\"\n\t}\n}\n",
       [](TJsonEdit& j) {
         j.Set({"expo", "android", "adaptiveIcon", "foregroundImage"}, QJsonValue("./f.png"));
       },
       "{\n\t\"expo\": {\n\t\t\"name\": \"A\",\n\t\t\"android\": {\n\t\t\t\"adaptiveIcon\": {\n"
       "\t\t\t\t\"foregroundImage\": \"./f.png\"\n\t\t\t}\n\t\t}\n\t}\n}\n"},
      {"an entry appended as its neighbours are, with the catalog's ' : '", Catalog,
       [](TJsonEdit& j) {
         j.Append({"images"},
                  QByteArray("{\"idiom\":\"universal\",\"appearances\":[{\"appearance\":"
                             "\"luminosity\",\"value\":\"dark\"}]}"));
       },
       "{\n  \"images\" : [\n    {\n      \"filename\" : \"AppIcon-512@2x.png\",\n"
       "      \"idiom\" : \"universal\",\n      \"size\" : \"1024x1024\"\n    },\n"
       "    {\n      \"idiom\" : \"universal\",\n      \"appearances\" : [\n        {\n"
       "          \"appearance\" : \"luminosity\",\n          \"value\" : \"dark\"\n        }\n"
       "      ]\n    }\n  ],\n"
       "  \"info\" : {\n    \"author\" : \"xcode\",\n    \"version\" : 1\n  }\n}",
       false},
      {"a web manifest's entries on one line each stay so; CRLF kept",
       "{\r\n  \"icons\": [\r\n    { \"src\": \"a.png\", \"sizes\": \"48x48\" }\r\n  ]\r\n}\r\n",
       [](TJsonEdit& j) {
         j.Append({"icons"}, QByteArray("{\"src\":\"b.png\",\"purpose\":\"maskable\"}"));
       },
       "{\r\n  \"icons\": [\r\n    { \"src\": \"a.png\", \"sizes\": \"48x48\" },\r\n"
       "    { \"src\": \"b.png\", \"purpose\": \"maskable\" }\r\n  ]\r\n}\r\n",
       false},
      {"an empty array filled", "{\n    \"icons\": []\n}",
       [](TJsonEdit& j) { j.Append({"icons"}, QByteArray("{\"src\":\"a.png\"}")); },
       "{\n    \"icons\": [\n        {\n            \"src\": \"a.png\"\n        }\n    ]\n}",
       false},
      {"an empty object and array written as such", "{\"name\": \"x\"}",
       [](TJsonEdit& j) { j.Append({"plugins"}, QByteArray("[\"splash\", {}, []]")); },
       "{\"name\": \"x\", \"plugins\": [[\"splash\", {}, []]]}", false},
      {"an array made where missing", "{\"name\": \"x\"}",
       [](TJsonEdit& j) { j.Append({"icons"}, QByteArray("\"a\"")); },
       "{\"name\": \"x\", \"icons\": [\"a\"]}", false},
      {"an entry of an array in the path replaced",
       "{\n  \"plugins\": [\n    [\"splash\", {\"image\": \"a.png\"}]\n  ]\n}\n",
       [](TJsonEdit& j) {
         j.Set({"plugins", "[0]", "[1]", "image"}, QJsonValue("b.png"));
         j.Set({"plugins", "[0]", "[1]", "dark"}, QByteArray("{\"image\":\"c.png\"}"));
       },
       "{\n  \"plugins\": [\n    [\"splash\", {\"image\": \"b.png\", \"dark\": {\"image\": "
       "\"c.png\"}}]\n  ]\n}\n"},
      {"an entry removed with its separator, first and middle", "[\n  1,\n  2,\n  3\n]",
       [](TJsonEdit& j) {
         j.Remove({"[1]"});
         j.Remove({"[0]"});
       },
       "[\n  3\n]", false},
      {"the last member removed leaves its object empty", "{\"a\": {\"b\": 1}}",
       [](TJsonEdit& j) {
         j.Remove({"a", "b"});
       },
       "{\"a\": {}}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TJsonEdit json(c.before);
    c.edit(json);
    EXPECT_EQ(json.Text().toStdString(), c.after.toStdString());
    if (!c.again) continue;
    c.edit(json);
    EXPECT_EQ(json.Text().toStdString(), c.after.toStdString()) << "again";
  }
}

TEST(JsonEdit, ReadsAndRefuses) {
  const TJsonEdit json("\xEF\xBB\xBF{\"a\": [1, {\"b\": true}], \"a\": [2]}");
  EXPECT_EQ(json.Value({"a", "[0]"}), QJsonValue(2));  // the last of a key written twice
  EXPECT_EQ(json.Size({"a"}), 1);
  EXPECT_EQ(json.Size({"x"}), -1);
  EXPECT_EQ(json.Value({"a", "[1]"}), std::nullopt);

  ExpectRefusals<TJsonEdit>({
      {"{\"a\": 1,}", "line 1: a key expected"},
      {"{\n// note\n\"a\": 1}", "line 2: a key expected"},
      {"[1 2]", "line 1: ',' or ']' expected"},
      {"{\"a\": tru}", "line 1: a value expected"},
      {"\"a\nb\"", "line 1: a control character inside a string"},
      {"{} {}", "line 1: text after the JSON value"},
      {QByteArray(300, '[') + QByteArray(300, ']'), "line 1: values nested too deeply"},
      {"", "line 1: a value expected"},
  });
  TJsonEdit edit("{\"a\": \"text\", \"b\": [1]}");
  EXPECT_THROW(edit.Set({"a", "b"}, QJsonValue(1)), EFileNotEditable);
  EXPECT_THROW(edit.Append({"a"}, QJsonValue(1)), EFileNotEditable);
  EXPECT_THROW(edit.Set({"b", "[3]"}, QJsonValue(1)), EArgumentException);
  EXPECT_THROW(edit.Set({"c"}, QByteArray("{bad")), EArgumentException);
  EXPECT_EQ(edit.Text(), "{\"a\": \"text\", \"b\": [1]}");
}

}  // namespace
