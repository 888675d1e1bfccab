#include "components/zolGUIUtils.h"

#include "platform/rtl/DateTime.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace zol;

namespace {

// The session types of these tests: "m" is mobile, "d" a second, desktop one.
bool testSessionType(const std::string& Prefix, bool& Mobile) {
  Mobile = Prefix == "m" || Prefix == "M";
  return Mobile || Prefix == "d";
}

class SessionTypes {
public:
  SessionTypes() {
    TZolSessionHooks hooks;
    hooks.SessionType = &testSessionType;
    SetZolSessionHooks(hooks);
  }
  ~SessionTypes() { SetZolSessionHooks({}); }
};

} // namespace

TEST(ZolAdjustSpecialPath, MapsAUrlBelowItsSignatureToAFileBelowTheFolder) {
  struct Case {
    const char* SRoot;
    const char* Value;
    const char* Sig;
    const char* SFolder;
    const char* Expected;
  };
  const Case cases[] = {
      {"ext\\", "/ext-6.2.0/build/ext-all.js", "/ext-6.2.0/", "", "/srv/app/ext/build/ext-all.js"},
      {"ext\\", "/EXT-6.2.0/x.js", "/ext-6.2.0/", "", "/srv/app/ext/x.js"},
      {"/fw/zol/", "/zol-1.0/a/b.css", "/zol-1.0/", "", "/fw/zol/a/b.css"},
      {"data\\", "/cache/p/x.png", "/cache/", "cache\\", "/srv/app/data/cache/p/x.png"},
      {"", "/files/x.txt", "/files/", "", ""},
      {"files\\", "/other/x.txt", "/files/", "", ""},
      {"records\\", "/records/r.urc", "records/", "", "/srv/app/records/r.urc"},
      // The result is normalised; whether it stays in its folder is for the caller to check.
      {"files\\", "/files/../key.pem", "/files/", "", "/srv/app/key.pem"},
      {"files\\", "/files//etc/passwd", "/files/", "", "/srv/app/files/etc/passwd"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zolAdjustSpecialPath("/srv/app/", c.SRoot, c.Value, c.Sig, c.SFolder), c.Expected) << c.Value;
}

TEST(ZolRemoveSessionSig, StripsEveryLeadingSessionPrefixAndReportsTheFirst) {
  SessionTypes types;
  struct Case {
    const char* Doc;
    const char* Expected;
    bool Mobile;
  };
  const Case cases[] = {
      {"/m/zolm-1.0/x.js", "/zolm-1.0/x.js", true},
      {"/M/x.js", "/x.js", true},
      {"/d/m/x.js", "/x.js", false},
      {"/m/d/x.js", "/x.js", true},
      {"/mx/y.js", "/mx/y.js", false},
      {"/m.js", "/m.js", false},
      {"/x/m/y.js", "/x/m/y.js", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    bool mobile = !c.Mobile;
    EXPECT_EQ(zolRemoveSessionSig(c.Doc, mobile), c.Expected) << c.Doc;
    EXPECT_EQ(mobile, c.Mobile) << c.Doc;
  }
}

TEST(ZolRemoveSessionSig, WithoutASessionLayerNoPrefixIsOne) {
  bool mobile = true;
  EXPECT_EQ(zolRemoveSessionSig("/m/x.js", mobile), "/m/x.js");
  EXPECT_FALSE(mobile);
}

TEST(ZolFileAge, GivesTheTimeStampOrZero) {
  testsupport::TempDir dir;
  const std::string file = dir.Path + "a.txt";
  std::ofstream(file) << "x";
  EXPECT_NEAR(zolFileAge(file), plat::Now(), 60.0 / plat::kSecsPerDay);
  EXPECT_EQ(zolFileAge(dir.Path + "missing.txt"), 0);
}
