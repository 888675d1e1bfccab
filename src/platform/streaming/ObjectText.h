#pragma once
// Conversion between the binary component format and its text form, in the platform's layout:
// "object Name: TClass" ... "end" with two blanks of indentation per level, one property per
// line, strings split into pieces of 64 characters joined with " +", binary data in braces with
// 32 bytes per line, lists in ( ) and collections in < > with item ... end blocks.
#include "platform/rtl/Stream.h"

namespace plat {

// Reads a root object from the position of Input and writes its text, lines ended by "\n".
// A damaged stream raises EReadError.
void ObjectBinaryToText(TStream* Input, TStream* Output);

// Reads the text from the position of Input (UTF-8, a byte-order mark skipped) and writes the
// binary form. Malformed text raises EParserError with the line.
void ObjectTextToBinary(TStream* Input, TStream* Output);

} // namespace plat
