#include "shells/desktop/assets.hpp"

#include <array>
#include <string>

#include <gtest/gtest.h>

namespace brivel::desktop {
namespace {

const unsigned char kIndex[] = {'<', 'h', '1', '>'};
// A NUL sits inside the script, and sizeof gives 6, so the check at 442 proves bytes are taken by
// length and not cut at a terminator.
const unsigned char kScript[] = {'x', '(', ')', ';', 0, 'y'};
// Entries are listed in path order ("assets/…" before "index.html"), the same order the built
// table is required to keep at 460.
const std::array<EmbeddedFile, 2> kFiles{{
    {"assets/index.js", kScript, sizeof kScript},
    {"index.html", kIndex, sizeof kIndex},
}};

TEST(MimeTypeTest, ScriptsAreServedAsJavaScript) {
  EXPECT_EQ(mime_type_for("assets/index.js"), "text/javascript");
  EXPECT_EQ(mime_type_for("worker.mjs"), "text/javascript");
}

TEST(MimeTypeTest, EachFrontEndFileKindHasItsType) {
  EXPECT_EQ(mime_type_for("index.html"), "text/html");
  EXPECT_EQ(mime_type_for("assets/index.css"), "text/css");
  EXPECT_EQ(mime_type_for("icon.svg"), "image/svg+xml");
  EXPECT_EQ(mime_type_for("manifest.json"), "application/json");
  EXPECT_EQ(mime_type_for("fonts/inter.woff2"), "font/woff2");
  EXPECT_EQ(mime_type_for("logo.png"), "image/png");
}

TEST(MimeTypeTest, ExtensionsAreCaseInsensitive) {
  EXPECT_EQ(mime_type_for("LOGO.PNG"), "image/png");
  EXPECT_EQ(mime_type_for("App.Js"), "text/javascript");
}

TEST(MimeTypeTest, UnknownOrMissingExtensionIsOctetStream) {
  EXPECT_EQ(mime_type_for("data.bin"), "application/octet-stream");
  EXPECT_EQ(mime_type_for("LICENSE"), "application/octet-stream");
  // A dot in a folder name is not an extension of the file.
  EXPECT_EQ(mime_type_for("v1.2/README"), "application/octet-stream");
}

TEST(FindAssetTest, RootAndEmptyPathAreTheIndexPage) {
  for (std::string path : {"/", ""}) {
    auto asset = find_asset(kFiles, path);
    ASSERT_TRUE(asset) << path;
    EXPECT_EQ(asset->path, "index.html");
    EXPECT_EQ(asset->bytes, "<h1>");
    EXPECT_EQ(asset->mime_type, "text/html");
  }
}

TEST(FindAssetTest, FindsNestedFilesWithAllTheirBytes) {
  auto asset = find_asset(kFiles, "/assets/index.js");
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->bytes, std::string("x();\0y", 6));
  EXPECT_EQ(asset->mime_type, "text/javascript");
}

// No path is normalised: "..", a doubled slash, a different case and a bare folder each miss, even
// where a real file lies behind them.
TEST(FindAssetTest, OnlyExactPathsAreFound) {
  EXPECT_FALSE(find_asset(kFiles, "/missing.js"));
  EXPECT_FALSE(find_asset(kFiles, "/assets/../index.html"));
  EXPECT_FALSE(find_asset(kFiles, "//index.html"));
  EXPECT_FALSE(find_asset(kFiles, "/ASSETS/index.js"));
  EXPECT_FALSE(find_asset(kFiles, "/assets/"));
}

TEST(EmbeddedFilesTest, TheBuiltFrontEndHasAnIndexPageAndIsSorted) {
  auto files = embedded_files();
  ASSERT_FALSE(files.empty());
  auto index = find_asset("/");
  ASSERT_TRUE(index);
  EXPECT_NE(index->bytes.find("<html"), std::string_view::npos);
  // Strict less-than also rules out two entries with the same path.
  for (std::size_t i = 1; i < files.size(); ++i) {
    EXPECT_LT(files[i - 1].path, files[i].path);
  }
}

TEST(AppUriTest, TheApplicationOriginAndItsPathsAreInside) {
  EXPECT_TRUE(is_app_uri("brivel://app"));
  EXPECT_TRUE(is_app_uri("brivel://app/"));
  EXPECT_TRUE(is_app_uri("brivel://app/index.html#/tasks"));
  EXPECT_TRUE(is_app_uri("brivel://app?x=1"));
}

TEST(AppUriTest, OtherHostsSchemesAndLookalikesAreOutside) {
  EXPECT_FALSE(is_app_uri("brivel://application/index.html"));
  EXPECT_FALSE(is_app_uri("brivel://app.example.org/"));
  EXPECT_FALSE(is_app_uri("brivel://app@evil/"));
  EXPECT_FALSE(is_app_uri("brivel://other/"));
  EXPECT_FALSE(is_app_uri("https://app/"));
  EXPECT_FALSE(is_app_uri("about:blank"));
  EXPECT_FALSE(is_app_uri(""));
}

// The policy is matched as text, so the separators and the final directive's position are part of
// what is checked.
TEST(ContentSecurityPolicyTest, ScriptsComeOnlyFromTheApplication) {
  std::string_view csp = kContentSecurityPolicy;
  EXPECT_NE(csp.find("script-src 'self';"), std::string_view::npos);
  EXPECT_EQ(csp.find("unsafe-eval"), std::string_view::npos);
  EXPECT_NE(csp.find("connect-src brivel: brivel://app;"), std::string_view::npos);
  EXPECT_NE(csp.find("object-src 'none'"), std::string_view::npos);
  EXPECT_TRUE(csp.ends_with("form-action 'none'"));
}

}  // namespace
}  // namespace brivel::desktop
