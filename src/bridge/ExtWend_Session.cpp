// The session side of the bridge: language and browser of the client, event dispatch to the
// proxies, and the head parts that the start page collects.
#include "bridge/ExtWend.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace zol {

namespace {

const char* const kLineBreak = "\r\n";

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A language range as Accept-Language carries it (en, de-DE, zh-Hant-TW): subtags of one to
// eight letters or digits joined by "-", the first of letters only. Nothing else may name a
// locale file.
bool isLanguageTag(const String& Tag) {
  const std::vector<String> subtags = plat::SplitString(Tag, "-");
  for (size_t i = 0; i < subtags.size(); ++i) {
    const String& subtag = subtags[i];
    if (subtag.empty() || subtag.size() > 8 || !std::all_of(subtag.begin(), subtag.end(), isAsciiAlnum))
      return false;
    if (i == 0 && std::any_of(subtag.begin(), subtag.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
  }
  return !subtags.empty();
}

// Appends Value unless it is empty (which empties Text) or already contained.
void collectOnce(String& Text, const String& Value) {
  if (Value.empty())
    Text.clear();
  else if (!plat::ContainsStr(Text, Value))
    Text += Value;
}

} // namespace

void TExtThread::Create(int) {
  CharSet = "utf-8";
  FShowObjectErrors = true;
  SetPaths();
}

void TExtThread::SetPaths() {
  ImagePath = "/images";
  ExtBuild = "ext-all";
}

String TExtThread::GetLocalePath() {
  return String();
}

String TExtThread::GetJSPath() {
  return "/ext";
}

bool TExtThread::BeforeHandleRequest() {
  if (FLanguage.empty())
    detectLanguage();
  if (FBrowser == brUnknown)
    detectBrowser();
  FIsXMLHttp = RequestHeader("HTTP_X_REQUESTED_WITH") == "XMLHttpRequest";
  FIsAjax = FIsXMLHttp || FIsUpload || Query("Ajax") == "1";
  BeginJSRequest();
  return true;
}

// Only a well-formed language range names the locale file; anything else leaves the language
// unset, as a request without the header does. Browsers may write the range in any case; the
// locale files spell the language in lower case and the country in upper case (de, pt_BR).
void TExtThread::detectLanguage() {
  String tag = RequestHeader("HTTP_ACCEPT_LANGUAGE");
  tag = tag.substr(0, tag.find(';'));
  tag = plat::Trim(tag.substr(0, tag.find(',')));
  if (!isLanguageTag(tag))
    return;
  FLanguageCountry = tag;
  FLanguage = plat::LowerCase(tag);
  const int p = plat::Pos("-", tag);
  if (p == 0)
    return;
  FLanguage = plat::LowerCase(plat::Copy(tag, p - 2, 2)) + "_" + plat::UpperCase(plat::Copy(tag, p + 1, 2));
  if (!plat::FileExists(LocalePath() + "locale-" + FLanguage + ".js"))
    FLanguage = plat::Copy(FLanguage, 1, 2);
}

void TExtThread::detectBrowser() {
  static const std::pair<const char*, TBrowser> kAgents[] = {
      {"MSIE", brIE},       {"Firefox", brFirefox}, {"Chrome", brChrome},
      {"Safari", brSafari}, {"Opera", brOpera},     {"Konqueror", brKonqueror},
  };
  const String agent = RequestHeader("HTTP_USER_AGENT");
  for (const auto& [name, browser] : kAgents)
    if (plat::ContainsStr(agent, name)) {
      FBrowser = browser;
      return;
    }
}

void TExtThread::HandleEvent() {
  if (Query("IsEvent") != "1")
    return;
  const String objectName = Query("Obj");
  const String eventName = Query("Evt");
  if (TExtObject* obj = plat::ObjectAs<TExtObject>(FindObject(objectName)))
    ObjectHandler(obj, eventName);
  else if (plat::SameText(eventName, "data"))
    Response = "{[]}";
  else if (FShowObjectErrors)
    OnError(nullptr, "Event:" + eventName + ", Object: " + objectName +
                         " not found in session list. It could be timed out, refresh page and try again");
}

void TExtThread::ObjectHandler(TExtObject* Obj, const String& AEvent) {
  if (Obj->HandleEventIntercept().Assigned())
    Obj->HandleEventIntercept()(Obj, AEvent);
  else
    Obj->HandleEvent(AEvent);
}

void TExtThread::SetLibrary(const String& pLibrary, bool CSS, bool LoadAsync, bool Defer) {
  if (pLibrary.empty())
    FLibraries.clear();
  else if (pLibrary[0] == '<')
    FLibraries += pLibrary + kLineBreak;
  else if (CSS)
    FLibraries += "<link rel=stylesheet href=\"" + pLibrary + "\" />" + kLineBreak;
  else
    FLibraries += "<script src=\"" + pLibrary + "\"" + (LoadAsync ? " async" : "") + (Defer ? " defer" : "") +
                  "></script>" + kLineBreak;
}

void TExtThread::SetCustomJS(const String& JS) {
  collectOnce(FCustomJS, JS);
}

void TExtThread::SetStyle(const String& pStyle) {
  collectOnce(FStyle, pStyle);
}

String TExtThread::GetStyle() const {
  return FStyle.empty() ? String() : "<style>" + FStyle + "</style>" + kLineBreak;
}

// The document root comes from the server's settings, never from a request header.
void TExtThread::SetIconCls(const std::vector<String>& Cls) {
  const String root = GetDocumentRoot();
  for (const String& name : Cls) {
    const String url = ImagePath + "/" + name + ".png";
    if (!root.empty() && !plat::FileExists(root + url))
      throw plat::Exception("Image file: " + root + url + " not found");
    SetStyle("." + name + "{background-image:url(\"" + url + "\") !important}");
  }
}

void TExtThread::Alert(const String& Msg) {
  JSCode("alert(" + StrToJS(Msg) + ");", "", "", "");
}

} // namespace zol
