// End to end: the real pellum serves files of its folders over HTTP: a framework file with its
// type, caching headers and gzip, an unchanged file with 304, a download's byte range, and the
// refusals (401 by type, 404 for what is missing or lies outside the folder asked for).
#include "PellumTestSupport.h"

#include "platform/http/HttpDate.h"
#include "support/SysTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Framework files are served under /ext- plus the build's version; kExt.substr(1) drops the
// leading slash to form the matching folder path.
const std::string kExt = std::string("/ext-") + ZOL_EXTJS_VERSION + "/";
const std::string kThemeCss = "build/classic/theme-triton/resources/theme-triton-all.css";

// Creates the parent folders first so that a file can be placed at any depth, and returns the
// path.
std::string write(const std::string& Path, const std::string& Content) {
  fs::create_directories(fs::path(Path).parent_path());
  std::ofstream(Path, std::ios::binary) << Content;
  return Path;
}

// Numbered lines stay distinct yet repetitive; 400 of them give a CSS body that gzip shrinks below
// the quarter the first test requires.
std::string text(size_t Lines, const std::string& Line) {
  std::string s;
  for (size_t i = 0; i < Lines; ++i)
    s += Line + " /* " + std::to_string(i) + " */\n";
  return s;
}

// One program for the suite, its framework folder (ZOLGUI_HOME) in a folder of the test's own.
class PellumFilesTest : public pellumtest::PellumSuite {
protected:
  // The files must exist before Start, and ZOLGUI_HOME is set only around it, so the program picks
  // up the folder while later tests run without the variable.
  static void SetUpTestSuite() {
    Framework = new testsupport::TempDir;
    write(Framework->Path + kExt.substr(1) + kThemeCss, Css);
    write(Framework->Path + kExt.substr(1) + "build/ext-all.js", "Ext={};");
    setenv("ZOLGUI_HOME", Framework->Path.c_str(), 1);
    Start({});
    unsetenv("ZOLGUI_HOME");
  }
  // The program stops first, and only then is the folder it serves from deleted.
  static void TearDownTestSuite() {
    PellumSuite::TearDownTestSuite();
    delete Framework;
  }

  static std::string folder() { return Server->folder(); }

  static inline testsupport::TempDir* Framework = nullptr;
  // One CSS body for the whole suite, compared against what the server returns.
  static inline const std::string Css = text(400, ".x-btn { color: #123456; }");
};

TEST_F(PellumFilesTest, AFrameworkFileComesWithItsTypeCachingHeadersAndGzip) {
  httptest::Response r = get(kExt + kThemeCss, "Accept-Encoding: gzip, deflate\r\n");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.header("Content-Type"), "text/css; charset=utf-8");
  EXPECT_EQ(r.header("Content-Encoding"), "gzip");
  // value_or("") turns a failed inflate into a plain mismatch.
  EXPECT_EQ(httptest::inflateBody(r.body, true).value_or(""), Css);
  EXPECT_LT(r.body.size(), Css.size() / 4);
  std::optional<int64_t> expires = plat::parseHttpDate(r.header("Expires"));
  ASSERT_TRUE(expires) << r.header("Expires");
  // Expires must be about 30 days ahead, with an hour's leeway either way.
  EXPECT_NEAR(double(*expires), double(std::time(nullptr) + 30 * 86400), 3600);
  EXPECT_TRUE(plat::parseHttpDate(r.header("Last-Modified"))) << r.header("Last-Modified");

  // Scripts are text too: typed so and compressed.
  httptest::Response script = get(kExt + "build/ext-all.js", "Accept-Encoding: gzip\r\n");
  EXPECT_EQ(script.status, 200);
  EXPECT_EQ(script.header("Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(script.header("Content-Encoding"), "gzip");
  EXPECT_EQ(httptest::inflateBody(script.body, true).value_or(""), "Ext={};");
}

TEST_F(PellumFilesTest, AnUnchangedFileIsAnswered304WithinTwoSeconds) {
  const std::string lastModified = get(kExt + kThemeCss).header("Last-Modified");
  std::optional<int64_t> stamp = plat::parseHttpDate(lastModified);
  ASSERT_TRUE(stamp) << lastModified;
  // The exact stamp the server sent means unchanged: 304 with no body.
  httptest::Response same = get(kExt + kThemeCss, "If-Modified-Since: " + lastModified + "\r\n");
  EXPECT_EQ(same.status, 304);
  EXPECT_EQ(same.body, "");
  // Three seconds past the stamp is outside the two-second window the test name allows, so the
  // full file comes back; so does an unparsable date.
  httptest::Response later =
      get(kExt + kThemeCss, "If-Modified-Since: " + plat::formatHttpDate(*stamp + 3) + "\r\n");
  EXPECT_EQ(later.status, 200);
  EXPECT_EQ(get(kExt + kThemeCss, "If-Modified-Since: tomorrow\r\n").status, 200);
}

TEST_F(PellumFilesTest, ADownloadAnswersARange) {
  const std::string content = text(40, "row");
  write(folder() + "cache/pellum/S1/$$$/report.txt", content);
  httptest::Response r =
      get("/cache/pellum/S1/$$$/report.txt", "Range: bytes=100-\r\nAccept-Encoding: gzip\r\n");
  EXPECT_EQ(r.status, 206);
  // The 40 lines are 10 of 12 bytes and 30 of 13 bytes, 510 in all, so the header reads "bytes
  // 100-509/510".
  EXPECT_EQ(r.header("Content-Range"),
            "bytes 100-" + std::to_string(content.size() - 1) + "/" + std::to_string(content.size()));
  EXPECT_EQ(r.header("Content-Encoding"), "");
  EXPECT_EQ(r.header("Content-Disposition"), "attachment");
  EXPECT_EQ(r.body, content.substr(100));
  // A range starting beyond the end is answered 416.
  EXPECT_EQ(get("/cache/pellum/S1/$$$/report.txt", "Range: bytes=99999-\r\n").status, 416);
}

TEST_F(PellumFilesTest, RefusedTypesAndMissingFilesSaySo) {
  // The .bin file exists but is refused by its type with 401, while the missing .txt gets 404.
  write(folder() + "files/data.bin", "binary");
  httptest::Response denied = get("/files/data.bin");
  EXPECT_EQ(denied.status, 401);
  EXPECT_EQ(denied.body, "<html>Access denied: data.bin.</html>");
  httptest::Response missing = get("/files/missing.txt");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, "<html>File missing.txt not found.</html>");
}

TEST_F(PellumFilesTest, NoPathLeadsOutOfItsFolderOrToWhatIsNeverServed) {
  testsupport::TempDir outside;
  write(outside.Path + "secret.txt", "outside");
  write(folder() + "key.pem", "key");
  write(folder() + "notes.txt", "the server's own folder");
  write(folder() + "docs/notes.txt", "a folder below the server's");
  write(folder() + "files/plain.txt", "plain");
  std::error_code ec;
  // Errors are ignored through ec: if the link cannot be made, link.txt is simply missing and 404
  // still holds.
  fs::create_symlink(outside.Path + "secret.txt", folder() + "files/link.txt", ec);
  std::string log;
  // Keeps the last name listed in the program's log folder, so the refused log path names a real
  // file.
  for (const auto& entry : fs::directory_iterator(folder() + "log/pellum"))
    log = entry.path().filename().string();
  ASSERT_FALSE(log.empty());
  struct Case {
    std::string Target;
    int Status;
  };
  // Paths that climb out of files, raw or percent-encoded, and the link that leads outside give
  // 404 even though their targets exist; key.pem, the log file and files at the server's root give
  // 401 even when they exist, yet a folder below the root serves its text file.
  const Case cases[] = {
      {"/files/../notes.txt", 404},
      {"/files/%2e%2e/notes.txt", 404},
      {"/files/%2E%2E%2Fnotes.txt", 404},
      {"/files/link.txt", 404},
      {"/log/pellum/" + log, 401},
      {"/key.pem", 401},
      {"/files/../key.pem", 404},
      {"/files/plain.txt", 200},
      {"/notes.txt", 401},
      {"/docs/notes.txt", 200},
      {"/missing.txt", 401},
      {"/favicon.ico", 404},
  };
  for (const Case& c : cases)
    EXPECT_EQ(get(c.Target).status, c.Status) << c.Target;
  // What every browser asks for is no refusal: the log says only that it is not there.
  const std::string logText = pellumtest::LogText(folder());
  // favicon.ico must be logged as not found, never as a denial.
  EXPECT_EQ(logText.find("Access denied: " + folder() + "favicon.ico"), std::string::npos) << logText;
  EXPECT_NE(logText.find("File not found: " + folder() + "favicon.ico"), std::string::npos) << logText;
  // The executable's name holds no ".": it never reaches the file road, and whatever answers
  // it, the program is not sent.
  EXPECT_NE(get("/pellum").body.substr(0, 4), std::string("\x7f") + "ELF");
}

} // namespace
