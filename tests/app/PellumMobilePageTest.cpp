// End to end: the mobile entry of the real pellum. "/m" makes a session and answers its start
// page, whose script creates the full-screen form "MainmForm" with its image button; the button's
// glyph swap file lives in the session's cache folder exactly as long as the session, which ends
// when the browser reports that its window closes. A node left without sessions, and with no node
// manager, takes the next user.
#include "BrowserPlayer.h"
#include "PellumTestSupport.h"
#include "bridge/BridgeTestSupport.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pellumtest::BrowserPlayer;
using pellumtest::Pellum;
using pellumtest::PlayedAnswer;
using pellumtest::SessionList;

// Only keeps a broken program from hanging the suite. The session time-out is ten minutes, so a
// session gone within this bound was ended by its request, not by the time-out.
constexpr auto kGuard = std::chrono::seconds(60);
const std::string kNodeId = "4";

// The page's own script: the text of its last script element, which has no source.
std::string inlineScript(const std::string& Page) {
  const size_t open = Page.rfind("<script>");
  if (open == std::string::npos)
    return "";
  const size_t start = open + 8;
  const size_t close = Page.find("</script>", start);
  return close == std::string::npos ? "" : Page.substr(start, close - start);
}

// The first match of Pattern in Text; its groups, the whole match first; empty when none.
std::vector<std::string> match(const std::string& Text, const std::string& Pattern) {
  std::smatch m;
  if (!std::regex_search(Text, m, std::regex(Pattern)))
    return {};
  return std::vector<std::string>(m.begin(), m.end());
}

bool has(const std::string& Text, const std::string& Part) {
  return Text.find(Part) != std::string::npos;
}

// The browser objects of the main form's first page, by the statements that create them.
struct TMainForm {
  std::string Window, Panel, TitleBar, Button, Icon;
};

TMainForm mainForm(const std::string& Script) {
  TMainForm f;
  const std::string name = R"re(([A-Z]\w*))re";
  if (auto m =
          match(Script, name + R"re(=new Ext\.Container\(\{id:"\1_id",[^}]*fullscreen:true[^}]*\}\);)re");
      !m.empty())
    f.Window = m[1];
  if (auto m = match(
          Script, name + R"re(=new Ext\.form\.Panel\(\{id:"\1_id",flex:1,scrollable:false,hidden:true,)re"
                         R"re(style:"",fieldStyle:""\}\);\1\.nm="\1";_cdo_\(null,\1,"form",MainmForm\);)re");
      !m.empty())
    f.Panel = m[1];
  if (auto m =
          match(Script,
                name + R"re(=new Ext\.Toolbar\(\{id:"\1_id",titleAlign:"center",cls:"x-zol-window-header",)re"
                       R"re(docked:"top",height:44,title:"MainmForm",style:"",fieldStyle:""\}\);)re"
                       R"re(\1\.nm="\1";_cdo_\(null,\1,"titlebar",MainmForm\);)re");
      !m.empty())
    f.TitleBar = m[1];
  if (auto m = match(
          Script,
          name +
              R"re(=new Ext\.Button\(\{id:"\1_id",text:"ZolmBitBtn1",tabIndex:11,)re"
              R"re(icon:"(/m/cache/pellum/n\d+/res/__[0-9A-F]+\.png)",iconCls:"x-zol-btn-icon",)re"
              R"re(width:225,height:113,x:48,y:88\}\);\1\.nm="\1";_cdo_\("ZolmBitBtn1",\1,null,MainmForm\);)re");
      !m.empty()) {
    f.Button = m[1];
    f.Icon = m[2];
  }
  return f;
}

// The glyph swap files (".bmp") in a session's cache folder.
std::vector<fs::path> swapFiles(const fs::path& Folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::directory_iterator it(Folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".bmp")
      found.push_back(it->path());
  return found;
}

class PellumMobilePageTest : public pellumtest::PellumSuite {
protected:
  static void SetUpTestSuite() { Start({"/mode=node", "/node_id=" + kNodeId}); }
};

TEST_F(PellumMobilePageTest, TheStartPageCreatesTheFullScreenFormWithItsImageButton) {
  const std::set<std::string> before = SessionList(*Server, "all_sessions");
  auto page = Server->get("/m");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  const std::string id = page->header("session_id");
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(id.substr(id.size() - 1 - kNodeId.size()), "_" + kNodeId);
  std::set<std::string> after = SessionList(*Server, "all_sessions");
  EXPECT_EQ(after.erase(id), 1u);
  EXPECT_EQ(after, before);

  const std::string script = inlineScript(page->body);
  EXPECT_TRUE(has(script, "_S_ID=\"_S_ID=" + id + "\";")) << script;
  EXPECT_TRUE(has(script, "Ext.appUri=\"/m/HandleEvent\";")) << script;
  const TMainForm f = mainForm(script);
  ASSERT_FALSE(f.Window.empty()) << script;
  ASSERT_FALSE(f.Panel.empty()) << script;
  ASSERT_FALSE(f.TitleBar.empty()) << script;
  ASSERT_FALSE(f.Button.empty()) << script;
  // How the objects hang together, and the viewport report that will show the hidden panel.
  const std::string statements[] = {"_cdo_(\"MainmForm\");",
                                    "_cdo_(null," + f.Window + ",\"window\",MainmForm);",
                                    "zolVars._mFrm_=" + f.Window + ";",
                                    "ajaxRequest(" + f.Panel + ",\"vpsize\",Ext.Viewport.getSize());",
                                    f.Panel + ".add([" + f.Button + "]);",
                                    f.Panel + ".add(" + f.TitleBar + ");",
                                    f.Window + ".add(" + f.Panel + ");",
                                    "handleWinScroll(" + f.Window + ");",
                                    f.Window + ".show();"};
  for (const std::string& statement : statements)
    EXPECT_TRUE(has(script, statement)) << statement << "\n" << script;
  // The button has no handler and no modal result: nothing listens to it in the browser.
  EXPECT_FALSE(has(script, f.Button + ".on(")) << script;
  EXPECT_EQ(f.Icon.rfind("/m/cache/pellum/n" + kNodeId + "/res/", 0), 0u) << f.Icon;

  EXPECT_EQ(zoltest::NodeSyntaxErrors({{"mobile start page", script}}), "");
}

// The page script sends the close event out of the numbered order: as a beacon (a POST without
// the Ajax header) where the browser has one, else as its own Ajax request. Each case has a node
// of its own.
TEST(PellumMobileSwapFile, LivesUntilTheBrowserCloseEndsTheSession) {
  struct Case {
    const char* Label;
    const char* Method;
    const char* Headers;
  };
  const Case cases[] = {
      {"beacon", "POST", "Content-Type: text/plain;charset=UTF-8\r\nContent-Length: 0\r\n"},
      {"Ajax request", "GET", "X-Requested-With: XMLHttpRequest\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    Pellum node({"/mode=node", "/node_id=" + kNodeId});
    ASSERT_TRUE(node.ready());
    auto page = node.get("/m");
    ASSERT_TRUE(page);
    const std::string id = page->header("session_id");
    ASSERT_FALSE(id.empty()) << page->statusLine << "\n" << page->body;
    const TMainForm f = mainForm(inlineScript(page->body));
    ASSERT_FALSE(f.Panel.empty());
    const fs::path folder = fs::path(node.folder()) / "cache" / "pellum" / ("n" + kNodeId) / id;
    const std::vector<fs::path> swap = swapFiles(folder);
    ASSERT_EQ(swap.size(), 1u) << folder;
    std::string head(2, '\0');
    std::ifstream(swap[0], std::ios::binary).read(head.data(), 2);
    EXPECT_EQ(head, "BM") << swap[0];

    // The first viewport report is answered; the session and its swap file stay.
    const std::string cookie = pellumtest::SecretCookie(*page);
    ASSERT_FALSE(cookie.empty());
    BrowserPlayer browser(node.port(), id, "/m", cookie);
    const BrowserPlayer::Played vpsize =
        browser.play(browser.takeSeq(), f.Panel, "vpsize", "&width=375&height=667");
    EXPECT_EQ(vpsize.answer.kind, PlayedAnswer::Script) << vpsize.answer.raw;
    EXPECT_TRUE(SessionList(node, "all_sessions").count(id));
    EXPECT_TRUE(fs::exists(swap[0]));

    httptest::TestClient client(node.port());
    ASSERT_TRUE(client.connected());
    auto bye =
        client.request(c.Method, "/m/HandleEvent?IsEvent=1&Obj=" + f.Window + "&Evt=bclose&_S_ID=" + id,
                       c.Headers + std::string("Cookie: ") + cookie + "\r\n");
    ASSERT_TRUE(bye);
    EXPECT_EQ(bye->status, 200);
    EXPECT_TRUE(
        testsupport::Eventually([&] { return !SessionList(node, "all_sessions").count(id); }, kGuard));
    EXPECT_TRUE(SessionList(node, "freed_sessions").count(id));
    EXPECT_TRUE(testsupport::Eventually([&] { return !fs::exists(swap[0]) && !fs::exists(folder); }, kGuard))
        << swap[0];
    // No node manager has taken charge of the node: emptied, it takes the next user.
    auto next = node.get("/m");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
    EXPECT_FALSE(next->header("session_id").empty()) << next->body;
  }
}

} // namespace
