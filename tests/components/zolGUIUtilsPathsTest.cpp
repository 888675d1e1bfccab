/*
 * Checks three path helpers against fixed tables. zolAdjustSpecialPath turns a URL below a
 * signature into a file path below a root folder. zolRemoveSessionSig strips registered session
 * prefixes off a document path and reports the class of the first one. zolFileAge reads a file's
 * time stamp. The session registry is process-wide, so SessionTypes registers "m" and "d" in its
 * constructor and removes them in its destructor, and only the test that builds one sees them.
 */
#include "components/zolGUIUtils.h"

#include "components/session_classes.h"
#include "platform/rtl/DateTime.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace zol;

namespace {

// Session classes of these tests, registered for "m" (mobile) and "d" (desktop) while a test
// runs: any two distinct classes will do.
class TTestmSession : public plat::TObject {
  PLAT_CLASS(TTestmSession, plat::TObject)
};
class TTestdSession : public plat::TObject {
  PLAT_CLASS(TTestdSession, plat::TObject)
};
PLAT_IMPLEMENT_CLASS(TTestmSession, plat::TObject)
PLAT_IMPLEMENT_CLASS(TTestdSession, plat::TObject)

class SessionTypes {
public:
  SessionTypes() {
    // Clears whatever class "m" held before the test, so the test's own class is the one
    // registered.
    RemoveSessionClassType("m");
    AddSessionClassType("m", TTestmSession::StaticClass(), true);
    AddSessionClassType("d", TTestdSession::StaticClass(), false);
  }
  ~SessionTypes() {
    RemoveSessionClassType("m");
    RemoveSessionClassType("d");
  }
};

} // namespace

// Every case passes "/srv/app/" as the base. A root ending in a backslash is relative and is
// joined to the base with its backslashes read as slashes, so "ext\\" and
// "/ext-6.2.0/build/ext-all.js" give "/srv/app/ext/build/ext-all.js". A root starting with "/" is
// used alone, and the folder goes between the root and the rest, as in
// "/srv/app/data/cache/p/x.png". An empty root, or a value lacking the whole signature including
// its last slash, gives "". A signature with no leading slash matches with or without one.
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
      {"records\\", "/Records/r.urc", "records/", "", "/srv/app/records/r.urc"},
      {"records\\", "records/r.urc", "records/", "", "/srv/app/records/r.urc"},
      // Only the value's case is folded, and only where the signature lies: the rest keeps its own.
      {"/fw/zol/", "/Zol-1.0/A/B.css", "/zol-1.0/", "", "/fw/zol/A/B.css"},
      {"/fw/ext/", "/ext-6.2.0/x.js", "/Ext-6.2.0/", "", ""},
      {"/fw/zol/", "/zol-1.0", "/zol-1.0/", "", ""},
      {"/fw/zol/", "/zol-1.0x/a.js", "/zol-1.0/", "", ""},
      {"/fw/zol/", "/ZOL-1.0/../../etc/passwd", "/zol-1.0/", "", "/etc/passwd"},
      // A non-ASCII letter is no spelling of an ASCII one.
      {"/fw/zol/", "/zol-1.0/\xC3\x84.css", "/zol-1.0/", "", "/fw/zol/\xC3\x84.css"},
      {"/fw/pk/",
       "/zolpac\xE2\x84\xAA"
       "ages/a.css",
       "/zolpackages/", "", ""},
      // The result is normalised; whether it stays in its folder is for the caller to check.
      {"files\\", "/files/../key.pem", "/files/", "", "/srv/app/key.pem"},
      {"files\\", "/files//etc/passwd", "/files/", "", "/srv/app/files/etc/passwd"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zolAdjustSpecialPath("/srv/app/", c.SRoot, c.Value, c.Sig, c.SFolder), c.Expected) << c.Value;
}

TEST(ZolRemoveSessionSig, StripsEveryLeadingSessionPrefixAndReportsTheFirst) {
  SessionTypes types;
  const plat::TClass m = TTestmSession::StaticClass(), d = TTestdSession::StaticClass();
  struct Case {
    const char* Doc;
    const char* Expected;
    plat::TClass App;
  };
  const Case cases[] = {
      {"/m/zolm-1.0/x.js", "/zolm-1.0/x.js", m},
      {"/M/x.js", "/x.js", m},
      {"/d/m/x.js", "/x.js", d},
      {"/m/d/x.js", "/x.js", m},
      {"/mx/y.js", "/mx/y.js", nullptr},
      {"/m.js", "/m.js", nullptr},
      {"/x/m/y.js", "/x/m/y.js", nullptr},
      {"", "", nullptr},
  };
  for (const Case& c : cases) {
    // Starting from d lets the nullptr cases prove that the class is cleared when nothing is
    // stripped.
    plat::TClass app = d;
    EXPECT_EQ(zolRemoveSessionSig(c.Doc, app), c.Expected) << c.Doc;
    EXPECT_EQ(app, c.App) << c.Doc;
  }
}

TEST(ZolRemoveSessionSig, AnUnregisteredPrefixIsPartOfThePath) {
  plat::TClass app = nullptr;
  EXPECT_EQ(zolRemoveSessionSig("/q/x.js", app), "/q/x.js");
  EXPECT_EQ(app, nullptr);
}

// The age is a date-time in days, like plat::Now, so a tolerance of 60/kSecsPerDay is one minute.
TEST(ZolFileAge, GivesTheTimeStampOrZero) {
  testsupport::TempDir dir;
  const std::string file = dir.Path + "a.txt";
  std::ofstream(file) << "x";
  EXPECT_NEAR(zolFileAge(file), plat::Now(), 60.0 / plat::kSecsPerDay);
  EXPECT_EQ(zolFileAge(dir.Path + "missing.txt"), 0);
}
