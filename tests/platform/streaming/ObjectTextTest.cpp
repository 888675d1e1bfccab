#include "platform/streaming/test_classes.h"

#include "platform/rtl/Exceptions.h"
#include "platform/streaming/Filer.h"
#include "platform/streaming/Parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;
using stest::BinaryToText;
using stest::TextToBinary;

namespace {

std::string object(const std::string& body) {
  return "object Form1: TTestForm\n" + body + "end\n";
}

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Texts in the platform's exact layout: converting them to binary and back gives them again,
// and converting that binary to text and back gives the same bytes.
const std::vector<std::string> kLayouts = {
    // integers of every width, and their boundaries
    "  A = 0\n  B = -128\n  C = 127\n  D = 128\n  E = -32769\n  F = 2147483647\n  G = 2147483648\n"
    "  H = -9223372036854775808\n",
    // floats: extended with 18 decimals, exponent form where that would lose digits, single,
    // currency (the amount times 10000) and date
    "  A = 1.500000000000000000\n  B = -0.100000000000000000\n  C = 0.000000000000000000\n"
    "  D = 123456789012.125000000000000000\n  E = 1.0E+30\n  F = 1.25E-30\n  G = 0.1s\n  H = 15000c\n"
    "  I = -1c\n  J = 45000.5d\n",
    // strings: quotes and controls as #nn, non-ASCII as #nnnn, the empty string
    "  A = 'plain'\n  B = ''\n  C = 'It'#39's'\n  D = 'a'#13#10'b'\n  E = 'caf'#233\n  F = #8364'5'\n"
    "  G = #55357#56832\n  H = #0\n",
    // a long string starts on its own line and is cut every 64 characters
    "  Caption = \n    '" + std::string(64, 'a') + "' +\n    '" + std::string(10, 'b') + "'\n",
    // a character written as #nn counts as one of the 64
    "  Caption = \n    '" + std::string(63, 'a') + "'#9 +\n    #9'x'\n",
    // identifiers, component paths, the named values
    "  A = taTop\n  B = Other.Button1\n  C = False\n  D = True\n  E = nil\n  F = Null\n",
    // sets, lists, binary data short and long
    "  A = []\n  B = [tsBold, tsItalic]\n  C = (\n    1\n    'two'\n    (\n      3))\n  D = ()\n  E = {}\n"
    "  F = {0A0B}\n"
    "  G = {\n    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\n    2021}\n",
    // collections: empty, with items, with an order
    "  A = <>\n  B = <\n    item\n      Caption = 'one'\n    end\n    item [3]\n      Value = 2\n      Sub = "
    "<\n"
    "        item\n        end>\n    end>\n",
    // dotted property names and nested objects of every kind
    "  Font.Name = 'Arial'\n  object Panel1: TTestControl\n    Left = 1\n    inherited Button1: "
    "TTestControl\n"
    "      Top = 2\n    end\n    inline Frame1: TTestControl [2]\n    end\n  end\n  object TTestControl\n  "
    "end\n",
};

} // namespace

TEST(ObjectText, LayoutSurvivesRoundTrips) {
  for (const std::string& body : kLayouts) {
    SCOPED_TRACE(body);
    try {
      std::string text = object(body);
      std::string binary = TextToBinary(text);
      EXPECT_EQ(BinaryToText(binary), text);
      EXPECT_EQ(hex(TextToBinary(BinaryToText(binary))), hex(binary));
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message;
    }
  }
}

TEST(ObjectText, ValuesTakeTheirBinaryForms) {
  struct Case {
    const char* value;
    std::string bytes; // the value after the property name
  };
  const std::vector<Case> cases = {
      {"5", std::string("\x02\x05", 2)},
      {"-200", std::string("\x03\x38\xFF", 3)},
      {"70000", std::string("\x04\x70\x11\x01\x00", 5)},
      {"$FFFFFFFFFF", std::string("\x13\xFF\xFF\xFF\xFF\xFF\x00\x00\x00", 9)},
      {"'ab'", std::string("\x06\x02"
                           "ab",
                           4)},
      {"Top", std::string("\x07\x03"
                          "Top",
                          5)},
      {"false", std::string("\x08", 1)},
      {"TRUE", std::string("\x09", 1)},
      {"{0102}", std::string("\x0A\x02\x00\x00\x00\x01\x02", 7)},
      {"[a]", std::string("\x0B\x01"
                          "a\x00",
                          4)},
      {"nil", std::string("\x0D", 1)},
      {"<>", std::string("\x0E\x00", 2)},
      {"1.5s", std::string("\x0F\x00\x00\xC0\x3F", 5)},
      {"15000c", std::string("\x10\x98\x3A\x00\x00\x00\x00\x00\x00", 9)},
      // non-ASCII text goes as UTF-8 when that is shorter than UTF-16, else as UTF-16
      {"'caf'#233", std::string("\x14\x05\x00\x00\x00"
                                "caf\xC3\xA9",
                                10)},
      {"#8364", std::string("\x12\x01\x00\x00\x00\xAC\x20", 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string binary = TextToBinary("object TX\n  P = " + std::string(c.value) + "\nend\n");
    std::string head("TPF0\x02TX\x00\x01P", 10);
    ASSERT_EQ(binary.substr(0, head.size()), head);
    EXPECT_EQ(hex(binary.substr(head.size(), binary.size() - head.size() - 2)), hex(c.bytes));
  }
}

TEST(ObjectText, HeaderFlagsAndStringsOfEveryKindConvert) {
  // Prefix byte: 0xF0 | flags (inherited 1, child position 2, inline 4), then the position.
  std::string binary = TextToBinary("inherited Form1: TTestForm [5]\nend\n");
  EXPECT_EQ(hex(binary), hex(std::string("TPF0\xF3\x02\x05\x09TTestForm\x05"
                                         "Form1\x00\x00",
                                         25)));
  // A long string and a wide string written by other writers read the same as ours.
  std::string longText(300, 'x');
  std::string lstring =
      std::string("TPF0\x02TX\x00\x01P\x0C\x2C\x01\x00\x00", 15) + longText + std::string(2, '\0');
  EXPECT_EQ(TextToBinary(BinaryToText(lstring)), lstring);
  std::string wide =
      std::string("TPF0\x02TX\x00\x01P\x12\x02\x00\x00\x00h\x00i\x00", 19) + std::string(2, '\0');
  EXPECT_EQ(BinaryToText(wide), "object TX\n  P = 'hi'\nend\n");
}

TEST(ObjectText, MalformedTextNamesLineAndReason) {
  struct Case {
    std::string text;
    int line;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"object A: TA\n  X 5\nend\n", 2, "'=' expected"},
      {"object A: TA\n  X = 'open\nend\n", 2, "Invalid string constant"},
      {"object A: TA\n  X = #70000\nend\n", 2, "Invalid string constant"},
      {"object A: TA\n  X = {\n    ABC}\nend\n", 3, "Invalid binary value"},
      {"object A: TA\n  X = {ZZ}\nend\n", 2, "Invalid binary value"},
      {"object A: TA\n  X = 1.2.3\nend\n", 2, "Invalid numeric value"},
      {"object A: TA\n  X = 99999999999999999999\nend\n", 2, "Invalid numeric value"},
      {"object A: TA\n  X = (Null)\nend\n", 2, "Invalid property value"},
      {"object A: TA\n  X = <\n    thing\n  end>\nend\n", 3, "item expected"},
      {"object A: TA\n  X = 1\n", 3, "Identifier expected"},
      {"object A: TA\nend\nextra\n", 3, "End of file expected"},
      {"thing A: TA\nend\n", 1, "object expected"},
      {"object A: TA\n  X = =\nend\n", 2, "Invalid property value"},
      {"object A: TA\n  X = 'a' + 5\nend\n", 2, "String expected"},
      {"object A: TA\n  object B: TB [x]\n  end\nend\n", 2, "Number expected"},
      {"", 1, "object expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      TextToBinary(c.text);
      ADD_FAILURE() << "no error";
    } catch (const EParserError& e) {
      EXPECT_EQ(e.ErrorLine, c.line);
      EXPECT_EQ(e.ErrorReason, c.reason);
      EXPECT_EQ(e.Message, std::string(c.reason) + " on line " + std::to_string(c.line));
    }
  }
}

TEST(ObjectText, NestingAndNamesAreBounded) {
  std::string deep;
  for (int i = 0; i < kMaxNesting + 5; ++i)
    deep += "object A: TA\n";
  for (int i = 0; i < kMaxNesting + 5; ++i)
    deep += "end\n";
  EXPECT_THROW(TextToBinary(deep), EParserError);
  std::string longName(300, 'N');
  EXPECT_THROW(TextToBinary("object A: TA\n  " + longName + " = 1\nend\n"), EParserError);
  // A negative zero keeps its sign through the text form.
  const std::string negativeZero = "object A: TA\n  X = -0.000000000000000000\nend\n";
  EXPECT_EQ(BinaryToText(TextToBinary(negativeZero)), negativeZero);
  EXPECT_EQ(TextToBinary(BinaryToText(TextToBinary("object A: TA\n  X = -.0E-129\nend\n"))),
            TextToBinary(negativeZero));
  // A class name of 240 bytes or more would read back as a flags prefix; 239 still round-trips.
  EXPECT_THROW(TextToBinary("object A: T" + std::string(239, 'C') + "\nend\n"), EParserError);
  const std::string longest = "object A: T" + std::string(238, 'C') + "\nend\n";
  EXPECT_EQ(BinaryToText(TextToBinary(longest)), longest);
  // A byte-order mark in front is skipped.
  EXPECT_EQ(BinaryToText(TextToBinary("\xEF\xBB\xBFobject A: TA\nend\n")), "object A: TA\nend\n");
}

TEST(ObjectText, DamagedBinaryRaisesWhatAndWhere) {
  std::string good = TextToBinary(object(kLayouts[6] + kLayouts[7]));
  // Every truncation is reported, none is read past.
  for (size_t cut = 0; cut < good.size(); ++cut)
    EXPECT_THROW(BinaryToText(good.substr(0, cut)), EReadError) << cut;

  struct Case {
    std::string bytes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"TPFX", "Invalid stream format at byte 4"},
      {std::string("TPF0\x02TX\x00\x01P\x16", 11), "Invalid stream format at byte 10"},
      {std::string("TPF0\x02TX\x00\x01P\x0A\xFF\xFF\xFF\x7F", 15), "Stream read error at byte 15"},
      {std::string("TPF0\x02TX\x00\x01P\x0A\x00\x00\x00\x80", 15), "Invalid stream format at byte 15"},
      {std::string("TPF0\x02T-\x00\x00\x00", 10), "Invalid name 'T-' at byte 7"},
      {std::string("TPF0\x02TX\x00\x03"
                   "end\x02\x01\x00\x00",
                   16),
       "Invalid name 'end' at byte 12"},
      {std::string("TPF0\x02TX\x00\x01P\x05\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x7F\x00\x00", 23),
       "Invalid floating point value"},
      // a denormal extended has no text that reads back as itself
      {std::string("TPF0\x02TX\x00\x01P\x05\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 23),
       "Invalid floating point value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      BinaryToText(c.bytes);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message, c.message);
    }
  }

  std::string lists("TPF0\x02TX\x00\x01P", 10);
  lists += std::string(kMaxNesting + 5, '\x01');
  EXPECT_THROW(BinaryToText(lists), EReadError);
}
