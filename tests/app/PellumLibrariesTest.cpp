// End to end: the real pellum serves the browser-side libraries the install step lays out in the
// checkout's web/ (Ext JS and the jQuery plug-ins) under the names the start pages use, byte for
// byte, with their types, and compressed when the client asks and the type is text; a crowd of
// browsers behind one address that asks for them all at once gets every one.
#include "PellumTestSupport.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kWeb = std::string(ZOL_SOURCE_DIR) + "/web/";
const std::string kExt = std::string("ext-") + ZOL_EXTJS_VERSION + "/";

// The framework's version as the program gives it (four parts), which names the zol folder's URL.
std::string frameworkVersion() {
  std::vector<std::string> parts = plat::SplitString(ZOL_VERSION, ".");
  parts.resize(4, "0");
  return parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3];
}

std::string readFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class PellumLibrariesTest : public pellumtest::PellumSuite {
protected:
  static void SetUpTestSuite() {
    setenv("ZOLGUI_HOME", kWeb.c_str(), 1);
    Start({});
  }
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kWeb + kExt + "build/ext-all.js"))
        << kWeb << kExt << " is missing: scripts/install-deps.sh lays it out";
    PellumSuite::SetUp();
  }
};

TEST_F(PellumLibrariesTest, EveryLibraryIsServedUnderItsPageNameWithItsTypeAndGzipForText) {
  const std::string zol = "zol-" + frameworkVersion() + "/";
  struct Case {
    std::string Url;  // below the server's root
    std::string File; // below web/
    std::string Type;
    bool Gzip;
  };
  const std::string js = "text/javascript; charset=utf-8";
  const std::string watermark = "build/classic/theme-classic/resources/ext/ext-watermark/";
  const Case cases[] = {
      {kExt + "build/ext-all.js", kExt + "build/ext-all.js", js, true},
      {kExt + "build/ext-modern-all.js", kExt + "build/ext-modern-all.js", js, true},
      {kExt + "build/classic/locale/locale-de.js", kExt + "build/classic/locale/locale-de.js", js, true},
      {kExt + "build/modern/theme-triton/resources/theme-triton-all.css",
       kExt + "build/modern/theme-triton/resources/theme-triton-all.css", "text/css; charset=utf-8", true},
      {kExt + "build/classic/theme-triton/resources/theme-triton-all.css",
       kExt + "build/classic/theme-triton/resources/theme-triton-all.css", "text/css; charset=utf-8", true},
      {kExt + "build/classic/theme-triton/theme-triton.js",
       kExt + "build/classic/theme-triton/theme-triton.js", js, true},
      {kExt + watermark + "selection.json", kExt + watermark + "selection.json", "application/json", true},
      {kExt + watermark + "fonts/ext-watermark.svg", kExt + watermark + "fonts/ext-watermark.svg",
       "image/svg+xml", true},
      {kExt + "build/modern/theme-triton/resources/images/togglebg.png",
       kExt + "build/modern/theme-triton/resources/images/togglebg.png", "image/png", false},
      {zol + "jQuery/jquery-1.11.2.min.js", "zol/jQuery/jquery-1.11.2.min.js", js, true},
      {zol + "jQuery/MaskedInput/jquery.inputmask.min.js", "zol/jQuery/MaskedInput/jquery.inputmask.min.js",
       js, true},
      {zol + "jQuery/autoNumeric/autoNumeric-1.9.35.js", "zol/jQuery/autoNumeric/autoNumeric-1.9.35.js", js,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Url);
    const std::string content = readFile(kWeb + c.File);
    ASSERT_FALSE(content.empty()) << kWeb + c.File << " is missing: scripts/install-deps.sh lays it out";

    httptest::Response plain = get("/" + c.Url);
    EXPECT_EQ(plain.status, 200);
    EXPECT_EQ(plain.header("Content-Type"), c.Type);
    EXPECT_EQ(plain.header("Content-Encoding"), "");
    EXPECT_TRUE(plain.body == content) << "the body differs from " << c.File;

    httptest::Response packed = get("/" + c.Url, "Accept-Encoding: gzip, deflate\r\n");
    EXPECT_EQ(packed.status, 200);
    EXPECT_EQ(packed.header("Content-Type"), c.Type);
    if (c.Gzip) {
      EXPECT_EQ(packed.header("Content-Encoding"), "gzip");
      EXPECT_TRUE(httptest::inflateBody(packed.body, true).value_or("") == content)
          << "the inflated body differs from " << c.File;
    } else {
      EXPECT_EQ(packed.header("Content-Encoding"), "");
      EXPECT_TRUE(packed.body == content) << "the body differs from " << c.File;
    }
  }
}

// 30 browsers behind one address (an office, a proxy) open the page together: six connections
// each, more than an address may have served at once. Those past it are served in turn, none
// refused or reset; three such crowds one after another.
TEST_F(PellumLibrariesTest, ACrowdBehindOneAddressGetsEveryFileOfThePageInTurn) {
  const httptest::Response page = get("/m");
  ASSERT_EQ(page.status, 200);
  const std::vector<std::string> files = pellumtest::PageFiles(page.body);
  ASSERT_GE(files.size(), 5u) << page.body.substr(0, 2000);

  constexpr int kConnections = 180;
  for (int crowd = 0; crowd < 3; ++crowd) {
    SCOPED_TRACE(crowd);
    std::vector<std::unique_ptr<httptest::TestClient>> clients;
    for (int i = 0; i < kConnections; ++i) {
      clients.push_back(std::make_unique<httptest::TestClient>(port()));
      ASSERT_TRUE(clients.back()->connected()) << i;
      ASSERT_TRUE(clients.back()->send("GET " + files[i % files.size()] + " HTTP/1.1\r\nHost: crowd\r\n\r\n"))
          << i;
    }
    // An answer that does not come whole (the connection reset or closed before its end) is none.
    std::map<std::string, int> outcomes;
    for (auto& c : clients) {
      const std::optional<httptest::Response> r = c->readResponse();
      ++outcomes[r ? std::to_string(r->status) : "none"];
    }
    EXPECT_EQ(outcomes, (std::map<std::string, int>{{"200", kConnections}}));
  }
}

} // namespace
