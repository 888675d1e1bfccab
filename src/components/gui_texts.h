#pragma once
// The default texts of the pages and messages that the server sends in place of the
// application. They sit below the server because the settings object that holds them and the
// scripts that replace the browser's document read them too.

namespace zol {

// The page templates hold these, filled in when a page is sent.
inline constexpr const char* kZolMessagePlaceholder = "[###message###]";
inline constexpr const char* kZolUrlPlaceholder = "[###url###]";

extern const char* const kZolExceptionTemplate;
extern const char* const kZolMessageTemplate; // invalid-session and termination pages
extern const char* const kZolInvalidSessionMessage;
extern const char* const kZolTerminateMessage;
extern const char* const kZolLoadingMessage;
extern const char* const kZolUnavailableErrMsg;
// Said to a user in place of a file error, whose own message names the server's folders.
extern const char* const kZolStorageFailureMessage;

} // namespace zol
