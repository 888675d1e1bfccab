/*
 * Splits form-resource lines into a name and a value at a separator: GetName and GetValue share
 * one trimmed parse, and the property and object helpers call them with "=" or ":".
 */
#include "forms/zolGUIParser.h"

namespace zol {

namespace {

// The trimmed line and the place of its first Separator; npos when the line is empty, a
// string continuation or has no Separator.
size_t separatorOf(const String& Line, const String& Separator, String& Trimmed) {
  Trimmed = plat::Trim(Line);
  // An empty Separator is treated like a missing one, so nothing is ever split on it.
  if (Trimmed.empty() || Trimmed[0] == '\'' || Trimmed[0] == '#' || Separator.empty())
    return String::npos;
  return Trimmed.find(Separator);
}

} // namespace

String GetName(const String& Line, const String& Separator) {
  String s;
  size_t p = separatorOf(Line, Separator, s);
  return p == String::npos ? String() : plat::Trim(s.substr(0, p));
}

String GetValue(const String& Line, const String& Separator) {
  String s;
  size_t p = separatorOf(Line, Separator, s);
  return p == String::npos ? String() : plat::Trim(s.substr(p + Separator.size()));
}

String SetValue(const String& Line, const String& Separator, const String& Value) {
  String s = plat::Trim(Line);
  size_t p = Separator.empty() ? String::npos : s.find(Separator);
  if (p == String::npos)
    return String();
  // Unlike GetName, no continuation-line guard applies here. Example: SetValue("  Color =
  // clBtnFace ", "=", "-1") trims to "Color = clBtnFace", finds "=" at 6, keeps "Color =" and
  // answers "Color = -1".
  return plat::Trim(s.substr(0, p + Separator.size())) + " " + Value;
}

String GetAttrib(const String& Line) {
  String name = GetName(Line, " ");
  return name.empty() ? plat::Trim(Line) : name;
}

bool IsObject(const String& Word) {
  return plat::SameText(Word, "object") || plat::SameText(Word, "inline") || plat::SameText(Word, "inherited");
}

String GetPropertyName(const String& Line) {
  return GetName(Line, "=");
}

String GetPropertyValue(const String& Line) {
  return GetValue(Line, "=");
}

String SetPropertyValue(const String& Line, const String& Value) {
  return SetValue(Line, "=", Value);
}

String GetObjectClass(const String& Line) {
  return GetValue(Line, ":");
}

String GetObjectName(const String& Line) {
  String s = Line;
  // Example: "object Form1: TForm1" becomes " Form1: TForm1", then "Form1". Only the word object
  // is taken out, so "inline Frame1: TFrame1" answers "inline Frame1".
  for (size_t p; (p = s.find("object")) != String::npos;)
    s.erase(p, 6);
  return GetName(s, ":");
}

} // namespace zol
