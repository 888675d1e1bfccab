#pragma once
// Text utilities of the JavaScript bridge: the marks that travel through the statement buffer,
// delimiter search, the string escaper and the literal writer, number and enumeration texts, and
// the building of function literals from tracked statements.
#include <initializer_list>
#include <string>
#include <string_view>

namespace zol {

using String = std::string;

// Control characters of the statement buffer; none of them reaches the browser.
inline constexpr char CommandDelim = '\3'; // in front of a declaration; as a first character: a regex
inline constexpr char IdentDelim = '\4';   // around the hexadecimal part of an object name
inline constexpr char JSDelim = '\5';      // between the tracked statements of one proxy
inline constexpr std::string_view DeclareJS = "/*var*/ ";
// Consumed before text reaches the buffer: the target's name in helper templates (a remaining one
// becomes a backslash), and after "%" the mark of an expression spliced into a string.
inline constexpr char TargetNameMark = '\1';
inline constexpr char SpliceMark = '\2';

// Globals and members of the framework's browser scripts that the generated JavaScript uses;
// the scripts under web/ define every one of them.
namespace js {
inline constexpr std::string_view kEventCall = "Ext.xR";        // an event of an object to the server
inline constexpr std::string_view kMethodCall = "Ext.xReq";     // a published method call
inline constexpr std::string_view kAjaxSuccess = "AjaxSuccess"; // answer handlers of Ext.Ajax.request
inline constexpr std::string_view kAjaxFailure = "AjaxFailure";
inline constexpr std::string_view kAjaxRequest = "ajaxRequest"; // with {notSeq:1}: outside the order
inline constexpr std::string_view kDownloadFrame = "Download";  // the hidden frame of downloads
inline constexpr std::string_view kFormParams = "_gv_";         // what a form adds to its events
inline constexpr std::string_view kRegisterObject = "_cdo_";    // object under form and control names
inline constexpr std::string_view kClientEvents = "_coe_";
inline constexpr std::string_view kClientEventsEx = "_coxe_";
inline constexpr std::string_view kSetSize = "_ssz_";
inline constexpr std::string_view kSetPosition = "_sps_";
inline constexpr std::string_view kParseDate = "_pd_"; // "yyyymmddhhnnss" to a browser date
inline constexpr std::string_view kDelete = "zolDelete";
inline constexpr std::string_view kForget = "zolForget"; // the page lets go of object names
inline constexpr std::string_view kFocus = "_ffc_";
inline constexpr std::string_view kFieldValue = "_sfv_";
inline constexpr std::string_view kResetOriginalValue = "_rsov_";
inline constexpr std::string_view kResetEditedState = "_rfes_";
inline constexpr std::string_view kKeyChar = "_gkp_";
inline constexpr std::string_view kKeyCode = "_gkc_";
inline constexpr std::string_view kShiftState = "_pss_";
inline constexpr std::string_view kValueText = "_xl_";
inline constexpr std::string_view kObjectText = "_o2s_";
inline constexpr std::string_view kDragging = "_sdrg_";
inline constexpr std::string_view kActiveField = "_saf_";
inline constexpr std::string_view kDefaultField = "_sdf_";
inline constexpr std::string_view kPosition = "_axy_";
inline constexpr std::string_view kShowMask = "_shmask_";
inline constexpr std::string_view kHideMask = "_hdmask_";
inline constexpr std::string_view kKeyHandling = "_cwk_";
inline constexpr std::string_view kKeyOptions = "_dko_";
inline constexpr std::string_view kClientInfo = "_gci_";
inline constexpr std::string_view kRemoveForm = "_dform_";
inline constexpr std::string_view kCellTexts = "_srd_";
inline constexpr std::string_view kCellRenderer = "_rndcll_";
inline constexpr std::string_view kHoldClose = "retfalse.beforeclose";
inline constexpr std::string_view kHoldActivate = "retfalse.beforeactivate";
inline constexpr std::string_view kPageVars = "zolVars";
inline constexpr std::string_view kMask = "zolMask";
} // namespace js

// Positions are 1-based with 0 for "not found", as callers compare them with each other.
int FirstDelimiter(std::string_view Delimiters, std::string_view S, int Offset);
int RPosEx(std::string_view Substr, std::string_view Str, int Offset = 1);
int RCaseOf(std::string_view S, std::initializer_list<std::string_view> Cases);

String ConvertSpecialChars(std::string_view S, bool ANewLineOnly);
String RemoveSpecialChars(std::string_view S);
String StrToJS(std::string_view S);

// The JavaScript text of an enumeration identifier (lyHbox gives hbox, cssPerc gives %), and of
// the Value-th identifier of an enumeration's names.
String EnumToJSString(std::string_view Identifier);
String EnumToJSString(std::initializer_list<std::string_view> Names, int Value);

// Numbers for JavaScript: "." as decimal point whatever the locale; NaN and the infinities as
// the JavaScript names; currency with its four decimals at most and no exponent.
String FloatToStrx(long double Value);
String CurrencyToJS(long long Scaled);

void JSBuildFunction(std::string_view ACommand, String& Params, String& Body, bool AddReturn);
String JSWriteFunction(std::string_view Command);

} // namespace zol
