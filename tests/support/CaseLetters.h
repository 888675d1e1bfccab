#pragma once
// Letters of many scripts with their upper- and lower-case forms, for every road that maps case
// beyond ASCII: the string routines and what a case-changing edit stores.

namespace casetest {

struct TCaseLetters {
  const char* Script;
  const char* Text;  // as written, mixed case where the script has it
  const char* Upper; // the text upper-cased
  const char* Lower; // the text lower-cased
};

// Upper() and Lower() each give the one code point Unicode maps a letter to; a letter whose full
// mapping is longer (German sharp s, iota with two accents, n after an apostrophe) stays itself.
inline constexpr TCaseLetters kCaseLetters[] = {
    {"ASCII", "aZ", "AZ", "az"},
    {"Latin-1", "éÉÿ", "ÉÉŸ", "ééÿ"},
    {"Latin Extended-A", "ĺŇŋ", "ĹŇŊ", "ĺňŋ"},
    {"Ukrainian", "Ґґ Єє Її", "ҐҐ ЄЄ ЇЇ", "ґґ єє її"},
    {"Romanian", "Șș Țț", "ȘȘ ȚȚ", "șș țț"},
    {"Vietnamese", "Ạạ Ệệ Ỹỹ", "ẠẠ ỆỆ ỸỸ", "ạạ ệệ ỹỹ"},
    {"full-width Latin", "Ａａ Ｚｚ", "ＡＡ ＺＺ", "ａａ ｚｚ"},
    {"Latin digraphs", "Ǆ ǅ ǆ Ǳ ǲ ǳ", "Ǆ Ǆ Ǆ Ǳ Ǳ Ǳ", "ǆ ǆ ǆ ǳ ǳ ǳ"},
    {"Armenian", "Աա Ֆֆ", "ԱԱ ՖՖ", "աա ֆֆ"},
    {"Greek with accents", "Άά Ώώ ἀἈ ᾳ", "ΆΆ ΏΏ ἈἈ ᾼ", "άά ώώ ἀἀ ᾳ"},
    {"Greek", "Σσς", "ΣΣΣ", "σσς"},
    {"old Cyrillic", "Ѣѣ Ѳѳ Ѵѵ", "ѢѢ ѲѲ ѴѴ", "ѣѣ ѳѳ ѵѵ"},
    {"Georgian", "Ა ა", "Ა Ა", "ა ა"},
    {"Deseret", "𐐀𐐨", "𐐀𐐀", "𐐨𐐨"},
    {"Turkish i", "ıİ", "Iİ", "ıi"},
    {"one for one", "ß ẞ ΐ ŉ", "ß ẞ ΐ ŉ", "ß ß ΐ ŉ"},
    {"no letters", "1 @ 中 😀", "1 @ 中 😀", "1 @ 中 😀"},
};

} // namespace casetest
