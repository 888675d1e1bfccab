/*
 * Decodes the program's registered form resources with the platform reader into plain Node trees
 * and checks them against expected values. The fixture registers the resources once for the suite.
 * resourceBytes finds a resource by name, and decode wraps its bytes in a stream and reader and
 * consumes the signature. node and value then walk the binary object format recursively. One test
 * converts each resource between binary and its .dfm source text in both directions; the others
 * check the main form and its button's bitmap headers, and the two modules' settings.
 */
#include "app/FormResources.h"

#include "platform/rtl/Stream.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace plat;

namespace {

// An object of a resource as its class, name, property values (as text; binary data as its
// bytes; collections as "<>" when empty) and children, without any class of the program.
using Props = std::vector<std::pair<std::string, std::string>>;

// Values keep the order in which the stream lists the properties, so comparing them with a Props
// list is order-sensitive.
struct Node {
  std::string Class;
  std::string Name;
  Props Values;
  std::vector<Node> Children;
};

// Reads one property value, chosen by the tag NextValue peeks at, and renders it as text: integers
// of any width as decimal, every string kind as read, and identifiers such as False or an enum
// name through the default branch.
std::string value(TReader& r) {
  switch (r.NextValue()) {
  case vaInt8:
  case vaInt16:
  case vaInt32:
  case vaInt64:
    return std::to_string(r.ReadInt64());
  case vaString:
  case vaLString:
  case vaWString:
  case vaUTF8String:
    return r.ReadString();
  // The tag is consumed, then a 4-byte little-endian length assembled byte by byte, then that many
  // raw bytes; the glyph's data comes back as a 16442-byte string this way.
  case vaBinary: {
    r.ReadValue();
    uint8_t len[4];
    r.Read(len, 4);
    std::string bytes(size_t(len[0] | len[1] << 8 | len[2] << 16 | len[3] << 24), '\0');
    r.Read(bytes.data(), int64_t(bytes.size()));
    return bytes;
  }
  // A set is a run of member names ended by an empty name, joined with ", " inside brackets: no
  // members give "[]", one gives "[sslvTLSv1_1]".
  case vaSet: {
    r.ReadValue();
    std::string out = "[";
    for (std::string m = r.ReadStr(); !m.empty(); m = r.ReadStr())
      out += (out.size() > 1 ? ", " : "") + m;
    return out + "]";
  }
  // Rendered as "<>" so that TitleButtons, Bindings and MonitoredKeys.Keys can be compared as
  // text.
  case vaCollection:
    r.ReadValue();
    r.ReadListEnd(); // only empty collections here
    return "<>";
  default:
    return r.ReadIdent();
  }
}

// Reads one object recursively: the prefix (its flags and position are not used), then class and
// name, then name/value pairs up to the first list end, then child objects up to the second;
// nested properties arrive as single dotted names such as SSL.SSLOptions.CertFile.
Node node(TReader& r) {
  Node n;
  TFilerFlags flags;
  int position = 0;
  r.ReadPrefix(flags, position);
  n.Class = r.ReadStr();
  n.Name = r.ReadStr();
  while (!r.EndOfList()) {
    std::string name = r.ReadStr();
    n.Values.emplace_back(name, value(r));
  }
  r.ReadListEnd();
  while (!r.EndOfList())
    n.Children.push_back(node(r));
  r.ReadListEnd();
  return n;
}

// A missing resource fails the current test without stopping it and yields an empty string, so the
// caller still runs.
std::string resourceBytes(const char* name) {
  const TResourceData* data = FindResource(name);
  EXPECT_NE(data, nullptr) << name;
  return data ? std::string(reinterpret_cast<const char*>(data->Data), data->Size) : "";
}

// The signature must be consumed before the first object prefix can be read.
Node decode(const char* name) {
  TAutoFree<TStringStream> in(NewObject<TStringStream>(resourceBytes(name)));
  TAutoFree<TReader> reader(NewObject<TReader>(in.get(), 4096));
  reader->ReadSignature();
  return node(*reader);
}

// memcpy avoids an unaligned read; the value comes out in host order, so the expected numbers
// assume a little-endian host, matching the bitmap's little-endian fields.
uint32_t le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}
uint16_t le16(const std::string& s, size_t at) {
  uint16_t v = 0;
  std::memcpy(&v, s.data() + at, 2);
  return v;
}

// Registration must happen before any test calls FindResource, so it runs once when the suite
// starts.
class FormResources : public ::testing::Test {
protected:
  static void SetUpTestSuite() { pellum::RegisterFormResources(); }
};

} // namespace

TEST_F(FormResources, TextAndEmbeddedBinaryConvertIntoEachOther) {
  struct Case {
    const char* name;
    const char* file;
  };
  // Each resource name is paired with the .dfm file under src/app of the source tree that it must
  // match.
  for (Case c : {Case{"TZOLSERVERMODULE", "ServerModule.dfm"}, Case{"TZOLMAINMODULE", "MainModule.dfm"},
                 Case{"TMAINMFORM", "Mainm.dfm"}}) {
    SCOPED_TRACE(c.name);
    std::ifstream file(std::string(ZOL_SOURCE_DIR) + "/src/app/" + c.file, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // A missing or unreadable file stops the case here instead of being compared as empty text.
    ASSERT_FALSE(text.str().empty());

    TAutoFree<TStringStream> binary(NewObject<TStringStream>(resourceBytes(c.name)));
    TAutoFree<TStringStream> back(NewObject<TStringStream>(String()));
    // Binary to text must reproduce the source file byte for byte, including formatting and line
    // endings.
    ObjectBinaryToText(binary.get(), back.get());
    EXPECT_EQ(back->DataString(), text.str());

    TAutoFree<TStringStream> source(NewObject<TStringStream>(text.str()));
    TAutoFree<TStringStream> again(NewObject<TStringStream>(String()));
    // Text back to binary must then give exactly the registered bytes.
    ObjectTextToBinary(source.get(), again.get());
    EXPECT_EQ(again->DataString(), resourceBytes(c.name));
  }
}

TEST_F(FormResources, MainFormHoldsTheImageButtonWithItsGlyph) {
  // The name is passed in lower case here, so this test also expects FindResource to find the
  // upper-case registration.
  Node form = decode("tmainmform");
  EXPECT_EQ(form.Class, "TMainmForm");
  EXPECT_EQ(form.Name, "MainmForm");
  EXPECT_EQ(form.Values, (Props{{"Left", "0"},
                                {"Top", "0"},
                                {"ClientHeight", "480"},
                                {"ClientWidth", "320"},
                                {"Caption", "MainmForm"},
                                {"TitleButtons", "<>"},
                                {"PixelsPerInch", "96"},
                                {"TextHeight", "13"},
                                {"ScrollPosition", "0"},
                                {"ScrollHeight", "47"},
                                {"PlatformData", ""}}));

  ASSERT_EQ(form.Children.size(), 1u);
  const Node& button = form.Children[0];
  EXPECT_EQ(button.Class, "TZolmBitBtn");
  EXPECT_EQ(button.Name, "ZolmBitBtn1");
  EXPECT_TRUE(button.Children.empty());
  // Seven values: the first six are compared as a group, and the last one, the glyph, is checked
  // field by field below.
  ASSERT_EQ(button.Values.size(), 7u);
  EXPECT_EQ(Props(button.Values.begin(), button.Values.end() - 1), (Props{{"Left", "48"},
                                                                          {"Top", "88"},
                                                                          {"Width", "225"},
                                                                          {"Height", "113"},
                                                                          {"Hint", ""},
                                                                          {"Caption", "ZolmBitBtn1"}}));

  // The length of the bitmap file, then the file: a 14-byte file header and a 40-byte
  // information header of a 64 x 64 bottom-up image of 32 bits per pixel.
  EXPECT_EQ(button.Values.back().first, "Glyph.Data");
  std::string glyph = button.Values.back().second;
  // 16442 is the 4-byte length prefix plus the 16438-byte file, and 16438 is 54 header bytes plus
  // 64 × 64 × 4 = 16384 pixel bytes.
  ASSERT_EQ(glyph.size(), 16442u);
  EXPECT_EQ(le32(glyph, 0), 16438u);
  EXPECT_EQ(glyph.substr(4, 2), "BM");
  struct Field {
    size_t offset; // in the file
    int bytes;
    uint32_t value;
    const char* what;
  };
  // The offsets are file offsets, so each read adds 4 to skip the length prefix; the width at file
  // offset 18, for example, is read at glyph offset 22.
  for (Field f :
       {Field{2, 4, 16438, "file size"}, Field{10, 4, 54, "pixel data offset"},
        Field{14, 4, 40, "information header size"}, Field{18, 4, 64, "width"},
        Field{22, 4, 64, "height, positive: bottom-up"}, Field{26, 2, 1, "planes"},
        Field{28, 2, 32, "bits per pixel"}, Field{30, 4, 0, "compression"}, Field{34, 4, 16384, "image size"},
        Field{38, 4, 0, "horizontal resolution"}, Field{42, 4, 0, "vertical resolution"},
        Field{46, 4, 0, "colours used"}, Field{50, 4, 0, "important colours"}})
    EXPECT_EQ(f.bytes == 4 ? le32(glyph, 4 + f.offset) : le16(glyph, 4 + f.offset), f.value) << f.what;
}

TEST_F(FormResources, ModulesCarryTheirSettings) {
  Node server = decode("TZOLSERVERMODULE");
  EXPECT_EQ(server.Class, "TZolServerModule");
  EXPECT_EQ(server.Name, "ZolServerModule");
  EXPECT_TRUE(server.Children.empty());
  const Props settings = {
      {"OldCreateOrder", "False"},
      {"TempFolder", "temp\\"},
      {"Title", "New Application"},
      {"SuppressErrors", "[]"},
      {"Bindings", "<>"},
      {"SSL.SSLOptions.RootCertFile", "root.pem"},
      {"SSL.SSLOptions.CertFile", "cert.pem"},
      {"SSL.SSLOptions.KeyFile", "key.pem"},
      {"SSL.SSLOptions.Method", "sslvTLSv1_1"},
      {"SSL.SSLOptions.SSLVersions", "[sslvTLSv1_1]"},
      {"SSL.SSLOptions.Mode", "sslmUnassigned"},
      {"SSL.SSLOptions.VerifyMode", "[]"},
      {"SSL.SSLOptions.VerifyDepth", "0"},
      {"ConnectionFailureRecovery.ErrorMessage", "Connection Error"},
      {"ConnectionFailureRecovery.RetryMessage", "Retrying..."},
      {"Height", "150"},
      {"Width", "215"},
  };
  // The settings must match in both content and order.
  EXPECT_EQ(server.Values, settings);

  Node main = decode("TZOLMAINMODULE");
  EXPECT_EQ(main.Class, "TZolMainModule");
  EXPECT_EQ(main.Name, "ZolMainModule");
  EXPECT_EQ(
      main.Values,
      (Props{
          {"OldCreateOrder", "False"}, {"MonitoredKeys.Keys", "<>"}, {"Height", "150"}, {"Width", "215"}}));
}
