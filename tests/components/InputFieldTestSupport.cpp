#include "InputFieldTestSupport.h"

#include "platform/rtl/Exceptions.h"

namespace controltest {

PLAT_IMPLEMENT_CLASS(TTestInputField, zol::TZolFormControl)

void TTestInputField::Create(plat::TComponent* AOwner) {
  ++Alive();
  inherited::Create(AOwner);
}

void TTestInputField::ConfigJSClasses() {
  GetJSObjects()->SetDefaultJSClassName("Ext.Component");
}

void TTestInputField::DoSetRemoteValue(int Index, const String& Value) {
  Log().push_back(Name() + (Index ? "[" + std::to_string(Index) + "]" : "") + " <- " + ShowMarks(Value) +
                  (RemoteUpdate() && SelfUpdating() ? "" : " (flags off)"));
  if (FreeOnApply) {
    Free();
    return;
  }
  if (OnApply)
    OnApply();
  if (!RaiseOn.empty() && Value == RaiseOn)
    throw plat::Exception(Name() + " refused");
}

void TTestInputField::Destroy() {
  --Alive();
  inherited::Destroy();
}

String ShowMarks(const String& Text) {
  String shown;
  for (const char c : Text) {
    if (c == '\x02')
      shown += "<2>";
    else if (c == '\x03')
      shown += "<3>";
    else
      shown += c;
  }
  return shown;
}

String Marks(const String& Text) {
  String text = Text;
  for (char c = 1; c <= 5; ++c) {
    const String shown = "<" + String(1, char('0' + c)) + ">";
    for (size_t p = text.find(shown); p != String::npos; p = text.find(shown, p + 1))
      text.replace(p, shown.size(), 1, c);
  }
  return text;
}

String EncodeComponent(const String& Text) {
  static const char* const kHex = "0123456789ABCDEF";
  static const String kSafe = "-_.!~*'()";
  String encoded;
  for (const unsigned char c : Text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        kSafe.find(char(c)) != String::npos) {
      encoded += char(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return encoded;
}

String PostedValues(const std::vector<std::pair<String, String>>& Entries) {
  String list;
  for (const auto& [name, value] : Entries)
    list += (list.empty() ? "" : "&") + name + "=" + EncodeComponent(value);
  return EncodeComponent(list);
}

} // namespace controltest
