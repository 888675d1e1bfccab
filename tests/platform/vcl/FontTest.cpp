/*
 * Exercises integer scaling and the font object. It covers MulDiv's rounding and its -1 answer
 * when no result fits, the conversion between point size and pixel height at 96 dpi, and change
 * notifications that fire only when a value really changes. It also reads and writes a font and a
 * cursor through the text and binary resource forms. A small component owning a font publishes it
 * and a cursor so the streaming helpers can load them, and a counter object receives the fonts'
 * change events.
 */
#include "platform/vcl/Font.h"
#include "platform/rtti/ClassRegistry.h"
#include "platform/rtti/Published.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Controls.h"

#include "platform/streaming/test_classes.h"

#include <gtest/gtest.h>

#include <climits>

using namespace plat;

namespace {

// A component with a font and a cursor, to take both through the resource forms.
class TFontHolder : public TComponent {
  PLAT_CLASS(TFontHolder, TComponent)
public:
  // Creates the owned font, which SetFont and the streamed Font.* properties then write into.
  void Create(TComponent* AOwner) override {
    inherited::Create(AOwner);
    Font = NewObject<TFont>();
  }
  TFont* GetFont() const { return Font; }
  // Copies into the owned font instead of taking Value's pointer, so the holder keeps sole
  // ownership and Destroy frees only its own font.
  void SetFont(TFont* Value) { Font->Assign(Value); }
  TFont* Font = nullptr; // owned
  TCursor Cursor = crDefault;

protected:
  void Destroy() override {
    FreeAndNil(Font);
    inherited::Destroy();
  }
};

PLAT_IMPLEMENT_PUBLISHED(TFontHolder, TComponent) {
  // The cursor type info lets the stream name the value, so crHandPoint is read and written by
  // name rather than as a number.
  P.Property("Cursor", &TFontHolder::Cursor, &TFontHolder::Cursor).Type(TCursorTypeInfo()).Default(crDefault);
  P.Property("Font", &TFontHolder::GetFont, &TFontHolder::SetFont);
}

class Counter : public TObject {
  PLAT_CLASS(Counter, TObject)
public:
  virtual void Create() {}
  // Target of the fonts' OnChange events; Calls counts every notification from all fonts wired to
  // it.
  void Changed(TObject*) { ++Calls; }
  int Calls = 0;
};
PLAT_IMPLEMENT_CLASS(Counter, TObject)

} // namespace

TEST(MulDiv, RoundsHalvesAwayFromZeroAndRefusesWhatItCannotAnswer) {
  struct Case {
    int32_t a, b, c, expected;
  };
  // Expected results: 8*96/72 = 10.67 rounds to 11, 1*1/2 = 0.5 rounds to 1 and -1*1/2 to -1, 1/4
  // = 0.25 to 0; a zero divisor, a product too large for 32 bits and a result of INT_MIN all yield
  // -1, while INT_MAX*2/2 giving INT_MAX shows the product is kept wider than 32 bits.
  const Case cases[] = {
      {8, 96, 72, 11},
      {10, 96, 72, 13},
      {11, 72, 96, 8},
      {-11, 72, 96, -8},
      {1, 1, 2, 1},
      {-1, 1, 2, -1},
      {1, -1, 2, -1},
      {-1, -1, 2, 1},
      {1, 1, -2, -1},
      {3, 1, 4, 1},
      {1, 1, 4, 0},
      {5, 0, 7, 0},
      {1, 1, 0, -1},
      {INT_MAX, 2, 2, INT_MAX},
      {INT_MAX, INT_MAX, 1, -1},
      {INT_MIN, 1, 1, -1},
      {INT_MIN + 1, 1, 1, INT_MIN + 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Font, SizeAndHeightConvertAt96Dpi) {
  TAutoFree<TFont> font(NewObject<TFont>());
  EXPECT_EQ(font->Name(), "Tahoma");
  EXPECT_EQ(font->Height(), -11);
  EXPECT_EQ(font->Size(), 8);
  EXPECT_EQ(font->Color(), clWindowText);
  EXPECT_EQ(font->Charset(), DEFAULT_CHARSET);
  struct Case {
    int32_t size, height;
  };
  // Height is the negated pixel size at 96 dpi: 14 points gives 14*96/72 = 18.67, rounded to 19,
  // so -19; a negative size gives a positive height.
  const Case cases[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}, {14, -19}, {72, -96}, {-12, 16}};
  for (const Case& c : cases) {
    font->SetSize(c.size);
    EXPECT_EQ(font->Height(), c.height) << c.size;
    EXPECT_EQ(font->Size(), c.size) << c.size;
  }
  // A cell height (positive) reports a negative size.
  font->SetHeight(13);
  // 13*72/96 = 9.75 rounds to 10, negated because the height was positive.
  EXPECT_EQ(font->Size(), -10);
}

TEST(Font, OnChangeFiresOncePerRealChange) {
  TAutoFree<TFont> font(NewObject<TFont>());
  TAutoFree<Counter> counter(NewObject<Counter>());
  font->OnChange = TNotifyEvent(counter.get(), &Counter::Changed);

  font->SetName("Arial");
  font->SetName("Arial");
  font->SetName(""); // ignored: a font keeps a face
  EXPECT_EQ(font->Name(), "Arial");
  font->SetSize(8); // already 8 points
  font->SetSize(10);
  font->SetHeight(-13);
  font->SetColor(clRed);
  font->SetColor(clRed);
  font->SetStyle({fsBold, fsItalic});
  font->SetStyle({fsItalic, fsBold});
  font->SetCharset(ANSI_CHARSET);
  font->SetPitch(fpFixed);
  // The six are Arial, size 10, red, the bold-italic style, the charset and the pitch; the
  // repeats, the empty name, size 8 when already 8, height -13 which size 10 already gives, and
  // the reordered style set change nothing.
  EXPECT_EQ(counter->Calls, 6);

  TAutoFree<TFont> copy(NewObject<TFont>());
  copy->OnChange = TNotifyEvent(counter.get(), &Counter::Changed);
  copy->Assign(font.get());
  EXPECT_EQ(counter->Calls, 7); // one change for the whole copy
  copy->Assign(font.get());
  EXPECT_EQ(counter->Calls, 7);
  EXPECT_EQ(copy->Name(), "Arial");
  EXPECT_EQ(copy->Height(), -13);
  EXPECT_EQ(copy->Color(), clRed);
  EXPECT_EQ(copy->Style(), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(copy->Charset(), ANSI_CHARSET);
  EXPECT_EQ(copy->Pitch(), fpFixed);
  // The copy keeps its own handler.
  EXPECT_EQ(copy->OnChange.Target(), counter.get());
}

TEST(Font, FontAndCursorTakeTheirNamesThroughTheResourceForms) {
  RegisterClass(TFontHolder::StaticClass());
  const std::string text = "object Holder: TFontHolder\n"
                           "  Cursor = crHandPoint\n"
                           "  Font.Charset = RUSSIAN_CHARSET\n"
                           "  Font.Color = 255\n"
                           "  Font.Height = -16\n"
                           "  Font.Name = 'Verdana'\n"
                           "  Font.Style = [fsBold, fsUnderline]\n"
                           "end\n";
  TAutoFree<TComponent> root(stest::ReadBinary(stest::TextToBinary(text), nullptr));
  auto* holder = ObjectAs<TFontHolder>(root.get());
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->Cursor, crHandPoint);
  EXPECT_EQ(holder->Font->Charset(), 204);
  EXPECT_EQ(holder->Font->Color(), clRed);
  // Height -16 is 16*72/96 = 12 points.
  EXPECT_EQ(holder->Font->Size(), 12);
  EXPECT_EQ(holder->Font->Name(), "Verdana");
  EXPECT_EQ(holder->Font->Style(), (TFontStyles{fsBold, fsUnderline}));

  std::string written = stest::BinaryToText(stest::WriteBinary(holder));
  EXPECT_NE(written.find("Cursor = crHandPoint\n"), std::string::npos) << written;
  EXPECT_NE(written.find("Font.Charset = RUSSIAN_CHARSET\n"), std::string::npos) << written;
  EXPECT_NE(written.find("Font.Height = -16\n"), std::string::npos) << written;
  // Only the height is stored, not the size derived from it.
  EXPECT_EQ(written.find("Font.Size"), std::string::npos) << written;

  // A cursor number without a name is written as a number; an unknown name is refused.
  int64_t value = 0;
  EXPECT_TRUE(IdentToCursor("crsize", value));
  EXPECT_EQ(value, crSizeAll);
  EXPECT_FALSE(IdentToCursor("crNothing", value));
  String ident;
  EXPECT_FALSE(CursorToIdent(-5, ident));
  EXPECT_THROW(stest::ReadBinary(
                   stest::TextToBinary("object Holder: TFontHolder\n  Cursor = crNothing\nend\n"), nullptr),
               Exception);
  EXPECT_THROW(stest::ReadBinary(
                   stest::TextToBinary("object Holder: TFontHolder\n  Font.Charset = 256\nend\n"), nullptr),
               Exception);
}
