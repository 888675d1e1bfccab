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
struct Node {
  std::string Class;
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Props;
  std::vector<Node> Children;

  std::string operator[](const std::string& name) const {
    for (const auto& [n, v] : Props)
      if (n == name)
        return v;
    ADD_FAILURE() << "no property " << name;
    return "";
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& p : Props)
      out.push_back(p.first);
    return out;
  }
};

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
  case vaBinary: {
    r.ReadValue();
    uint8_t len[4];
    r.Read(len, 4);
    std::string bytes(size_t(len[0] | len[1] << 8 | len[2] << 16 | len[3] << 24), '\0');
    r.Read(bytes.data(), int64_t(bytes.size()));
    return bytes;
  }
  case vaSet: {
    r.ReadValue();
    std::string out = "[";
    for (std::string m = r.ReadStr(); !m.empty(); m = r.ReadStr())
      out += (out.size() > 1 ? ", " : "") + m;
    return out + "]";
  }
  case vaCollection:
    r.ReadValue();
    r.ReadListEnd(); // only empty collections here
    return "<>";
  default:
    return r.ReadIdent();
  }
}

Node node(TReader& r) {
  Node n;
  TFilerFlags flags;
  int position = 0;
  r.ReadPrefix(flags, position);
  n.Class = r.ReadStr();
  n.Name = r.ReadStr();
  while (!r.EndOfList()) {
    std::string name = r.ReadStr();
    n.Props.emplace_back(name, value(r));
  }
  r.ReadListEnd();
  while (!r.EndOfList())
    n.Children.push_back(node(r));
  r.ReadListEnd();
  return n;
}

std::string resourceBytes(const char* name) {
  const TResourceData* data = FindResource(name);
  EXPECT_NE(data, nullptr) << name;
  return data ? std::string(reinterpret_cast<const char*>(data->Data), data->Size) : "";
}

Node decode(const char* name) {
  TAutoFree<TStringStream> in(NewObject<TStringStream>(resourceBytes(name)));
  TAutoFree<TReader> reader(NewObject<TReader>(in.get(), 4096));
  reader->ReadSignature();
  return node(*reader);
}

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
  for (Case c : {Case{"TZOLSERVERMODULE", "ServerModule.dfm"}, Case{"TZOLMAINMODULE", "MainModule.dfm"},
                 Case{"TMAINMFORM", "Mainm.dfm"}}) {
    SCOPED_TRACE(c.name);
    std::ifstream file(std::string(ZOL_SOURCE_DIR) + "/src/app/" + c.file, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    ASSERT_FALSE(text.str().empty());

    TAutoFree<TStringStream> binary(NewObject<TStringStream>(resourceBytes(c.name)));
    TAutoFree<TStringStream> back(NewObject<TStringStream>(String()));
    ObjectBinaryToText(binary.get(), back.get());
    EXPECT_EQ(back->DataString(), text.str());

    TAutoFree<TStringStream> source(NewObject<TStringStream>(text.str()));
    TAutoFree<TStringStream> again(NewObject<TStringStream>(String()));
    ObjectTextToBinary(source.get(), again.get());
    EXPECT_EQ(again->DataString(), resourceBytes(c.name));
  }
}

TEST_F(FormResources, MainFormHoldsTheImageButtonWithItsGlyph) {
  Node form = decode("tmainmform");
  EXPECT_EQ(form.Class, "TMainmForm");
  EXPECT_EQ(form.Name, "MainmForm");
  EXPECT_EQ(form.names(), (std::vector<std::string>{"Left", "Top", "ClientHeight", "ClientWidth", "Caption",
                                                    "TitleButtons", "PixelsPerInch", "TextHeight",
                                                    "ScrollPosition", "ScrollHeight", "PlatformData"}));
  EXPECT_EQ(form["Left"], "0");
  EXPECT_EQ(form["Top"], "0");
  EXPECT_EQ(form["ClientHeight"], "480");
  EXPECT_EQ(form["ClientWidth"], "320");
  EXPECT_EQ(form["Caption"], "MainmForm");
  EXPECT_EQ(form["TitleButtons"], "<>");
  EXPECT_EQ(form["PixelsPerInch"], "96");
  EXPECT_EQ(form["TextHeight"], "13");
  EXPECT_EQ(form["ScrollPosition"], "0");
  EXPECT_EQ(form["ScrollHeight"], "47");
  EXPECT_EQ(form["PlatformData"], "");

  ASSERT_EQ(form.Children.size(), 1u);
  const Node& button = form.Children[0];
  EXPECT_EQ(button.Class, "TZolmBitBtn");
  EXPECT_EQ(button.Name, "ZolmBitBtn1");
  EXPECT_TRUE(button.Children.empty());
  EXPECT_EQ(button.names(),
            (std::vector<std::string>{"Left", "Top", "Width", "Height", "Hint", "Caption", "Glyph.Data"}));
  EXPECT_EQ(button["Left"], "48");
  EXPECT_EQ(button["Top"], "88");
  EXPECT_EQ(button["Width"], "225");
  EXPECT_EQ(button["Height"], "113");
  EXPECT_EQ(button["Hint"], "");
  EXPECT_EQ(button["Caption"], "ZolmBitBtn1");

  // The length of the bitmap file, then the file: a 14-byte file header and a 40-byte
  // information header of a 64 x 64 bottom-up image of 32 bits per pixel.
  std::string glyph = button["Glyph.Data"];
  ASSERT_EQ(glyph.size(), 16442u);
  EXPECT_EQ(le32(glyph, 0), 16438u);
  std::string bmp = glyph.substr(4);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(le32(bmp, 2), 16438u);  // file size
  EXPECT_EQ(le32(bmp, 10), 54u);    // pixel data offset
  EXPECT_EQ(le32(bmp, 14), 40u);    // information header size
  EXPECT_EQ(le32(bmp, 18), 64u);    // width
  EXPECT_EQ(le32(bmp, 22), 64u);    // height, positive: bottom-up
  EXPECT_EQ(le16(bmp, 26), 1u);     // planes
  EXPECT_EQ(le16(bmp, 28), 32u);    // bits per pixel
  EXPECT_EQ(le32(bmp, 30), 0u);     // no compression
  EXPECT_EQ(le32(bmp, 34), 16384u); // image size
  EXPECT_EQ(le32(bmp, 38), 0u);     // no resolution
  EXPECT_EQ(le32(bmp, 42), 0u);
  EXPECT_EQ(le32(bmp, 46), 0u); // no colour table
  EXPECT_EQ(le32(bmp, 50), 0u);
}

TEST_F(FormResources, ModulesCarryTheirSettings) {
  Node server = decode("TZOLSERVERMODULE");
  EXPECT_EQ(server.Class, "TZolServerModule");
  EXPECT_EQ(server.Name, "ZolServerModule");
  EXPECT_TRUE(server.Children.empty());
  const std::vector<std::pair<std::string, std::string>> settings = {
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
  EXPECT_EQ(server.Props, settings);

  Node main = decode("TZOLMAINMODULE");
  EXPECT_EQ(main.Class, "TZolMainModule");
  EXPECT_EQ(main.Name, "ZolMainModule");
  EXPECT_EQ(
      main.Props,
      (std::vector<std::pair<std::string, std::string>>{
          {"OldCreateOrder", "False"}, {"MonitoredKeys.Keys", "<>"}, {"Height", "150"}, {"Width", "215"}}));
}
