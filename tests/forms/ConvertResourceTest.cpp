// The rewrite of a form resource's text for its web form: golden texts in and out.
#include "forms/zolGUIStream.h"

#include "FormTestClasses.h"

#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace formtest;

// Sizes that differ from each other and from the theme defaults, so a wrong one shows.
zol::TZolThemeSizes testSizes() {
  // Each field gets a value unlike the others, so an expected size traces back to its fields:
  // desktop Width 406 is ClientWidth 400 plus two BorderWidth 3, and Height 324 is ClientHeight
  // 300 plus BandHeight 20 plus BorderBottomWidth 4.
  zol::TZolThemeSizes s;
  s.BandHeight = 20;
  s.BorderWidth = 3;
  s.BorderBottomWidth = 4;
  s.NoBorderBandHeight = 7;
  s.NoBorderBorderWidth = 1;
  s.NoBorderBorderBottomWidth = 2;
  s.MenuBandHeight = 11;
  s.MobileBandHeight = 40;
  s.MobileBorderWidth = 5;
  return s;
}

// What one rewrite yields: the rewritten text, taken from the stream, and the name the rewrite
// reports for the root object, which the sizing test expects to be Form1.
struct Converted {
  std::string Text;
  std::string RootName;
};

// Rewrites In in place: the text goes into a string stream, ZolConvertResource rewrites that
// stream with Flags, Inherited and the optional List using testSizes, and the stream's data string
// is the result. A null List is passed on as is; the golden cases show that nothing is erased
// then.
Converted convert(const std::string& In, uint8_t Flags, bool Inherited = false,
                  const plat::TStrings* List = nullptr) {
  plat::TAutoFree<plat::TStringStream> stream(plat::NewObject<plat::TStringStream>(In));
  Converted out;
  zol::ZolConvertResource(stream.get(), Flags, Inherited, out.RootName, List, testSizes());
  // The rewrite must leave the stream rewound to its start, so whatever reads the stream next
  // begins at the first byte.
  EXPECT_EQ(stream->Position(), 0);
  // Expected texts are compared with \r\n line ends, since Crlf turns each \n of a golden text
  // into \r\n before the comparison.
  out.Text = stream->DataString();
  return out;
}

// The text parser must read what the rewrite wrote.
void expectReadable(const std::string& Text) {
  // Fails when the rewritten text cannot be parsed into binary, and prints the text so the bad
  // line can be found.
  EXPECT_NO_THROW(stest::TextToBinary(Text)) << Text;
}

// Inputs are written in the layout the platform's binary-to-text conversion writes.
void expectPlatformLayout(const std::string& Text) {
  // Text to binary and back must give the input byte for byte, so an input that is indented or
  // split differently from the platform's writer fails here, before the rewrite is judged.
  EXPECT_EQ(stest::BinaryToText(stest::TextToBinary(Text)), Text);
}

// One golden case: Name becomes the test's name, Flags and Inherited go to the rewrite as given,
// WithList passes FormTestPropList instead of null, and Out uses bare \n. Inherited goes with
// texts whose root is inherited, and the expected panel then opens with inherited FramePanel.
struct GoldenCase {
  const char* Name;
  uint8_t Flags;
  bool Inherited;
  bool WithList;
  std::string In;
  std::string Out;
};

// Registers the form test classes once for the suite, before any case parses or rewrites a text
// that names them.
class ConvertGolden : public ::testing::TestWithParam<GoldenCase> {
protected:
  static void SetUpTestSuite() { RegisterFormTestClasses(); }
};

TEST_P(ConvertGolden, RewritesAsExpected) {
  const GoldenCase& c = GetParam();
  // The input is checked first, so an input in the wrong layout fails as such and not as a wrong
  // rewrite.
  expectPlatformLayout(c.In);
  Converted out = convert(c.In, c.Flags, c.Inherited, c.WithList ? FormTestPropList() : nullptr);
  EXPECT_EQ(out.Text, Crlf(c.Out));
  expectReadable(out.Text);
}

// A kept collection of the root, nested collection included: its item lines are not the root's.
const std::string kKeptItems = "  Items = <\n"
                               "    item\n"
                               "      Caption = 'i1'\n"
                               "      Width = 5\n"
                               "      Sub = <\n"
                               "        item\n"
                               "          Width = 6\n"
                               "        end>\n"
                               "      Caption = 'i1'\n"
                               "    end>\n";

// The expected texts set these rules: only an exact-case Color = clBtnFace line becomes an
// unindented Color = -1, in root and children, while the quoted 'clBtnFace' caption stays; with
// zlfEraseProps and a list, root properties not named by full name or by the part before a dot are
// dropped with all their continuation, list, binary and collection lines, and child lines stay;
// with the frame flags, the root's Color, Height and Width are repeated in a FramePanel that wraps
// every child and needs one more end, and a non-numeric Height gives the panel 100.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConvertGolden,
    ::testing::Values(
        GoldenCase{"ColourInRootAndChildExactCase", 0, false, false,
                   "object Form1: TFormTestForm\n"
                   "  Color = clBtnFace\n"
                   "  object Button1: TFormTestPart\n"
                   "    Color = clBtnFace\n"
                   "    Caption = 'clBtnFace'\n"
                   "  end\n"
                   "  object Button2: TFormTestPart\n"
                   "    Color = clbtnface\n"
                   "  end\n"
                   "end\n",
                   "object Form1: TFormTestForm\n"
                   "Color = -1\n"
                   "  object Button1: TFormTestPart\n"
                   "Color = -1\n"
                   "    Caption = 'clBtnFace'\n"
                   "  end\n"
                   "  object Button2: TFormTestPart\n"
                   "    Color = clbtnface\n"
                   "  end\n"
                   "end\n"},
        GoldenCase{"ErasureOfLinesListsBinaryCollectionsAndLongStrings", zol::zlfEraseProps, false, true,
                   "object Form1: TFormTestForm\n"
                   "  Left = 0\n"
                   "  ClientWidth = 400\n"
                   "  PixelsPerInch = 96\n"
                   "  Font.Height = -11\n"
                   "  HorzScrollBar.Range = 100\n"
                   "  Hint = \n"
                   "    '" + std::string(64, 'a') + "' +\n"
                   "    'bbbbbb'\n"
                   "  Strings = (\n"
                   "    'a'\n"
                   "    'b')\n"
                   "  Tags = ()\n"
                   "  Glyph.Data = {\n"
                   "    000102030405060708090A0B0C0D0E0F000102030405060708090A0B0C0D0E0F\n"
                   "    0001}\n"
                   "  Buttons = <\n"
                   "    item\n"
                   "      Caption = 'x'\n"
                   "      Sub = <\n"
                   "        item\n"
                   "          Caption = 'y'\n"
                   "        end>\n"
                   "    end>\n"
                   "  Caption = 'kept'\n"
                   + kKeptItems +
                   "  Width = 50\n"
                   "  PlatformData = {}\n"
                   "  object Button1: TFormTestPart\n"
                   "    PixelsPerInch = 96\n"
                   "  end\n"
                   "end\n",
                   "object Form1: TFormTestForm\n"
                   "  Left = 0\n"
                   "  ClientWidth = 400\n"
                   "  Font.Height = -11\n"
                   "  Caption = 'kept'\n"
                   + kKeptItems +
                   "Width = 406\n"
                   "  object Button1: TFormTestPart\n"
                   "    PixelsPerInch = 96\n"
                   "  end\n"
                   "end\n"},
        GoldenCase{"WithoutTheFlagNothingIsErased", 0, false, true,
                   "object Form1: TFormTestForm\n"
                   "  PixelsPerInch = 96\n"
                   "  Tags = ()\n"
                   "end\n",
                   "object Form1: TFormTestForm\n"
                   "  PixelsPerInch = 96\n"
                   "  Tags = ()\n"
                   "end\n"},
        GoldenCase{"WithoutAListEveryPropertyStays", zol::zlfEraseProps, false, false,
                   "object Form1: TFormTestForm\n"
                   "  PixelsPerInch = 96\n"
                   "end\n",
                   "object Form1: TFormTestForm\n"
                   "  PixelsPerInch = 96\n"
                   "end\n"},
        GoldenCase{"FrameFirstLevelWithChildren", 0x13, false, false,
                   "object Frame1: TFormTestFrame1\n"
                   "  Left = 0\n"
                   "  Color = clBtnFace\n"
                   "  Height = 200\n"
                   "  Width = 300\n"
                   "  object Button1: TFormTestPart\n"
                   "    Left = 8\n"
                   "  end\n"
                   "  object Button2: TFormTestPart\n"
                   "  end\n"
                   "end\n",
                   "object Frame1: TFormTestFrame1\n"
                   "  Left = 0\n"
                   "Color = -1\n"
                   "Height = 200\n"
                   "Width = 300\n"
                   "object FramePanel : TZolSimplePanel\n"
                   "Color = -1\n"
                   "Height = 200\n"
                   "Width = 300\n"
                   "  object Button1: TFormTestPart\n"
                   "    Left = 8\n"
                   "  end\n"
                   "  object Button2: TFormTestPart\n"
                   "  end\n"
                   "end\n"
                   "end\n"},
        GoldenCase{"FrameFirstLevelWithoutChildren", 0x13, false, false,
                   "object ZolFrame: TZolFrame\n"
                   "end\n",
                   "object ZolFrame: TZolFrame\n"
                   "object FramePanel : TZolSimplePanel\n"
                   "end\n"
                   "end\n"},
        GoldenCase{"FrameNonNumericSizeInThePanel", 0x13, false, false,
                   "object Frame1: TFormTestFrame1\n"
                   "  Height = Big\n"
                   "end\n",
                   "object Frame1: TFormTestFrame1\n"
                   "Height = Big\n"
                   "object FramePanel : TZolSimplePanel\n"
                   "Height = 100\n"
                   "end\n"
                   "end\n"},
        GoldenCase{"MobileFrameInheritedLevel", 0x33, true, false,
                   "inherited Frame2: TFormTestFrame2\n"
                   "  inherited Button1: TFormTestPart\n"
                   "    Left = 9\n"
                   "  end\n"
                   "  object Button3: TFormTestPart\n"
                   "  end\n"
                   "end\n",
                   "inherited Frame2: TFormTestFrame2\n"
                   "inherited FramePanel : TZolmContainerPanel\n"
                   "  inherited Button1: TFormTestPart\n"
                   "    Left = 9\n"
                   "  end\n"
                   "  object Button3: TFormTestPart\n"
                   "  end\n"
                   "end\n"
                   "end\n"},
        GoldenCase{"InheritedLevelWithoutChildren", 0x13, true, false,
                   "inherited Frame2: TFormTestFrame2\n"
                   "  Left = 1\n"
                   "end\n",
                   "inherited Frame2: TFormTestFrame2\n"
                   "  Left = 1\n"
                   "inherited FramePanel : TZolSimplePanel\n"
                   "end\n"
                   "end\n"}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.Name); });

// ---- Sizing: the root's lines in and out, before a child. ----

struct SizeCase {
  // Child defaults to one empty child object, before which the size lines go; an empty Child makes
  // them go before the root's end instead.
  const char* Name;
  uint8_t Flags;
  std::string RootIn;
  std::string RootOut;
  std::string Child = "  object Button1: TFormTestPart\n  end\n";
};

class Sizing : public ::testing::TestWithParam<SizeCase> {};

// Builds a form text from RootIn and Child and expects RootOut in place of RootIn, everything else
// unchanged, and Form1 as the reported root name.
TEST_P(Sizing, TurnsClientSizeIntoOuterSize) {
  const SizeCase& c = GetParam();
  std::string head = "object Form1: TFormTestForm\n";
  // Even with no client size, the root's own Width and Height lines come out unindented, as
  // NoClientSizeNoChange shows.
  std::string in = head + c.RootIn + c.Child + "end\n";
  expectPlatformLayout(in);
  Converted out = convert(in, c.Flags);
  EXPECT_EQ(out.Text, Crlf(head + c.RootOut + c.Child + "end\n"));
  EXPECT_EQ(out.RootName, "Form1");
  expectReadable(out.Text);
}

// Client sizes for most desktop cases; 400 and 300 plus the border and band sizes of testSizes
// give the expected outer sizes.
const std::string kClient = "  ClientHeight = 300\n  ClientWidth = 400\n";
// Mobile client size; full screen keeps the width 320 and adds MobileBandHeight 40 to 480, giving
// a height of 560.
const std::string kMobileClient = "  ClientHeight = 480\n  ClientWidth = 320\n";

// Worked from testSizes: a main menu adds MenuBandHeight 11 (324 becomes 335); bsNone,
// bsNoneSizeable or zlfNoBorder use the no-border sizes, 400 + 2 x 1 = 402 and 300 + 7 + 2 = 309;
// HeaderHeight 50 comes off the height (324 becomes 274); non-numeric client sizes count as 100
// (106 and 124); existing Width and Height lines are replaced where they stand; a missing
// ClientWidth gives no Width line; on mobile, Scrollable with ScrollHeight 700 sets the height to
// 700, and lines inside a collection are not the root's size.
INSTANTIATE_TEST_SUITE_P(
    Rules, Sizing,
    ::testing::Values(
        // Desktop: band 20 + bottom 4 + client; borders 2 x 3.
        SizeCase{"DesktopInsertsWidthThenHeightBeforeTheFirstChild", 0, kClient,
                 kClient + "Width = 406\nHeight = 324\n"},
        SizeCase{"DesktopWithMainMenu", 0, kClient, kClient + "Width = 406\nHeight = 335\n",
                 "  object MainMenu1: TZolMainMenu\n  end\n"},
        SizeCase{"DesktopBorderless", 0, kClient + "  BorderStyle = bsNone\n",
                 kClient + "  BorderStyle = bsNone\nWidth = 402\nHeight = 309\n"},
        SizeCase{"DesktopBorderlessSizeable", 0, kClient + "  BorderStyle = bsNoneSizeable\n",
                 kClient + "  BorderStyle = bsNoneSizeable\nWidth = 402\nHeight = 309\n"},
        SizeCase{"DesktopBorderlessByFlag", zol::zlfNoBorder, kClient, kClient + "Width = 402\nHeight = 309\n"},
        SizeCase{"DesktopOtherBorderStyle", 0, kClient + "  BorderStyle = bsSingle\n",
                 kClient + "  BorderStyle = bsSingle\nWidth = 406\nHeight = 324\n"},
        SizeCase{"DesktopOwnLinesReplacedInPlace", 0, "  Height = 10\n" + kClient + "  Width = 20\n",
                 "Height = 324\n" + kClient + "Width = 406\n"},
        SizeCase{"DesktopHeaderHeight", 0, kClient + "  HeaderHeight = 50\n",
                 kClient + "  HeaderHeight = 50\nWidth = 406\nHeight = 274\n"},
        SizeCase{"DesktopNonNumericSizes", 0, "  ClientHeight = Tall\n  ClientWidth = Wide\n",
                 "  ClientHeight = Tall\n  ClientWidth = Wide\nWidth = 106\nHeight = 124\n"},
        SizeCase{"DesktopOnlyHeight", 0, "  ClientHeight = 300\n", "  ClientHeight = 300\nHeight = 324\n"},
        SizeCase{"NoClientSizeNoChange", 0, "  Height = 10\n  Width = 20\n", "Height = 10\nWidth = 20\n"},
        SizeCase{"DesktopWithoutChildInsertsBeforeTheRootsEnd", 0, kClient, kClient + "Width = 406\nHeight = 324\n",
                 ""},
        // Mobile: band 40, border 5.
        SizeCase{"MobileFullScreenWithTitle", zol::zlfMobile, kMobileClient, kMobileClient + "Width = 320\nHeight = 560\n"},
        SizeCase{"MobileFloating", zol::zlfMobile, kMobileClient + "  FullScreen = False\n",
                 kMobileClient + "  FullScreen = False\nWidth = 330\nHeight = 570\n"},
        SizeCase{"MobileFloatingDockedTitle", zol::zlfMobile,
                 kMobileClient + "  FullScreen = False\n  TitleDocked = True\n",
                 kMobileClient + "  FullScreen = False\n  TitleDocked = True\nWidth = 320\nHeight = 560\n"},
        SizeCase{"MobileFloatingDockedWithoutTitle", zol::zlfMobile,
                 kMobileClient + "  FullScreen = False\n  TitleDocked = True\n  ShowTitle = False\n",
                 kMobileClient + "  FullScreen = False\n  TitleDocked = True\n  ShowTitle = False\nWidth = 330\nHeight = 530\n"},
        SizeCase{"MobileScrollableGrowsToScrollHeight", zol::zlfMobile,
                 kMobileClient + "  Scrollable = True\n  ScrollHeight = 700\n",
                 kMobileClient + "  Scrollable = True\n  ScrollHeight = 700\nWidth = 320\nHeight = 700\n"},
        SizeCase{"MobileScrollHeightWithoutScrollable", zol::zlfMobile, kMobileClient + "  ScrollHeight = 700\n",
                 kMobileClient + "  ScrollHeight = 700\nWidth = 320\nHeight = 560\n"},
        SizeCase{"MobileScrollableFloating", zol::zlfMobile,
                 kMobileClient + "  FullScreen = False\n  Scrollable = True\n  ScrollHeight = 700\n",
                 kMobileClient + "  FullScreen = False\n  Scrollable = True\n  ScrollHeight = 700\nWidth = 320\nHeight = 560\n"},
        SizeCase{"MobileNonNumericAndHeader", zol::zlfMobile,
                 "  ClientHeight = abc\n  ClientWidth = x\n  HeaderHeight = 30\n",
                 "  ClientHeight = abc\n  ClientWidth = x\n  HeaderHeight = 30\nWidth = 100\nHeight = 150\n"},
        SizeCase{"MobileCollectionLinesAreNotTheRootsSize", zol::zlfMobile,
                 kMobileClient + "  Items = <\n    item\n      Height = 7\n    end>\n",
                 kMobileClient + "  Items = <\n    item\n      Height = 7\n    end>\nWidth = 320\nHeight = 560\n"}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.Name); });

// A UTF-8 byte order mark before the text must still come first after the rewrite, ahead of the
// rewritten lines; without one, nothing is put in front.
TEST(ConvertResource, ByteOrderMarkStaysInFront) {
  const std::string bom = "\xEF\xBB\xBF";
  Converted with = convert(bom + "object F: TFormTestForm\n  Color = clBtnFace\nend\n", 0);
  EXPECT_EQ(with.Text, bom + Crlf("object F: TFormTestForm\nColor = -1\nend\n"));
  expectReadable(with.Text);
  Converted without = convert("object F: TFormTestForm\nend\n", 0);
  EXPECT_EQ(without.Text, Crlf("object F: TFormTestForm\nend\n"));
}

TEST(ConvertResource, LinesSplitAsTheStringListSplitsThem) {
  // Any line end reads as one; no empty line follows the last one.
  Converted out = convert("object F: TFormTestForm\r\n  Left = 1\rend\r\n", zol::zlfFramePanel);
  // The bare \r after Left = 1 ends a line, so the flag's panel lands before the root's end, and
  // the output uses \r\n throughout.
  EXPECT_EQ(out.Text, Crlf("object F: TFormTestForm\n  Left = 1\nobject FramePanel : TZolSimplePanel\nend\nend\n"));
}

// A listed property split over continued string lines is copied unchanged, the trailing +
// included, even with erasure on.
TEST(ConvertResource, LongStringsKeepTheirContinuationWhenKept) {
  std::string in = "object F: TFormTestForm\n  Caption = \n    '" + std::string(64, 'c') + "' +\n    'dd'\nend\n";
  expectPlatformLayout(in);
  Converted out = convert(in, zol::zlfEraseProps, false, FormTestPropList());
  EXPECT_EQ(out.Text, Crlf(in));
}

} // namespace
