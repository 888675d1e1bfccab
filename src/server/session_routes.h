#pragma once
// What the request router needs of the session layer, kept to narrow interfaces: the session
// list that finds and makes sessions and what the router tells a session it has made. The
// registry of session classes by URL prefix comes with it.
#include "components/session_classes.h"
#include "platform/http/Cookie.h"
#include "platform/rtl/Object.h"
#include "server/zolGUIConst.h"

#include <cstdint>
#include <string>

namespace plat {
class TIdHTTPRequestInfo;
}

namespace zol {

class TIdExtSession;

// A session's secret travels in a cookie of its own, named after the session, so that each
// session of one browser (one per tab) keeps its own.
inline constexpr const char* kZolSecretCookiePrefix = "ZOL_SK_";
inline std::string ZolSecretCookieName(const std::string& SessionId) {
  return kZolSecretCookiePrefix + SessionId;
}

// Whether Id is made of the characters session ids are made of (letters, digits and the "_" of a
// node's suffix): only such an id may name a folder, or a cookie in a header.
bool ZolIsSessionIdName(const std::string& Id);

// The path below which a session's page, events and secret live, with its trailing "/": the path
// the application is published under (the front server's script name ScriptPath, then the
// server's UrlPath as AuxPath) and the session's own prefix ("m" for the mobile session, "" for
// the desktop one).
std::string ZolSessionURLPath(const std::string& ScriptPath, const std::string& AuxPath,
                              const std::string& PlatformPath);

// The secret cookie of a session whose pages live below URLPath: scoped to that path, so that it
// goes with the session's requests and no others; HTTP-only; strictly same-site, so that no other
// site's page can send a request that carries it; secure over HTTPS. An empty Secret expires it.
plat::TIdCookie ZolSecretCookie(const std::string& SessionId, const std::string& URLPath,
                                const std::string& Secret, bool Secure);

// Raised by session creation on a node that its front server has purged.
PLAT_EXCEPTION(EZolNodePurgedException, EZolGUIException)

// Where a new session's first request came from.
struct TZolSessionRoute {
  bool IsSSL = false;
  std::string ScriptPath; // the path the application is published under, "" at the root
  std::string AuxPath;    // the server's UrlPath
  std::string Host;       // validated; "" when the request named none that could be used
  bool ServerMonitor = false;
  bool StressTest = false;
};

// A session as the router sees it. Lookup and creation count the request as inside the session,
// so that the session manager never purges it under the request; the router ends that count.
class IZolRoutedSession {
public:
  virtual void InitRoute(const TZolSessionRoute& Route) = 0;
  // Ends one request's count; answers the requests still inside.
  virtual int32_t ReleaseBusy() = 0;
  // The id travels in every event URL and so reaches proxy logs and Referer headers; the secret
  // the session gave its browser in an HTTP-only cookie does not. Whether the request carries
  // it; a session that keeps no secret takes every request.
  virtual bool HoldsSecret(const plat::TIdHTTPRequestInfo* Request) const {
    (void)Request;
    return true;
  }
  // Whether this is the first refused request from Address: a refusal is logged once, so that
  // replayed requests cannot fill the log.
  virtual bool FirstRefusalFrom(const std::string& Address) {
    (void)Address;
    return true;
  }
  // The request was let in: the session was used now. Only a request that passed the checks
  // counts, so that one with a stolen id alone keeps no abandoned session alive.
  virtual void RefreshAccess() {}

protected:
  ~IZolRoutedSession() = default;
};

// The server's session list and the parts of its manager that the router uses.
class IZolSessionList {
public:
  // The session of that id (exactly), from RemoteIP (letter case ignored) unless RemoteIP is
  // empty; counted busy, its last access left as it was (IZolRoutedSession::RefreshAccess).
  // Null when there is none.
  virtual TIdExtSession* GetSession(const std::string& SessionId, const std::string& RemoteIP) = 0;
  // A new session of SessionClass under a new unique id, counted busy. EZolNodePurgedException
  // on a purged node.
  virtual TIdExtSession* zolCreateUniqueSession(const std::string& RemoteIP, plat::TClass SessionClass) = 0;
  // End the sessions of an address (server monitors excepted), or of an id, at the next purge.
  virtual void PurgeSessionByIP(const std::string& Address) = 0;
  virtual void PurgeSessionById(const std::string& SessionId) = 0;
  // Every id followed by ";".
  virtual std::string AllSessionsList() = 0;
  // Node mode: the ids freed since the last reset, ";"-delimited; the reset forgets those
  // reported, keeping any freed since.
  virtual std::string FreedSessionsList() = 0;
  virtual void ResetFreedSessionsList() = 0;
  virtual int Count() = 0;
  // Shadow sessions: made, but their first event not yet answered (a page fetched and nothing
  // more). Those of Address, or of every address when Address is empty; a web monitor's session
  // is none. A list that does not tell them has none.
  virtual int ShadowSessionCount(const std::string& Address) {
    (void)Address;
    return 0;
  }
  // Ends at once the oldest shadow session (of Address, or of any address when Address is
  // empty) that no request is inside and that has been idle for MinIdle milliseconds at least (a
  // younger one may be a browser still loading its page); false when there is none.
  virtual bool EndOldestShadowSession(const std::string& Address, int64_t MinIdle) {
    (void)Address;
    (void)MinIdle;
    return false;
  }
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // The manager's: a purged node makes no new session.
  virtual bool IsPurged() const = 0;
  virtual void SetIsPurged(bool Value) = 0;
  virtual std::string StatusStr() = 0;

protected:
  ~IZolSessionList() = default;
};

} // namespace zol
