/*
 * Defines the default page templates and the short user messages that the header declares. Both
 * templates carry the message and URL placeholders, which are replaced before a page is sent. The
 * exception template adds a heading line above the message. The plain messages are single
 * sentences for session expiry, termination, loading, communication failure and storage failure.
 */
#include "components/gui_texts.h"

namespace zol {

const char* const kZolExceptionTemplate =
    "<html>\n"
    "<body bgcolor=\"#dfe8f6\">\n"
    "<p style=\"text-align:center;color:#A05050\">An Exception has occured in application:</p>\n"
    "<p style=\"text-align:center;color:#0000A0\">[###message###]</p>\n"
    "<p style=\"text-align:center;color:#A05050\"><a href=\"[###url###]\">Restart application</a></p>\n"
    "</body>\n"
    "</html>";
const char* const kZolMessageTemplate =
    "<html>\n"
    "<body bgcolor=\"#dfe8f6\">\n"
    "<p style=\"text-align:center;color:#0000A0\">[###message###]</p>\n"
    "<p style=\"text-align:center;color:#A05050\"><a href=\"[###url###]\">Restart application</a></p>\n"
    "</body>\n"
    "</html>";
const char* const kZolInvalidSessionMessage = "Invalid session or session Timeout.";
const char* const kZolTerminateMessage = "Web session terminated.";
const char* const kZolLoadingMessage = "Loading...";
const char* const kZolUnavailableErrMsg = "Communication Error";
const char* const kZolStorageFailureMessage =
    "The server cannot store files right now. Please try again later.";

} // namespace zol
