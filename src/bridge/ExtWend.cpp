#include "bridge/ExtWend.h"

#include "bridge/zolDateUtils.h"
#include "platform/http/WireText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/Variant.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace zol {

using plat::TVarArray;
using plat::TVarRec;
using plat::TVarRecType;

namespace {

// Set while a server procedure is being captured into a function body. Being per thread, it only
// affects the session handled on this thread. VarToJSON reads it, and Ajax clears it.
thread_local bool tInJSFunction = false;

// Tags the text of a TVarRec as an expression; only its address matters.
const char kExpressionTag = 0;

// Thrown by CheckSession when the current thread is not a TExtThread.
const char* const kNilSession = "Attempt to access nil session reference";

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Replaces Key wherever no further hexadecimal digit follows it, so that a key is never taken
// out of a longer key or of a number that merely begins with the same digits.
String replaceKey(const String& Text, const String& Key, const String& Value) {
  String out;
  size_t from = 0;
  for (size_t hit = Text.find(Key); hit != String::npos; hit = Text.find(Key, hit + 1)) {
    const size_t end = hit + Key.size();
    // Example: with key "-$7A7", the text "-$7A71" is skipped because '1' follows, but the text
    // "-$7A7+" is replaced.
    if (end < Text.size() && isHexDigit(Text[end]))
      continue;
    out.append(Text, from, hit - from);
    out += Value;
    from = end;
    // The loop's hit + 1 then resumes the search just past the replaced key, so no match can
    // overlap text that was already replaced.
    hit = end - 1;
  }
  out.append(Text, from, String::npos);
  return out;
}

bool isText(const TVarRec& v) {
  return v.VType == TVarRecType::vtString;
}

bool isCharacter(const TVarRec& v) {
  return v.VType == TVarRecType::vtChar || v.VType == TVarRecType::vtWideChar;
}

// A wide character is written as its UTF-8 bytes.
String characterText(const TVarRec& v) {
  if (v.VType == TVarRecType::vtChar)
    return String(1, v.VChar);
  String r;
  plat::AppendUtf8(r, char32_t(v.VWideChar));
  return r;
}

// Numbers and Booleans read the same in every writer; false for any other kind.
bool scalarText(const TVarRec& v, String& out) {
  switch (v.VType) {
  case TVarRecType::vtInteger:
    out = std::to_string(v.VInteger);
    return true;
  case TVarRecType::vtInt64:
    out = std::to_string(v.VInt64);
    return true;
  case TVarRecType::vtBoolean:
    out = v.VBoolean ? "true" : "false";
    return true;
  case TVarRecType::vtExtended:
    out = FloatToStrx(v.VExtended);
    return true;
  case TVarRecType::vtCurrency:
    out = CurrencyToJS(v.VCurrency.Scaled);
    return true;
  default:
    return false;
  }
}

// Data in the parameter string of a URL or an Ajax call: percent-encoded as UTF-8, so that no
// "&", "=", "%" or quote of the data can end the value or the string around it.
String encodeParamValue(std::string_view S) {
  // Percent-encoding comes first, so the result contains no raw quote, "&" or "=" before
  // ConvertSpecialChars is applied.
  return ConvertSpecialChars(plat::percentEncode(S, plat::unreservedBytes()), false);
}

// A variant as a JavaScript value; Unassigned writes nothing.
String variantToJS(const plat::Variant& v) {
  switch (v.VarType()) {
  case plat::varEmpty:
    return String();
  case plat::varNull:
    return "null";
  case plat::varString:
    return StrToJS(v.AsString());
  case plat::varBoolean:
    return v.AsBoolean() ? "true" : "false";
  case plat::varDouble:
    return FloatToStrx(v.AsDouble());
  case plat::varCurrency:
    return CurrencyToJS(plat::Currency::FromDouble(v.AsDouble()).Scaled);
  case plat::varDate:
    return String(js::kParseDate) + "(\"" + zolDateTimeToString(v.AsDouble()) + "\")";
  case plat::varArray: {
    String r = "[";
    // Elements are read from index 0 up to the high bound of the first dimension, inclusive.
    for (int i = 0; i <= plat::VarArrayHighBound(v, 1); ++i) {
      const String element = variantToJS(v[i]);
      // An element that writes nothing keeps its position as null, so [Unassigned, 1] becomes
      // "[null,1]".
      r += (i ? "," : "") + (element.empty() ? String("null") : element);
    }
    return r + "]";
  }
  default:
    // Every remaining type, including the integer kinds, is read as a 64-bit integer.
    return std::to_string(v.AsInt64());
  }
}

// A variant in the parameter string of an Ajax call: numbers as they are, anything else as data.
String variantParamText(const plat::Variant& v) {
  // Doubles and currency keep their JavaScript number form and integers their decimal form. Every
  // other type is turned to text with VarToStr and then percent-encoded.
  switch (v.VarType()) {
  case plat::varDouble:
  case plat::varCurrency:
    return variantToJS(v);
  case plat::varSmallint:
  case plat::varInteger:
  case plat::varInt64:
    return std::to_string(v.AsInt64());
  default:
    return encodeParamValue(plat::VarToStr(v));
  }
}

// Saves the buffer for the time a server procedure is captured and puts it back however the
// capture ends; the capture flag is cleared with it.
class CaptureScope {
public:
  // The buffer is moved aside and the moved-from string is cleared, so the procedure writes into
  // an empty buffer.
  explicit CaptureScope(TExtThread* Session) : FSession(Session), FSaved(std::move(Session->Response)) {
    FSession->Response.clear();
    SetInJSFunction(true);
  }
  // Finish was not reached when the procedure threw. The captured text is then dropped and the
  // saved buffer comes back as it was.
  ~CaptureScope() {
    if (!FRestored)
      FSession->Response = std::move(FSaved);
    SetInJSFunction(false);
  }
  // Hands back what the procedure wrote and restores the saved buffer.
  String Finish() {
    // Moving the captured text out and the saved text back in leaves the session buffer exactly as
    // it was before the capture.
    String captured = std::move(FSession->Response);
    FSession->Response = std::move(FSaved);
    FRestored = true;
    return captured;
  }
  CaptureScope(const CaptureScope&) = delete;
  CaptureScope& operator=(const CaptureScope&) = delete;

private:
  TExtThread* FSession;
  String FSaved;
  bool FRestored = false;
};

} // namespace

bool InJSFunction() {
  return tInJSFunction;
}

void SetInJSFunction(bool Value) {
  tInJSFunction = Value;
}

// The string is marked by pointing VPointer at the tag. The writers below then emit such text as
// it is, without quoting or encoding it.
TVarRec JSExpressionValue(String Expression) {
  TVarRec r(std::move(Expression));
  r.VPointer = &kExpressionTag;
  return r;
}

bool IsJSExpressionValue(const TVarRec& Value) {
  return isText(Value) && Value.VPointer == &kExpressionTag;
}

// Turns a "%" reference into a break out of the surrounding string literal. "a%1" becomes
// "\"+a%1+\"" with the text kept whole. "x%foo" keeps only what follows the "%", giving
// "\"+foo+\"". Text without "%", or whose "%" is the last character, is returned unchanged.
String SurroundAjaxParam(const String& Param) {
  const size_t i = Param.find('%');
  if (i == String::npos || i + 1 >= Param.size())
    return Param;
  if (Param[i + 1] >= '0' && Param[i + 1] <= '9')
    return "\"+" + Param + "+\"";
  return "\"+" + Param.substr(i + 1) + "+\"";
}

// ---------------------------------------------------------------------------------------------
// TExtThread

PLAT_IMPLEMENT_CLASS(TExtThread, TIdExtSession)

void TExtThread::Destroy() {
  // The placeholder list is owned by the session and freed here together with the arena.
  FArena.FreeAll();
  plat::FreeAndNil(JSReturns);
  inherited::Destroy();
}

String TExtThread::GetSequence() {
  // The counter is written unpadded in hex before it increments, so 26 yields "1A" and the next
  // call starts from 27.
  return plat::IntToHex(Sequence++, 1);
}

void TExtThread::BeginJSRequest() {
  if (JSReturns)
    JSReturns->Clear();
  else
    JSReturns = plat::NewObject<plat::TStringList>();
  // Proxies compare this serial with the one saved beside their tracked statements, which drops
  // statements tracked in an earlier request.
  ++FJSRequestSerial;
}

// A statement that calls a member of a named object needs that name registered, or a
// declaration in the statement itself; otherwise the browser would meet an undeclared variable.
void TExtThread::checkExplicitVar(const String& JS, const String& JSClassName) const {
  // No check is made for Singleton classes, for statements without the delimiter or without a dot,
  // when the dot precedes the delimiter, or when the statement declares something itself.
  const size_t d = JS.find(IdentDelim);
  const size_t p = JS.find('.');
  if (plat::ContainsStr(JSClassName, "Singleton") || d == String::npos || p == String::npos || p < d ||
      plat::ContainsStr(JS, String(DeclareJS)))
    return;
  // The name starts one character before the first delimiter and runs up to the dot.
  const size_t nameStart = d > 0 ? d - 1 : 0;
  if (ExistsReference(JS.substr(nameStart, p - nameStart)))
    return;
  // The member named in the error runs from the dot to the first "=" or "(". It is empty when
  // neither follows.
  const size_t memberEnd = JS.find_first_of("=(", p + 1);
  const String member = memberEnd == String::npos ? String() : JS.substr(p + 1, memberEnd - p - 1);
  throw plat::Exception("Public property or Method: '" + JSClassName + "." + member +
                        "' requires explicit 'var' declaration.");
}

// A statement ending in ';' is appended to the buffer. Any other text is a configuration option of
// the object named JSName and is inserted just before that object's marker. This works only while
// the marker is still in this response's buffer.
void TExtThread::JSCode(const String& JS, const String& JSClassName, const String& JSName,
                        const String& Owner) {
  String text = JS;
  size_t insertAt = Response.size();
  if (!JS.empty() && JS.back() == ';') {
    checkExplicitVar(JS, JSClassName);
  } else {
    if (JSName.empty())
      throw plat::Exception("Missing ';' in command: " + JS);
    insertAt = Response.find("/*" + JSName + "*/");
    if (insertAt == String::npos)
      throw plat::Exception("Config Option: " + JSName + "->" + JS +
                            "<br/>is refering a previous request,"
                            "<br/>it's not allowed in AJAX request or JS handler.<br/>Use equivalent Public "
                            "Property or Method instead.");
    // An empty option would leave a lone separator that breaks the literal.
    if (JS.empty())
      return;
    if (insertAt == 0 || String("(;[{").find(Response[insertAt - 1]) == String::npos)
      text.insert(0, 1, ',');
  }
  Response.insert(insertAt, text);
  const String objectMark = String("O") + IdentDelim;
  // The offset is one past the end of the inserted text, and RelocateVar subtracts that one again.
  // Its search for the referenced literal therefore starts right after the new option.
  if (plat::ContainsStr(text, objectMark) && plat::ContainsStr(JSName, objectMark))
    RelocateVar(text, Owner.empty() ? JSName : Owner, int(insertAt + text.size()) + 1);
}

void TExtThread::RelocateVar(const String& JS, const String& JSName, int I) {
  // Moves the statement that declares an object referenced by JSName's options so it stands before
  // JSName's own declaration. The browser then meets the referenced object before it is used.
  const size_t from = I > 0 ? size_t(I - 1) : 0;
  String referenced = JS;
  // After the last ':' or ',', the referenced name runs up to and including the next delimiter.
  // Without such a separator, the whole text is the name.
  const size_t lastSep = JS.find_last_of(":,");
  if (lastSep != String::npos) {
    const size_t nameEnd = JS.find(IdentDelim, lastSep + 3);
    if (nameEnd == String::npos)
      return;
    referenced = JS.substr(lastSep + 1, nameEnd - lastSep);
  }
  if (referenced.empty())
    return;
  const size_t q = Response.find("/*" + referenced + "*/", from);
  if (q == String::npos || q <= from)
    return;
  const size_t ownMarker = Response.find("/*" + JSName + "*/");
  if (ownMarker == String::npos)
    return;
  const size_t ownEnd = Response.find(';', ownMarker);
  const size_t refEnd = Response.find(';', q);
  // A referenced literal inside the configured statement is already in place.
  if (ownEnd == String::npos || refEnd == String::npos || refEnd <= ownEnd)
    return;
  // The statement is cut from the last command delimiter before its ';' through that ';'. Failing
  // such a delimiter, the cut starts just after the configured object's statement.
  const size_t s = ownEnd + 1;
  const size_t lastMark = Response.rfind(CommandDelim, refEnd);
  const size_t partStart = (lastMark == String::npos || lastMark < s) ? s : lastMark + 1;
  const String part = Response.substr(partStart, refEnd - partStart + 1);
  Response.erase(partStart, part.size());
  // The statement is placed before the configured object's declaration, or at the start of the
  // buffer when no declaration is found.
  const size_t declaration = Response.find(String(DeclareJS) + JSName + "=new");
  Response.insert(declaration == String::npos ? 0 : declaration, part);
}

String TExtThread::JSConcat(const String& PrevCommand, const String& NextCommand) {
  // Chains NextCommand onto the latest copy of PrevCommand in the buffer. With PrevCommand
  // "a.getB();" and NextCommand "x.setC(1);", the ';' is replaced by ".setC(1);" to give
  // "a.getB().setC(1);", and that chained text is returned.
  const size_t i = PrevCommand.empty() ? String::npos : Response.rfind(PrevCommand);
  const size_t j = NextCommand.find('.');
  if (i == String::npos || j == String::npos)
    return PrevCommand;
  const String tail = NextCommand.substr(j);
  const size_t last = i + PrevCommand.size() - 1;
  Response.replace(last, 1, tail);
  return PrevCommand.substr(0, PrevCommand.size() - 1) + tail;
}

void TExtThread::RemoveJS(const String& JS) {
  if (JS.empty())
    return;
  // Only the last occurrence is removed, which is the statement most recently written with that
  // text.
  const size_t i = Response.rfind(JS);
  if (i != String::npos)
    Response.erase(i, JS.size());
}

String TExtThread::FinalCleanUp(const String& JS) {
  String text = JS;
  size_t open = text.find("/*");
  while (open != String::npos) {
    const size_t close = text.find("*/", open + 2);
    if (close == String::npos) {
      open = text.find("/*", open + 2);
      continue;
    }
    text.erase(open, close + 2 - open);
    open = text.find("/*", open);
  }
  // Placeholders are substituted before the delimiter characters are stripped, so delimiters
  // inside substituted values are removed as well.
  text = HandleJSReturns(text);
  std::erase(text, CommandDelim);
  std::erase(text, IdentDelim);
  return text;
}

// Longer keys go first and a key counts only where no hexadecimal digit follows, so one key
// never takes the digits of another.
String TExtThread::HandleJSReturns(const String& JSCode) {
  if (!JSReturns)
    return JSCode;
  std::vector<std::pair<String, String>> entries;
  for (int i = 0; i < JSReturns->Count(); ++i)
    entries.emplace_back(JSReturns->Names(i), JSReturns->ValueFromIndex(i));
  // The list is freed after it is read, so keys are substituted only once per list. A later
  // placeholder call or BeginJSRequest makes a new list.
  plat::FreeAndNil(JSReturns);
  // The sort is stable, so keys of equal length keep the order in which they were stored.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  String result = JSCode;
  for (const auto& [key, value] : entries)
    if (!key.empty())
      result = replaceKey(result, key, value);
  return result;
}

void TExtThread::ErrorMessage(const String& Msg, const String& Action) {
  // Only the message passes through ConvertSpecialChars. Action is placed as raw code in the body
  // of the dialog's callback.
  String js = "Ext.Msg.show({title:\"Error\",msg:\"" + ConvertSpecialChars(Msg, false) +
              "\",icon:Ext.Msg.ERROR,buttons:Ext.Msg.OK";
  if (!Action.empty())
    js += ",fn:function(){" + Action + "}";
  JSCode(js + "});", "", "", "");
}

void TExtThread::ErrorMessage(const String& Msg, TExtObject* Action) {
  // The action's last tracked statement is removed from the buffer and becomes the callback body
  // instead.
  ErrorMessage(Msg, Action ? Action->ExtractJSCommand() : String());
}

// ---------------------------------------------------------------------------------------------
// TExtObject: naming, creation and the object-level statement

PLAT_IMPLEMENT_CLASS(TExtObject, plat::TObject)
PLAT_IMPLEMENT_CLASS(TExtFunction, TExtObject)
PLAT_IMPLEMENT_CLASS(TExtObjectList, TExtFunction)
PLAT_IMPLEMENT_CLASS(THTMLElement, TExtObject)

void TExtObject::CreateInternal(TExtObject* Owner, const String& Attribute) {
  // Only a dotted name is set. No declaration is written, so the object refers to a member of its
  // owner.
  FJSName = (Owner ? Owner->FJSName + "." : String()) + Attribute;
  FCreated = true;
}

TExtThread* TExtObject::CheckSession() const {
  TExtThread* session = plat::ObjectAs<TExtThread>(CurrentFCGIThread());
  if (!session)
    throw plat::Exception(kNilSession);
  return session;
}

String TExtObject::GetExtClassName() const {
  return FExtClassName.empty() ? JSClassName() : FExtClassName;
}

int TExtObject::GetJSSeq() const {
  // Removes both delimiters and every 'O', then reads the rest as hex. A name built from 26 gives
  // back 26. An empty rest, a non-hex rest or an overflow gives 0.
  String digits = FJSName;
  std::erase(digits, IdentDelim);
  std::erase(digits, 'O');
  unsigned value = 0;
  auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (digits.empty() || res.ec != std::errc() || res.ptr != digits.data() + digits.size())
    return 0;
  return int(value);
}

void TExtObject::CreateJSName() {
  FJSName = SequenceJSName(CheckSession()->ReserveSequence());
}

String TExtObject::SequenceJSName(uint32_t Number) {
  // Example: 26 becomes 'O', a delimiter, "1A" and a delimiter. IsSequenceName accepts exactly
  // this shape with at least one hex digit, in either case.
  return String("O") + IdentDelim + plat::IntToHex(Number, 1) + IdentDelim;
}

bool TExtObject::IsSequenceName(const String& Name) {
  if (Name.size() < 4 || Name[0] != 'O' || Name[1] != IdentDelim || Name.back() != IdentDelim)
    return false;
  return std::all_of(Name.begin() + 2, Name.end() - 1,
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

void TExtObject::CreateExt(const String& AExtClassName) {
  CreateVar(AExtClassName + "({});");
}

void TExtObject::CreateVar(const String& JS) {
  // The name is registered with the session's garbage list before the declaration is written.
  TExtThread* session = CheckSession();
  CreateJSName();
  session->AddToGarbage(FJSName, this);
  const size_t tail = plat::ContainsStr(JS, "});") ? 3 : 2;
  String literal = JS;
  literal.insert(literal.size() > tail ? literal.size() - tail : 0, "/*" + FJSName + "*/");
  FCreated = true;
  // "=" is used for text starting with "(", and "=new " for anything else. The leading command
  // delimiter and DeclareJS let isDeclaration recognise this statement.
  JSCode(String(1, CommandDelim) + String(DeclareJS) + (FLocal ? "var " : "") + FJSName +
         (plat::StartsStr("(", JS) ? "=" : "=new ") + literal);
  if (!FLocal)
    JSCode(FJSName + ".nm=\"" + FJSName + "\";");
}

bool TExtObject::ConfigAvailable(const String& JSName) const {
  // True only while this object's marker is still in the current response's buffer.
  return plat::ContainsStr(CheckSession()->Response, "/*" + JSName + "*/");
}

bool TExtObject::IsParent(const String& CName) const {
  if (CName.empty() || CName[0] != 'T')
    return false;
  // Class names are compared case-insensitively, walking up from the object's own class. The walk
  // stops before TExtFunction and before the root class, which are never compared.
  for (plat::TClass c = ClassType(); c && c->Parent && c != TExtFunction::StaticClass(); c = c->Parent)
    if (plat::SameText(c->Name, CName))
      return true;
  return false;
}

namespace {

// A tracked text that begins with a getter call on a named object (a name of one to six
// hexadecimal digits) is kept as the head of a chain.
bool startsWithGetter(const String& Tracked) {
  const size_t at = Tracked.find(String(1, IdentDelim) + ".get");
  return at != String::npos && at >= 3 && at <= 8;
}

bool isDeclaration(const String& JS) {
  const size_t at = JS.find(DeclareJS);
  // Matches the start that CreateVar writes: DeclareJS first, or right after one command
  // delimiter.
  return at == 0 || (at == 1 && JS[0] == CommandDelim);
}

} // namespace

void TExtObject::JSCode(const String& JS, const String& pJSName, const String& pOwner) {
  TExtThread* session = CheckSession();
  if (JS.empty())
    return;
  expireJSCommand();
  const String savedCommand = FJSCommand;
  if (!plat::ContainsStr(JS, ".nm=\"") && JS.back() == ';' && !isDeclaration(JS)) {
    const String previous = GetJSCommand();
    // A method of another class called on what the previous call returned becomes a chained
    // call, as long as that previous statement is still in this request's buffer.
    if (!previous.empty() && !pJSName.empty() && !IsParent(pJSName) && plat::ContainsStr(JS, ".") &&
        plat::ContainsStr(session->Response, previous)) {
      SetJSCommand(String());
      SetJSCommand(session->JSConcat(previous, JS));
      return;
    }
    if (!startsWithGetter(FJSCommand))
      FJSCommand.clear();
    SetJSCommand(JS);
  } else {
    SetJSCommand(String());
  }
  // A parameter that starts with 'T' is a class name rather than an object name, so options go
  // before this object's own marker.
  const String target = (pJSName.empty() || pJSName[0] == 'T') ? FJSName : pJSName;
  try {
    session->JSCode(JS, pJSName, target, pOwner);
  } catch (...) {
    // If the session rejects the statement, the tracked statements go back to what they were
    // before this call.
    FJSCommand = savedCommand;
    throw;
  }
}

// ---------------------------------------------------------------------------------------------
// TExtObject: statement tracking and placeholders

void TExtObject::expireJSCommand() {
  TExtThread* session = plat::ObjectAs<TExtThread>(CurrentFCGIThread());
  if (!session)
    return;
  // Tracked statements belong to one request. Any read or write first drops those saved under an
  // older serial.
  if (FJSCommandRequest != session->JSRequestSerial()) {
    FJSCommand.clear();
    FJSCommandRequest = session->JSRequestSerial();
  }
}

String TExtObject::GetJSCommand() {
  expireJSCommand();
  // GetJSCommand returns the newest tracked part. PopJSCommand, below, takes the oldest.
  const size_t last = FJSCommand.rfind(JSDelim);
  return last == String::npos ? FJSCommand : FJSCommand.substr(last + 1);
}

void TExtObject::SetJSCommand(const String& Value) {
  expireJSCommand();
  // An empty value drops only the newest part when a getter call sits before the last separator,
  // which keeps the chain head. Otherwise it clears everything. A value that calls a member of a
  // named object is appended as a new part; any other value replaces all parts.
  if (Value.empty()) {
    const size_t lastDelim = FJSCommand.rfind(JSDelim);
    const size_t getter = FJSCommand.find(String(1, IdentDelim) + ".get");
    if (lastDelim != String::npos && getter != String::npos && lastDelim >= getter)
      FJSCommand.erase(lastDelim);
    else
      FJSCommand.clear();
  } else if (plat::ContainsStr(Value, String(1, IdentDelim) + ".")) {
    if (!FJSCommand.empty())
      FJSCommand += JSDelim;
    FJSCommand += Value;
  } else {
    FJSCommand = Value;
  }
}

String TExtObject::PopJSCommand() {
  expireJSCommand();
  const size_t first = FJSCommand.find(JSDelim);
  String popped;
  if (first == String::npos) {
    popped.swap(FJSCommand);
  } else {
    popped = FJSCommand.substr(0, first);
    FJSCommand.erase(0, first + 1);
  }
  return popped;
}

String TExtObject::ExtractJSCommand() {
  TExtThread* session = CheckSession();
  // The statement is taken out of the buffer and its last character, the ';', is dropped.
  // "a.getV();" becomes the expression "a.getV()".
  String command = PopJSCommand();
  session->RemoveJS(command);
  if (!command.empty())
    command.pop_back();
  return command;
}

String TExtObject::JSMethod(TExtObject* Method) {
  return Method ? Method->ExtractJSCommand() : String();
}

namespace {

// Stores a placeholder; an empty value is kept as an entry too.
void storeJSReturn(plat::TStringList& List, const String& Key, const String& Value) {
  // Storing an existing key again overwrites its value instead of adding a duplicate.
  const int index = List.IndexOfName(Key);
  if (index >= 0)
    List.Put(index, Key + "=" + Value);
  else
    List.Add(Key + "=" + Value);
}

} // namespace

String TExtObject::placeholder(const String& Expression, TVarArray MethodsValues, String& Value) {
  TExtThread* session = CheckSession();
  // The key is "-$7", the unpadded hex sequence and "7". Sequence 26 gives "-$71A7".
  const String key = "-$7" + session->GetSequence() + "7";
  std::vector<TVarRec> values;
  for (const TVarRec& v : MethodsValues) {
    TExtObject* proxy = v.VType == TVarRecType::vtObject ? plat::ObjectAs<TExtObject>(v.VObject) : nullptr;
    // Proxy arguments are replaced by their extracted statement, which removes that statement from
    // the buffer. Other arguments go to Format unchanged.
    values.push_back(proxy ? TVarRec(proxy->ExtractJSCommand()) : v);
  }
  Value = plat::Format(Expression, values);
  // The list is created here when no request has made it, or when FinalCleanUp has already freed
  // it.
  if (!session->JSReturns)
    session->JSReturns = plat::NewObject<plat::TStringList>();
  return key;
}

String TExtObject::AddJSReturn(const String& Expression, TVarArray MethodsValues) {
  String value;
  const String key = placeholder(Expression, MethodsValues, value);
  storeJSReturn(*CheckSession()->JSReturns, key, value);
  return key;
}

String TExtObject::JSString(const String& Expression, TVarArray MethodsValues) {
  // The formatted value is stored with double quotes around it, and the returned key is meant to
  // be embedded in text.
  return AddJSReturn("\"" + Expression + "\"", MethodsValues);
}

String TExtObject::JSString(TExtObject* Method) {
  return JSString("%s", {Method});
}

int TExtObject::JSExpression(const String& Expression, TVarArray MethodsValues) {
  String value;
  const String key = placeholder(Expression, MethodsValues, value);
  // The key read as a number in "$" notation: "-$71A7" is minus 0x71A7.
  int64_t magnitude = 0;
  // The digits after "-$" are read as hex: "-$71A7" gives 0x71A7 = 29095, stored under "-29095"
  // with -29095 returned. Once the sequence needs seven hex digits, the value exceeds INT32_MAX
  // and the conversion error is thrown.
  auto res = std::from_chars(key.data() + 2, key.data() + key.size(), magnitude, 16);
  if (res.ec != std::errc() || magnitude > int64_t(INT32_MAX))
    throw plat::EConvertError("'" + key + "' is not a valid integer value");
  const int number = -int(magnitude);
  storeJSReturn(*CheckSession()->JSReturns, std::to_string(number), value);
  return number;
}

int TExtObject::JSExpression(TExtObject* Method) {
  return JSExpression("%s", {Method});
}

// ---------------------------------------------------------------------------------------------
// TExtObject: value serialisation

String TExtObject::WriteFunction(const String& Command) {
  return JSWriteFunction(Command);
}

String TExtObject::VarToJSON(TVarArray A) {
  TExtThread* session = CheckSession();
  String result;
  // Writes the arguments as a comma-separated list. A Boolean right after an object is used up as
  // that object's "write as a function" flag and is never written itself.
  for (size_t i = 0; i < A.size(); ++i) {
    const TVarRec& v = A[i];
    String text;
    switch (v.VType) {
    case TVarRecType::vtObject: {
      bool asFunction = false;
      if (i + 1 < A.size() && A[i + 1].VType == TVarRecType::vtBoolean)
        asFunction = A[++i].VBoolean;
      // A null object is written as "{}" only when nothing has been written before it. Otherwise
      // it is skipped.
      if (!v.VObject) {
        if (!result.empty())
          continue;
        text = "{}";
        break;
      }
      TExtObject* proxy = plat::ObjectAs<TExtObject>(v.VObject);
      if (!proxy) {
        text = "{}";
        break;
      }
      const String command = proxy->PopJSCommand();
      if (!command.empty() && asFunction) {
        text = WriteFunction(command);
        session->RemoveJS(command);
      } else if (InJSFunction() && !command.empty() && plat::StartsStr(proxy->FJSName, command)) {
        text = command.substr(0, command.size() - 1);
        session->RemoveJS(command);
      } else {
        text = proxy->FJSName;
      }
      break;
    }
    case TVarRecType::vtString:
      text = IsJSExpressionValue(v) ? v.VString : StrToJS(v.VString);
      break;
    case TVarRecType::vtChar:
    case TVarRecType::vtWideChar:
      text = characterText(v);
      break;
    case TVarRecType::vtVariant:
      text = variantToJS(*v.VVariant);
      break;
    default:
      scalarText(v, text);
    }
    // A kind that writes nothing leaves no empty argument behind.
    if (text.empty())
      continue;
    result += text;
    // A comma follows every written value except the last. Values skipped later can leave a
    // trailing comma, which is then dropped.
    if (i + 1 < A.size())
      result += ',';
  }
  if (!result.empty() && result.back() == ',')
    result.pop_back();
  return result;
}

String TExtObject::VarToJSON(TExtObjectList* Exts) {
  // A list is written as its name.
  return Exts ? Exts->JSName() : String();
}

// A value in a configuration object, a value list or a URL parameter.
String TExtObject::paramValueText(const TVarRec& v, bool IsUrlParam) {
  String text;
  switch (v.VType) {
  case TVarRecType::vtPointer:
    // A non-null pointer is written as an empty object.
    return v.VPointer ? "{}" : "null";
  case TVarRecType::vtObject: {
    if (!v.VObject)
      return "null";
    TExtObject* proxy = plat::ObjectAs<TExtObject>(v.VObject);
    if (!proxy)
      return "{}";
    text = proxy->FJSName;
    // The name is read first, because an auto-disposed proxy is freed once it has been written.
    if (proxy->FAutoDispose)
      proxy->Free();
    return text;
  }
  case TVarRecType::vtString:
  case TVarRecType::vtChar:
  case TVarRecType::vtWideChar: {
    const String s = isText(v) ? v.VString : characterText(v);
    if (IsJSExpressionValue(v))
      return IsUrlParam ? SurroundAjaxParam(s) : s;
    // In a URL, data is encoded; framework text that splices an expression keeps its literal form.
    if (IsUrlParam && !plat::ContainsStr(s, String("%") + SpliceMark))
      return encodeParamValue(s);
    text = StrToJS(s);
    break;
  }
  case TVarRecType::vtVariant:
    if (IsUrlParam && plat::VarIsStr(*v.VVariant))
      return encodeParamValue(v.VVariant->AsString());
    text = variantToJS(*v.VVariant);
    break;
  default:
    scalarText(v, text);
  }
  // Kinds without a value (Unassigned, character pointers, class references, interfaces) would
  // leave "name:" or an empty argument; in a URL an empty value is fine.
  if (text.empty() && !IsUrlParam)
    return "null";
  if (IsUrlParam) {
    // Only one leading and one trailing quote are removed, so a quoted text becomes bare inside
    // the URL.
    if (plat::StartsStr("\"", text))
      text.erase(0, 1);
    if (!text.empty() && text.back() == '"')
      text.pop_back();
  }
  return text;
}

String TExtObject::ParamsToString(TVarArray A, bool AConfig, int AMaxParams, bool IsUrlParam) {
  // Both rules are checked before anything is written, so a bad list produces no partial output.
  if (AConfig && A.size() % 2 != 0)
    throw plat::Exception("Param count must be even");
  if (AConfig)
    for (size_t i = 0; i < A.size(); i += 2)
      if (!isText(A[i]) && !isCharacter(A[i]))
        throw plat::Exception("Name parameter must be string");
  const char separator = IsUrlParam ? '&' : ',';
  const char assignment = IsUrlParam ? '=' : ':';
  String result;
  int written = 0;
  for (size_t i = 0; i < A.size(); ++i) {
    if (AConfig) {
      const String name = isText(A[i]) ? A[i].VString : characterText(A[i]);
      ++i;
      // The pair is dropped; a value handed over for disposal still goes.
      if (name.empty()) {
        // The value is still evaluated so that an auto-disposed proxy is freed.
        paramValueText(A[i], IsUrlParam);
        continue;
      }
      // Outside a URL, a name containing '-' is quoted: "x-y" with 1 gives "\"x-y\":1".
      result += (!IsUrlParam && plat::ContainsStr(name, "-")) ? "\"" + name + "\"" : name;
      result += assignment;
    }
    result += paramValueText(A[i], IsUrlParam);
    // In list mode AMaxParams caps how many values are written: {1,2,3} with a cap of 2 gives
    // "1,2". Zero or less means no cap.
    if (!AConfig && AMaxParams > 0 && ++written >= AMaxParams)
      break;
    result += separator;
  }
  if (!result.empty() && result.back() == separator)
    result.pop_back();
  return result;
}

// ---------------------------------------------------------------------------------------------
// TExtObject: function capture and function values

TExtObject* TExtObject::JSFunction(const TExtProcedure& Method, bool Silent) {
  TExtThread* session = CheckSession();
  // Everything the procedure writes goes to an empty buffer. The earlier buffer comes back even if
  // the procedure throws.
  CaptureScope capture(session);
  if (Method.Assigned())
    Method();
  String body = capture.Finish();
  SetJSCommand(String());
  if (Silent)
    body = "try{" + body + "}catch(e){};";
  SetJSCommand(body);
  // The body becomes this object's tracked statement and is appended as a statement, so it must
  // end in ';'. ExtractJSCommand can then take it back as a function body.
  session->JSCode(body, "", "", "");
  return this;
}

TExtFunction* TExtObject::JSFunction(const String& Params, const String& Body) {
  TExtFunction* function = NewExt<TExtFunction>(&TExtObject::CreateOwner, this);
  // The function literal becomes the object's name, so every writer that emits the object by name
  // emits the literal. Nothing is written to the buffer.
  static_cast<TExtObject*>(function)->FJSName = "function(" + Params + "){" + Body + "}";
  return function;
}

TExtFunction* TExtObject::JSFunction(const String& Body) {
  return JSFunction(String(), Body);
}

void TExtObject::JSFunction(const String& Name, const String& Params, const String& Body) {
  // The named function is written as a statement of its own through the normal tracking path.
  JSCode("function " + Name + "(" + Params + "){" + Body + "};");
}

// ---------------------------------------------------------------------------------------------
// TExtObject: calls back to the server

String TExtObject::publishedName(const TExtProcedure& Method) const {
  // An empty result means the procedure is not published. Callers then show an error instead of
  // making a call.
  return CheckSession()->MethodName(Method);
}

// A value in the parameter string of an Ajax call, which stands inside a string literal.
String TExtObject::ajaxValueText(const TVarRec& v) {
  String text;
  switch (v.VType) {
  case TVarRecType::vtString:
    // Expressions break out of the surrounding string literal. Plain text is percent-encoded.
    return IsJSExpressionValue(v) ? SurroundAjaxParam(v.VString) : encodeParamValue(v.VString);
  case TVarRecType::vtChar:
  case TVarRecType::vtWideChar:
    return encodeParamValue(characterText(v));
  case TVarRecType::vtObject: {
    TExtObject* proxy = plat::ObjectAs<TExtObject>(v.VObject);
    if (!proxy)
      return String();
    String expression = proxy->FHasStatement ? proxy->FJSName : proxy->ExtractJSCommand();
    // Without a tracked call the proxy stands for itself; an empty expression would break the string.
    if (expression.empty())
      expression = proxy->FJSName;
    // An auto-disposed proxy is freed after its expression is read.
    if (proxy->FAutoDispose)
      proxy->Free();
    return "\"+" + expression + "+\"";
  }
  case TVarRecType::vtVariant:
    return variantParamText(*v.VVariant);
  default:
    scalarText(v, text);
    return text;
  }
}

String TExtObject::FormatParams(const String& MethodName, TVarArray Params) {
  String result;
  // Params are read as name and value pairs. A final name with no value is written as "name=".
  // {"id",5,"n",7} gives "id=5&n=7".
  for (size_t i = 0; i < Params.size(); i += 2) {
    const TVarRec& name = Params[i];
    if (!isText(name) && !isCharacter(name)) {
      JSCode("Ext.Msg.show({title:\"Error\",msg:\"Ajax method: " + MethodName +
             " has an invalid parameter name in place #" + std::to_string(i + 1) +
             "\",icon:Ext.Msg.ERROR,buttons:Ext.Msg.OK});");
      // An invalid name writes an error dialog statement, using the 1-based array position, and
      // stops. The pairs built so far are still returned.
      break;
    }
    if (!result.empty())
      result += '&';
    result += (isText(name) ? name.VString : characterText(name)) + "=";
    if (i + 1 < Params.size())
      result += ajaxValueText(Params[i + 1]);
  }
  return result;
}

void TExtObject::AjaxCode(const String& MethodName, const String& EventName, const String& RawParams,
                          TVarArray Params, const String& AuxParams) {
  TExtThread* session = CheckSession();
  // HandleEvent goes through the event call without a method URI. Any other name is called through
  // its method URI.
  String call = plat::SameText(MethodName, "HandleEvent")
                    ? String(js::kEventCall) + "("
                    : String(js::kMethodCall) + "(\"" + session->MethodURI(MethodName) + "\",";
  call += "\"" + (RawParams.empty() ? String() : RawParams + "&") + FormatParams(MethodName, Params) + "\"";
  // AuxParams is JavaScript code joined to the quoted parameter string with '+', not data.
  if (!AuxParams.empty())
    call += "+" + AuxParams;
  call += "," + FJSName + ",\"" + EventName + "\"";
  // A synchronous call gets an extra false argument.
  if (!FAsyncCall)
    call += ",false";
  JSCode(call + ");");
}

TExtObject* TExtObject::Ajax(const String& MethodName, TVarArray Params, bool IsEvent,
                             const String& AuxParams) {
  // Clearing the flag turns off expression inlining in VarToJSON for the rest of any capture under
  // way.
  SetInJSFunction(false);
  if (IsEvent)
    AjaxCode("HandleEvent", MethodName, String(), Params, AuxParams);
  else
    AjaxCode(MethodName, MethodName, String(), Params, AuxParams);
  return this;
}

TExtObject* TExtObject::Ajax(const TExtProcedure& Method) {
  return Ajax(Method, TVarArray());
}

TExtObject* TExtObject::Ajax(const TExtProcedure& Method, TVarArray Params) {
  const String name = publishedName(Method);
  if (name.empty()) {
    CheckSession()->ErrorMessage("Ajax method not published");
    return this;
  }
  return Ajax(name, Params, false, String());
}

TExtObject* TExtObject::Ajax(const TExtProcedure& Method, const String& Params) {
  TExtThread* session = CheckSession();
  const String name = publishedName(Method);
  if (name.empty()) {
    session->ErrorMessage("Ajax method not published");
    return this;
  }
  // Params is raw object-literal text placed after "Ajax:1," and is not encoded.
  session->JSCode("Ext.Ajax.request({url:\"" + session->MethodURI(name) + "\",params:{Ajax:1," + Params +
                      "},success:" + String(js::kAjaxSuccess) + ",failure:" + String(js::kAjaxFailure) +
                      (FAsyncCall ? "" : ",async:false") + "});",
                  "", "", "");
  return this;
}

TExtObject* TExtObject::Ajax(const TExtProcedure& Method, TExtFunction* Params) {
  // The tracked statement of the Params function is extracted and used as the parameter text.
  return Ajax(Method, Params ? Params->ExtractJSCommand() : String());
}

TExtFunction* TExtObject::RequestDownload(const TExtProcedure& Method) {
  return RequestDownload(Method, TVarArray());
}

TExtFunction* TExtObject::RequestDownload(const TExtProcedure& Method, TVarArray Params) {
  TExtThread* session = CheckSession();
  // The query is prefixed with '?' only when there are parameters. The returned function object
  // sets the download frame's source to this URI.
  String query = FormatParams(publishedName(Method), Params);
  if (!query.empty())
    query.insert(0, 1, '?');
  return JSFunction(String(js::kDownloadFrame) + ".src=\"" + session->MethodURIProc(Method) + query + "\";");
}

String TExtObject::MethodURI(const TExtProcedure& AMethodName, TVarArray Params) {
  String uri = CheckSession()->MethodURIProc(AMethodName);
  // The '?' and the parameters are added only when parameters are given. The procedure's published
  // name is used only in error messages from FormatParams.
  if (!Params.empty())
    uri += "?" + FormatParams(publishedName(AMethodName), Params);
  return uri;
}

String TExtObject::MethodURI(const TExtProcedure& AMethodName) {
  return CheckSession()->MethodURIProc(AMethodName);
}

String TExtObject::MethodURI(const String& AMethodName, TVarArray Params) {
  String uri = CheckSession()->MethodURI(AMethodName);
  if (!Params.empty())
    uri += "?" + FormatParams(AMethodName, Params);
  return uri;
}

String TExtObject::MethodURI(const String& AMethodName) {
  return CheckSession()->MethodURI(AMethodName);
}

} // namespace zol
