#include "integration/html_edit.h"

#include <gtest/gtest.h>

#include "tests/integration/refusals.h"

namespace {

TEST(HtmlEdit, KeepsOneBlockInTheHead) {
  const QByteArrayList tags = {"<link rel=\"icon\" href=\"/favicon.ico\" sizes=\"32x32\">",
                               "<link rel=\"apple-touch-icon\" href=\"/apple-touch-icon.png\">"};
  const struct {
    const char* name;
    QByteArray before;
    QByteArray after;
  } cases[] = {
      {"inserted before </head>, indented as the head's tags, CRLF kept",
       "<!doctype html>\r\n<html>\r\n  <head>\r\n    <title>A</title>\r\n  </head>\r\n"
       "<body></body>\r\n</html>\r\n",
       "<!doctype html>\r\n<html>\r\n  <head>\r\n    <title>A</title>\r\n"
       "    <!-- vantelo -->\r\n    <link rel=\"icon\" href=\"/favicon.ico\" sizes=\"32x32\">\r\n"
       "    <link rel=\"apple-touch-icon\" href=\"/apple-touch-icon.png\">\r\n"
       "    <!-- /vantelo -->\r\n  </head>\r\n<body></body>\r\n</html>\r\n"},
      {"a block replaced as a whole, the rest kept",
       "<HTML><Head>\n\t<meta charset=\"utf-8\">\n\t<!-- vantelo -->\n\t<link rel=\"old\">\n"
       "\t<!-- /vantelo -->\n\t<title>t</title>\n</HEAD></HTML>",
       "<HTML><Head>\n\t<meta charset=\"utf-8\">\n\t<!-- vantelo -->\n"
       "\t<link rel=\"icon\" href=\"/favicon.ico\" sizes=\"32x32\">\n"
       "\t<link rel=\"apple-touch-icon\" href=\"/apple-touch-icon.png\">\n"
       "\t<!-- /vantelo -->\n\t<title>t</title>\n</HEAD></HTML>"},
      {"a head on one line", "<html><head><title>t</title></head></html>",
       "<html><head><title>t</title>\n  <!-- vantelo -->\n"
       "  <link rel=\"icon\" href=\"/favicon.ico\" sizes=\"32x32\">\n"
       "  <link rel=\"apple-touch-icon\" href=\"/apple-touch-icon.png\">\n"
       "  <!-- /vantelo -->\n</head></html>"},
      {"a <head> in a script or comment is no head",
       "<html>\n<!-- <head></head> -->\n<head>\n<script>x = "
       "\"</head>\";</script>\n</head>\n</html>\n",
       "<html>\n<!-- <head></head> -->\n<head>\n<script>x = \"</head>\";</script>\n"
       "<!-- vantelo -->\n<link rel=\"icon\" href=\"/favicon.ico\" sizes=\"32x32\">\n"
       "<link rel=\"apple-touch-icon\" href=\"/apple-touch-icon.png\">\n<!-- /vantelo -->\n"
       "</head>\n</html>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THtmlEdit html(c.before);
    html.SetBlock(tags);
    EXPECT_EQ(html.Text().toStdString(), c.after.toStdString());
    EXPECT_EQ(html.Block(), tags);
    THtmlEdit again(html.Text());
    again.SetBlock(tags);
    EXPECT_EQ(again.Text().toStdString(), c.after.toStdString()) << "again";
  }
  // Removing the block gives the page back as it was.
  THtmlEdit html(cases[0].after);
  html.RemoveBlock();
  EXPECT_EQ(html.Text().toStdString(), cases[0].before.toStdString());
  EXPECT_EQ(html.Block(), std::nullopt);
}

TEST(HtmlEdit, FindsThePagesOwnIconLinks) {
  const THtmlEdit html(
      "<head>\n<title>Caf\xC3\xA9 \xE2\x98\x95</title>\n<link rel=\"stylesheet\" "
      "href=\"a.css\">\n<LINK REL='Shortcut Icon' href=a.ico>\n"
      "<!-- <link rel=\"icon\" href=\"old.png\"> -->\n<link href=\"t.png\" rel=apple-touch-icon>\n"
      "<!-- vantelo -->\n<link rel=\"icon\" href=\"favicon.ico\">\n<!-- /vantelo -->\n</head>\n"
      "<body><link rel=\"icon\" href=\"b.png\"></body>");
  EXPECT_EQ(html.OwnIconLinks(), QByteArrayList({"<LINK REL='Shortcut Icon' href=a.ico>",
                                                 "<link href=\"t.png\" rel=apple-touch-icon>"}));
}

TEST(HtmlEdit, RefusesAPageItCannotPlaceTheBlockIn) {
  ExpectRefusals<THtmlEdit>({
      {"<html><body></body></html>", "line 1: no <head>"},
      {"<html>\n<head>\n<title>t</title>\n<body>", "line 2: no </head>"},
      {"<head></head>\n<!-- vantelo --><!-- /vantelo -->",
       "line 2: Vantelo's block outside <head>"},
      {"<head>\n<!-- vantelo -->\n</head>", "line 2: Vantelo's block without its end"},
      {"<head><!-- /vantelo --></head>", "line 1: Vantelo's block marked out of order"},
      {"<head><!-- vantelo --><!-- /vantelo --><!-- vantelo --><!-- /vantelo --></head>",
       "line 1: Vantelo's block marked out of order"},
      {"<head><script>never closed</head>", "line 1: a script or style without its end"},
  });
}

}  // namespace
