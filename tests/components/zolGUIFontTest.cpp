#include "components/zolGUIFont.h"

#include "bridge/BridgeTestSupport.h"
#include "components/zolGUIRTTI.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/PropAccess.h"
#include "platform/rtti/Published.h"
#include "platform/sys/Threads.h"
#include "platform/vcl/Colors.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using plat::String;
using plat::TFontStyles;
using zol::TZolFont;
using zol::TZolFontOverrideDefaultsSet;
using zol::TZolWebModeScope;

constexpr plat::TThreadID kNoThread = 0;

// Fonts made here are web-mode fonts: the test's thread is not the platform's main thread.
class ZolFontTest : public ::testing::Test {
protected:
  void TearDown() override {
    for (auto* font : FFonts)
      font->Free();
  }

  TZolFont* NewFont() {
    FFonts.push_back(plat::NewObject<TZolFont>(static_cast<plat::TControl*>(nullptr)));
    return FFonts.back();
  }

  TZolWebModeScope FWebMode{false, kNoThread};
  std::vector<TZolFont*> FFonts;
};

struct TStyleCase {
  const char* Label;
  std::function<void(TZolFont&)> Setup;
  bool Color;
  const char* Css;
  const char* Json;
};

TEST_F(ZolFontTest, WritesTheFontAsCssAndJson) {
  const TStyleCase cases[] = {
      {"default", [](TZolFont&) {}, false, "", "{}"},
      {"default name forced", [](TZolFont& f) { f.SetOverrideDefaults({zol::ovFontName}); }, false,
       "font-family:Tahoma", R"({"font-family":"Tahoma"})"},
      {"default height forced", [](TZolFont& f) { f.SetOverrideDefaults({zol::ovFontHeight}); }, false,
       "font-size:11px", R"({"font-size":"11px"})"},
      {"bold 14 pixels Arial",
       [](TZolFont& f) {
         f.SetStyle({plat::fsBold});
         f.SetHeight(-14);
         f.SetName("Arial");
       },
       false, "font-weight:bold;font-size:14px;font-family:Arial",
       R"({"font-weight":"bold","font-size":"14px","font-family":"Arial"})"},
      {"positive height", [](TZolFont& f) { f.SetHeight(12); }, false, "font-size:10px",
       R"({"font-size":"10px"})"},
      {"positive height half down to even", [](TZolFont& f) { f.SetHeight(15); }, false, "font-size:12px",
       R"({"font-size":"12px"})"},
      {"positive height half up to even", [](TZolFont& f) { f.SetHeight(9); }, false, "font-size:8px",
       R"({"font-size":"8px"})"},
      {"zero height", [](TZolFont& f) { f.SetHeight(0); }, false, "", "{}"},
      {"every member",
       [](TZolFont& f) {
         f.SetStyle({plat::fsBold, plat::fsItalic, plat::fsUnderline, plat::fsStrikeOut});
         f.SetHeight(-20);
         f.SetName("Courier New");
         f.SetColor(plat::clRed);
       },
       true,
       "font-style:italic;font-weight:bold;font-size:20px;font-family:Courier New;"
       "text-decoration:line-through underline;color:#FF0000",
       R"({"font-style":"italic","font-weight":"bold","font-size":"20px","font-family":"Courier New",)"
       R"("text-decoration":"line-through underline","color":"#FF0000"})"},
      {"colour only", [](TZolFont& f) { f.SetColor(plat::clRed); }, true, "color:#FF0000",
       R"({"color":"#FF0000"})"},
      {"colour left out", [](TZolFont& f) { f.SetColor(plat::clRed); }, false, "", "{}"},
      {"underline", [](TZolFont& f) { f.SetStyle({plat::fsUnderline}); }, false, "text-decoration:underline",
       R"({"text-decoration":"underline"})"},
      {"strike-out", [](TZolFont& f) { f.SetStyle({plat::fsStrikeOut}); }, false,
       "text-decoration:line-through", R"({"text-decoration":"line-through"})"},
      {"name differing in case only", [](TZolFont& f) { f.SetName("tahoma"); }, false, "font-family:tahoma",
       R"({"font-family":"tahoma"})"},
      {"the control's default height", [](TZolFont& f) { f.SetDefaultHeight(-13); }, false, "", "{}"},
      {"the platform default under another default height",
       [](TZolFont& f) {
         f.SetDefaultHeight(-13);
         f.SetHeight(-11);
       },
       false, "font-size:11px", R"({"font-size":"11px"})"},
      {"quote and backslash in the name", [](TZolFont& f) { f.SetName(R"(Fo"o\)"); }, false,
       R"(font-family:Fo"o\)", R"({"font-family":"Fo\"o\\"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TZolFont* font = NewFont();
    c.Setup(*font);
    EXPECT_EQ(font->ToStyleString(c.Color, false, false), c.Css);
    EXPECT_EQ(font->ToStyleString(c.Color, true, true), c.Json);
    // Without brackets the JSON members are the same, ready to join other members.
    String bare = c.Json;
    EXPECT_EQ(font->ToStyleString(c.Color, true, false), bare.substr(1, bare.size() - 2));
    // Brackets alone do nothing to CSS text.
    EXPECT_EQ(font->ToStyleString(c.Color, false, true), c.Css);
  }
}

TEST_F(ZolFontTest, JsonTextIsAnObjectTheBrowserCanRead) {
  TZolFont* font = NewFont();
  font->SetName("A\"b\\c\n");
  font->SetStyle({plat::fsBold});
  const String json = font->ToStyleString(true, true, true);
  // JSON is also a JavaScript object literal; the browser reads the name back unchanged.
  EXPECT_EQ(zoltest::NodeSyntaxErrors(
                {{"font", "var o = " + json +
                              ";\nif (o['font-family'] !== 'A\"b\\\\c\\n') throw new Error('name');"}},
                true),
            "");
}

struct TResetCase {
  const char* Label;
  std::function<void(TZolFont&)> Sent;
  std::function<void(TZolFont&)> Now;
  const char* Css;
  const char* Json;
};

TEST_F(ZolFontTest, ResetsWhatWasSentAndIsNowDefault) {
  const TResetCase cases[] = {
      {"bold removed", [](TZolFont& f) { f.SetStyle({plat::fsBold}); }, [](TZolFont& f) { f.SetStyle({}); },
       "font-weight:", R"({"font-weight":""})"},
      {"italic removed", [](TZolFont& f) { f.SetStyle({plat::fsItalic}); },
       [](TZolFont& f) { f.SetStyle({}); }, "font-style:", R"({"font-style":""})"},
      {"size back to default", [](TZolFont& f) { f.SetHeight(-14); }, [](TZolFont& f) { f.SetHeight(-11); },
       "font-size:", R"({"font-size":""})"},
      {"family back to default", [](TZolFont& f) { f.SetName("Arial"); },
       [](TZolFont& f) { f.SetName("Tahoma"); }, "font-family:", R"({"font-family":""})"},
      {"decoration removed",
       [](TZolFont& f) {
         f.SetStyle({plat::fsUnderline, plat::fsStrikeOut});
       },
       [](TZolFont& f) { f.SetStyle({}); }, "text-decoration:", R"({"text-decoration":""})"},
      {"bold kept, italic removed",
       [](TZolFont& f) {
         f.SetStyle({plat::fsBold, plat::fsItalic});
       },
       [](TZolFont& f) { f.SetStyle({plat::fsBold}); }, "font-style:;font-weight:bold",
       R"({"font-style":"","font-weight":"bold"})"},
      {"still bold", [](TZolFont& f) { f.SetStyle({plat::fsBold}); }, [](TZolFont&) {}, "font-weight:bold",
       R"({"font-weight":"bold"})"},
      {"default sent, default now", [](TZolFont&) {}, [](TZolFont&) {}, "", "{}"},
      {"default sent, size set", [](TZolFont&) {}, [](TZolFont& f) { f.SetHeight(-16); }, "font-size:16px",
       R"({"font-size":"16px"})"},
      {"size changed, not removed", [](TZolFont& f) { f.SetHeight(-14); },
       [](TZolFont& f) { f.SetHeight(-16); }, "font-size:16px", R"({"font-size":"16px"})"},
      {"forced size kept", [](TZolFont& f) { f.SetHeight(-14); },
       [](TZolFont& f) {
         f.SetHeight(-11);
         f.SetOverrideDefaults({zol::ovFontHeight});
       },
       "font-size:11px", R"({"font-size":"11px"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TZolFont* font = NewFont();
    c.Sent(*font);
    font->ResetChanged();
    c.Now(*font);
    EXPECT_EQ(font->ToStyleString(false, false, false), c.Css);
    EXPECT_EQ(font->ToStyleString(false, true, true), c.Json);
  }
}

TEST_F(ZolFontTest, AFreshFontResetsNothing) {
  // Nothing was sent yet: a value set and taken back again writes nothing.
  TZolFont* font = NewFont();
  font->SetStyle({plat::fsBold, plat::fsUnderline});
  font->SetHeight(-14);
  font->SetName("Arial");
  font->SetStyle({});
  font->SetHeight(-11);
  font->SetName("Tahoma");
  EXPECT_EQ(font->ToStyleString(true, false, false), "color:#000000");
  EXPECT_EQ(font->ToStyleString(false, false, false), "");
}

TEST_F(ZolFontTest, ColourText) {
  TZolFont* font = NewFont();
  font->SetColor(plat::clRed);
  EXPECT_EQ(font->ToColor(false, false), "color:#FF0000");
  EXPECT_EQ(font->ToColor(false, true), "color:#FF0000");
  EXPECT_EQ(font->ToColor(true, false), R"(color:"#FF0000")");
  EXPECT_EQ(font->ToColor(true, true), R"({color:"#FF0000"})");
}

TEST_F(ZolFontTest, SizeAndHeightConversions) {
  struct {
    int32_t Height;
    int32_t Size;
    int32_t Pixels;
  } heights[] = {
      {-11, 8, 11}, {-13, 10, 13}, {-14, 11, 14}, {-15, 11, 15}, {-16, 12, 16},
      {0, 0, 0},    {12, -9, 10},  {15, -11, 12}, {9, -7, 8},    {3, -2, 2},
  };
  for (const auto& h : heights) {
    SCOPED_TRACE(h.Height);
    TZolFont* font = NewFont();
    font->SetHeight(h.Height);
    EXPECT_EQ(font->Size(), h.Size);
    EXPECT_EQ(font->GetPixelHeight(), h.Pixels);
  }
  struct {
    int32_t Size;
    int32_t Height;
  } sizes[] = {{8, -11}, {9, -12}, {7, -9}, {10, -13}, {12, -16}, {0, 0}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.Size);
    TZolFont* font = NewFont();
    font->SetSize(s.Size);
    EXPECT_EQ(font->Height(), s.Height);
  }
}

TEST(ZolRoundTest, HalvesGoToTheEvenInteger) {
  struct {
    double Value;
    int64_t Rounded;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2},   {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
               {2.4, 2}, {2.6, 3}, {-2.6, -3}, {0, 0},   {7, 7},    {12.5, 12}, {1e12 + 0.5, 1000000000000}};
  for (const auto& c : cases)
    EXPECT_EQ(plat::Round(c.Value), c.Rounded) << c.Value;
}

TEST_F(ZolFontTest, ChangesAreReportedOncePerRealChange) {
  TZolFont* font = NewFont();
  std::vector<plat::TObject*> senders;
  int platformNotes = 0;
  struct TSink : plat::TObject {
    std::vector<plat::TObject*>* Senders;
    void Note(plat::TObject* Sender) { Senders->push_back(Sender); }
  };
  TSink sink;
  sink.Senders = &senders;
  font->OnFontChanged = plat::TNotifyEvent(&sink, &TSink::Note);
  struct TCounter : plat::TObject {
    int* Count;
    void Note(plat::TObject*) { ++*Count; }
  };
  TCounter counter;
  counter.Count = &platformNotes;
  font->OnChange = plat::TNotifyEvent(&counter, &TCounter::Note);

  EXPECT_FALSE(font->GetIsChanged());
  font->SetName("Tahoma"); // unchanged
  font->SetHeight(-11);    // unchanged
  EXPECT_TRUE(senders.empty());
  EXPECT_FALSE(font->GetFontChanged());

  font->SetColor(plat::clRed);
  EXPECT_TRUE(font->GetColorChanged());
  EXPECT_FALSE(font->GetFontChanged());
  font->SetName("Arial");
  font->SetOrientation(900);
  font->SetQuality(plat::fqClearType);
  EXPECT_TRUE(font->GetFontChanged());
  EXPECT_EQ(senders, std::vector<plat::TObject*>(4, font));
  EXPECT_EQ(platformNotes, 4);
  EXPECT_TRUE(font->GetIsChanged());

  font->ResetChanged();
  EXPECT_FALSE(font->GetFontChanged());
  EXPECT_FALSE(font->GetColorChanged());
  EXPECT_TRUE(font->GetIsChanged()); // cleared by whoever applies it
  font->SetIsChanged(false);
  EXPECT_FALSE(font->GetIsChanged());
  font->SetOverrideDefaults({zol::ovFontName});
  EXPECT_EQ(senders.size(), 5u);
  font->SetIsChanged(false);
  EXPECT_TRUE(font->GetIsChanged()); // override flags always have something to send
}

TEST_F(ZolFontTest, DefaultTests) {
  struct {
    const char* Label;
    std::function<void(TZolFont&)> Setup;
    bool FontDefault;
    bool Default;
  } cases[] = {
      {"cleared", [](TZolFont&) {}, true, true},
      {"name in other case", [](TZolFont& f) { f.SetName("TAHOMA"); }, true, true},
      {"other name", [](TZolFont& f) { f.SetName("Arial"); }, false, false},
      {"pitch", [](TZolFont& f) { f.SetPitch(plat::fpFixed); }, false, false},
      {"height", [](TZolFont& f) { f.SetHeight(-12); }, false, false},
      {"default height", [](TZolFont& f) { f.SetDefaultHeight(-12); }, true, true},
      {"orientation", [](TZolFont& f) { f.SetOrientation(450); }, false, false},
      {"style", [](TZolFont& f) { f.SetStyle({plat::fsUnderline}); }, false, false},
      {"override", [](TZolFont& f) { f.SetOverrideDefaults({zol::ovFontHeight}); }, false, false},
      {"colour", [](TZolFont& f) { f.SetColor(plat::clRed); }, true, false},
      {"charset", [](TZolFont& f) { f.SetCharset(plat::SYMBOL_CHARSET); }, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TZolFont* font = NewFont();
    c.Setup(*font);
    EXPECT_EQ(font->GetIsFontDefault(), c.FontDefault);
    EXPECT_EQ(font->GetIsDefault(), c.Default);
  }
}

TEST_F(ZolFontTest, ClearGoesBackToTheDefaultsWithoutNotice) {
  TZolFont* font = NewFont();
  font->SetDefaultHeight(-13);
  font->SetStyle({plat::fsBold});
  font->SetName("Arial");
  font->SetColor(plat::clRed);
  font->SetPitch(plat::fpFixed);
  font->SetCharset(plat::SYMBOL_CHARSET);
  font->SetIsChanged(false);
  font->Clear();
  EXPECT_FALSE(font->GetIsChanged());
  EXPECT_TRUE(font->GetIsDefault());
  EXPECT_EQ(font->Height(), -13);
  EXPECT_EQ(font->Charset(), plat::DEFAULT_CHARSET);
}

void setEveryValue(TZolFont& f) {
  f.SetDefaultHeight(-13);
  f.SetOverrideDefaults({zol::ovFontName});
  f.SetCharset(plat::SYMBOL_CHARSET);
  f.SetColor(plat::clRed);
  f.SetHeight(-20);
  f.SetPitch(plat::fpFixed);
  f.SetStyle({plat::fsItalic});
  f.SetName("Arial");
}

void expectEveryValue(const plat::TFont& f) {
  EXPECT_EQ(f.Charset(), plat::SYMBOL_CHARSET);
  EXPECT_EQ(f.Color(), plat::clRed);
  EXPECT_EQ(f.Height(), -20);
  EXPECT_EQ(f.Pitch(), plat::fpFixed);
  EXPECT_EQ(f.Style(), TFontStyles({plat::fsItalic}));
  EXPECT_EQ(f.Name(), "Arial");
}

TEST_F(ZolFontTest, AssignsBetweenFrameworkAndPlatformFonts) {
  TZolFont* source = NewFont();
  setEveryValue(*source);

  TZolFont* copy = NewFont();
  copy->Assign(source);
  expectEveryValue(*copy);
  EXPECT_EQ(copy->DefaultHeight(), -13);
  EXPECT_EQ(copy->OverrideDefaults(), TZolFontOverrideDefaultsSet({zol::ovFontName}));
  EXPECT_EQ(copy->ToStyleString(true, false, false), source->ToStyleString(true, false, false));

  // A plain platform font reads a web font through its accessors, both ways round.
  auto* platform = plat::NewObject<plat::TFont>();
  platform->Assign(source);
  expectEveryValue(*platform);
  TZolFont* back = NewFont();
  back->Assign(platform);
  expectEveryValue(*back);
  EXPECT_EQ(back->DefaultHeight(), 0);
  EXPECT_TRUE(back->OverrideDefaults().Empty());
  platform->Free();
}

TEST_F(ZolFontTest, APlatformFontPointerReachesTheWebValues) {
  TZolFont* font = NewFont();
  plat::TFont* platform = font;
  platform->SetName("Verdana");
  platform->SetSize(12);
  EXPECT_EQ(font->JSFont()->Name(), "Verdana");
  EXPECT_EQ(font->JSFont()->Height(), -16);
  EXPECT_EQ(font->ToStyleString(false, false, false), "font-size:16px;font-family:Verdana");
}

// The properties a form resource gets for the font.
String writtenProperties(TZolFont* Font) {
  String names;
  for (const char* name : {"Charset", "Color", "Height", "Name", "Orientation", "Pitch", "Size", "Style",
                           "Quality", "OverrideDefaults"}) {
    plat::PPropInfo info = plat::GetPropInfo(Font, name);
    if (plat::IsStoredProp(Font, info) && !plat::IsDefaultPropertyValue(Font, info))
      names += String(names.empty() ? "" : " ") + name;
  }
  return names;
}

TEST_F(ZolFontTest, AResourceGetsOnlyWhatDiffersFromTheDefaults) {
  const struct {
    const char* Label;
    std::function<void(TZolFont&)> Setup;
    const char* Written;
  } cases[] = {
      {"cleared", [](TZolFont&) {}, ""},
      {"the control's default height", [](TZolFont& f) { f.SetDefaultHeight(-13); }, ""},
      {"the platform height under another default",
       [](TZolFont& f) {
         f.SetDefaultHeight(-13);
         f.SetHeight(-11);
       },
       "Height"},
      {"every value",
       [](TZolFont& f) {
         setEveryValue(f);
         f.SetOrientation(900);
         f.SetQuality(plat::fqDraft);
       },
       "Charset Color Height Name Orientation Pitch Style Quality OverrideDefaults"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TZolFont* font = NewFont();
    c.Setup(*font);
    EXPECT_EQ(writtenProperties(font), c.Written);
  }
}

TEST(ZolFontMirrorTest, OutsideWebModeThePlatformFontHoldsTheValues) {
  const TZolWebModeScope mirror(false, plat::GetCurrentThreadId());
  auto* font = plat::NewObject<TZolFont>(static_cast<plat::TControl*>(nullptr));
  EXPECT_EQ(font->JSFont(), nullptr);
  EXPECT_EQ(font->GetFontObject(), font);
  font->SetStyle({plat::fsBold});
  font->SetHeight(-14);
  EXPECT_TRUE(font->GetIsChanged());
  EXPECT_EQ(font->Height(), -14);
  EXPECT_EQ(font->ToStyleString(true, false, false), "");
  EXPECT_EQ(font->ToColor(true, true), "");
  EXPECT_TRUE(font->GetFontChanged());
  EXPECT_TRUE(font->GetColorChanged());
  font->SetDefaultHeight(-12);
  EXPECT_EQ(font->Height(), -12);
  font->Free();
}

} // namespace
