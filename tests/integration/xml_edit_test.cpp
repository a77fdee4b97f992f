#include "integration/xml_edit.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/integration/refusals.h"

namespace {

struct TEditCase {
  const char* name;
  QByteArray before;
  std::function<void(TXmlEdit&)> edit;
  QByteArray after;
  bool again = true;  // the same edit again changes nothing
};

// Each edit changes its own bytes; the rest of the file, its indentation and line breaks,
// stays, and what is added is laid out as the file lays out its own.
TEST(XmlEdit, EditsKeepTheFilesBytes) {
  const QByteArray capacitorStyles =  // the Capacitor template's, without a final line break
      "<resources>\n\n"
      "    <style name=\"AppTheme.NoActionBarLaunch\" parent=\"Theme.SplashScreen\">\n"
      "        <item name=\"android:background\">@drawable/splash</item>\n"
      "    </style>\n"
      "</resources>";
  const TEditCase cases[] = {
      {"a value replaced in its own quotes", "<a x='1' y=\"2\"/>\n",
       [](TXmlEdit& x) { x.SetAttribute(0, "x", "it's"); }, "<a x='it&apos;s' y=\"2\"/>\n"},
      {"a value equal to the one written with an entity stays", "<a x=\"&#64;mipmap/a\"/>",
       [](TXmlEdit& x) { x.SetAttribute(0, "x", "@mipmap/a"); }, "<a x=\"&#64;mipmap/a\"/>"},
      {"an attribute added on a line of its own where they stand one a line",
       "<manifest>\n    <application\n      android:name=\".A\"\n      "
       "android:icon=\"@mipmap/a\">\n"
       "    </application>\n</manifest>\n",
       [](TXmlEdit& x) {
         x.SetAttribute(x.Find("manifest/application"), "android:roundIcon", "@mipmap/b");
       },
       "<manifest>\n    <application\n      android:name=\".A\"\n      android:icon=\"@mipmap/a\"\n"
       "      android:roundIcon=\"@mipmap/b\">\n    </application>\n</manifest>\n"},
      {"an attribute added after a space on one line",
       "<r>\n  <activity android:name=\".A\" />\n</r>",
       [](TXmlEdit& x) { x.SetAttribute(1, "android:theme", "a&b\"c"); },
       "<r>\n  <activity android:name=\".A\" android:theme=\"a&amp;b&quot;c\" />\n</r>"},
      {"a colour's value replaced, nothing else",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n"
       "    <color name=\"ic_launcher_background\">#FFFFFF</color>\n</resources>",
       [](TXmlEdit& x) {
         x.SetContent(x.Ensure("resources/color[@name='ic_launcher_background']"), "#102030");
       },
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n"
       "    <color name=\"ic_launcher_background\">#102030</color>\n</resources>"},
      {"a colour added after the last, before the closing line",
       "<resources>\n    <color name=\"a\">#FFFFFF</color>\n    <!-- ours -->\n</resources>\n",
       [](TXmlEdit& x) { x.SetContent(x.Ensure("resources/color[@name='b']"), "#000000"); },
       "<resources>\n    <color name=\"a\">#FFFFFF</color>\n    <!-- ours -->\n"
       "    <color name=\"b\">#000000</color>\n</resources>\n"},
      {"a theme item added in a file without a final line break", capacitorStyles,
       [](TXmlEdit& x) {
         x.SetContent(x.Ensure("resources/style[@name='AppTheme.NoActionBarLaunch']/"
                               "item[@name='windowSplashScreenBackground']"),
                      "@color/splash");
       },
       "<resources>\n\n"
       "    <style name=\"AppTheme.NoActionBarLaunch\" parent=\"Theme.SplashScreen\">\n"
       "        <item name=\"android:background\">@drawable/splash</item>\n"
       "        <item name=\"windowSplashScreenBackground\">@color/splash</item>\n"
       "    </style>\n"
       "</resources>"},
      {"a theme written <style/> opened to hold its first item",
       "<resources>\n    <style name=\"A\" parent=\"B\" />\n</resources>\n",
       [](TXmlEdit& x) {
         x.SetContent(x.Ensure("resources/style[@name='A']/item[@name='android:windowBackground']"),
                      "@drawable/b");
       },
       "<resources>\n    <style name=\"A\" parent=\"B\">\n"
       "        <item name=\"android:windowBackground\">@drawable/b</item>\n    </style>\n"
       "</resources>\n"},
      {"a theme added with its item, the file's tabs and CRLF kept",
       "<resources>\r\n\t<color name=\"a\">#FFF</color>\r\n</resources>\r\n",
       [](TXmlEdit& x) {
         x.SetContent(x.Ensure("resources/style[@name='S']/item[@name='i']"), "1");
       },
       "<resources>\r\n\t<color name=\"a\">#FFF</color>\r\n\t<style name=\"S\">\r\n"
       "\t\t<item name=\"i\">1</item>\r\n\t</style>\r\n</resources>\r\n"},
      {"an empty root opened", "<resources/>",
       [](TXmlEdit& x) { x.SetContent(x.Ensure("resources/color[@name='a']"), "#FFF"); },
       "<resources>\n  <color name=\"a\">#FFF</color>\n</resources>"},
      {"a child added to an element on one line with its parent", "<a><b/></a>",
       [](TXmlEdit& x) { x.AppendChild(0, "<c/>"); }, "<a><b/><c/></a>", false},
      {"an element removed with its line", "<r>\n  <a/>\n  <b/>\n</r>\n",
       [](TXmlEdit& x) { x.RemoveElement(x.Find("r/a")); }, "<r>\n  <b/>\n</r>\n", false},
      {"an element replaced", "<r><a x=\"1\">t</a></r>",
       [](TXmlEdit& x) { x.ReplaceElement(1, "<b/>"); }, "<r><b/></r>", false},
  };
  for (const TEditCase& c : cases) {
    SCOPED_TRACE(c.name);
    TXmlEdit xml(c.before);
    c.edit(xml);
    EXPECT_EQ(xml.Text().toStdString(), c.after.toStdString());
    if (!c.again) continue;
    c.edit(xml);
    EXPECT_EQ(xml.Text().toStdString(), c.after.toStdString()) << "again";
  }
}

TEST(XmlEdit, Reads) {
  const TXmlEdit xml(
      "<?xml version=\"1.0\"?>\n<!DOCTYPE r [ <!ENTITY e \"x\"> ]>\n"
      "<r xmlns:a=\"http://schemas.android.com/apk/res/android\">\n"
      "  <item name=\"@drawable/x\">a &amp; <!-- not this --><![CDATA[<b>]]>&#x41;&e;</item>\n"
      "  <item a:name='q&quot;'/>\n</r>");
  const int item = xml.Find("r/item[@name='@drawable/x']");
  ASSERT_EQ(item, 1);
  EXPECT_EQ(xml.Content(item), "a & <b>A&e;");
  EXPECT_EQ(xml.Attribute(2, "a:name"), "q\"");
  EXPECT_EQ(xml.Attribute(2, "name"), std::nullopt);
  EXPECT_EQ(xml.Find("r/item[@a:name=\"q&quot;\"]"), -1);  // values are compared unescaped
  EXPECT_EQ(xml.Find("r/item[@a:name='q\"']"), 2);
  EXPECT_EQ(xml.Find("other"), -1);
  EXPECT_EQ(xml.NamespacePrefix("http://schemas.android.com/apk/res/android"), "a");
  EXPECT_THROW(xml.Find("r/item[@name="), EArgumentException);
}

// A file that does not parse is refused with its line and kept; an edit that would break the
// file is refused and undone.
TEST(XmlEdit, RefusesWhatDoesNotParse) {
  ExpectRefusals<TXmlEdit>({
      {"<a>\n<b></a>", "line 2: </a> closes <b>"},
      {"<a x=1/>", "line 1: an attribute value without quotes"},
      {"<a x=\"<\"/>", "line 1: a '<' inside an attribute value"},
      {"", "line 1: no root element"},
      {"<a/>\n<b/>", "line 2: a second root element"},
      {"<a>\n\n", "line 1: <a> is not closed"},
      {"<a/><!-- x", "line 1: a comment without its end"},
      {"<a/>text", "line 1: text outside the root element"},
      {"<?xml version='1.0' encoding='ISO-8859-1'?><a/>",
       "line 1: the encoding iso-8859-1 is not edited"},
      {QByteArray("\xFF\xFE<\0a\0/\0>\0", 10), "line 1: UTF-16 and UTF-32 text is not edited"},
  });
  TXmlEdit xml("<r>\n  <a/>\n</r>\n");
  EXPECT_THROW(xml.ReplaceElement(1, "<b>"), EFileNotEditable);
  EXPECT_EQ(xml.Text(), "<r>\n  <a/>\n</r>\n");
  EXPECT_EQ(xml.Element(1).Name, "a");
}

}  // namespace
