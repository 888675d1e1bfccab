/*
 * Routes a front server's commands to member functions through a name table, and records whether a
 * node manager has taken charge of the node. ExtractCommand splits a request document into a
 * command and a parameter; IsCommand and ProcessCommand both go through findCommand, which allows
 * only "ping" outside node mode, and the handler's string becomes the answer. "node_params" and
 * "read_status" with 3 set FManaged, after which ProcessStatus purges an empty node when its
 * recycling settings ask for that. TSetup's callbacks are called each time they are needed, so
 * node mode, id and session list are read as they stand.
 */
#include "server/zolGUIServerNode.h"

#include "bridge/zolStrUtils.h"
#include "components/zolGUIUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/PropAccess.h"
#include "server/session_routes.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIServerOptions.h"
#include "server/zolWinUtils.h"

#include <memory>

namespace zol {

namespace {

using StringListPtr = std::unique_ptr<plat::TStringList, void (*)(plat::TStringList*)>;

StringListPtr newStringList() {
  // The list is freed through Free when the pointer goes, including when an exception leaves the
  // scope.
  return StringListPtr(plat::NewObject<plat::TStringList>(), [](plat::TStringList* l) { l->Free(); });
}

// The front server's "name=value;..." settings for node recycling; names that are not published
// settings are left alone. The pairs are applied to a copy first: a text with a pair that cannot
// be applied changes none of them, whatever their order, and the exception names that pair.
void applyNodeParams(TZolNodeRecycling* Target, const std::string& Text) {
  StringListPtr pairs = newStringList();
  pairs->SetDelimiter(';');
  // Only ';' splits and no quote character is recognised, so spaces and quotes stay inside the
  // values: "Enabled=false;RecycleAfterSecs=60" gives two pairs.
  pairs->SetStrictDelimiter(true);
  pairs->SetQuoteChar('\0');
  pairs->SetDelimitedText(Text);
  // TAutoFree frees the draft also when an exception is thrown below, so Target stays as it was.
  plat::TAutoFree<TZolNodeRecycling> draft(plat::NewObject<TZolNodeRecycling>());
  draft->Assign(Target);
  for (int i = 0; i < pairs->Count(); ++i) {
    const std::string name = plat::Trim(pairs->Names(i));
    // A pair without a name or with an unknown one, such as "foo=1", is skipped without error.
    if (name.empty() || !plat::IsPublishedProp(draft.get(), name))
      continue;
    try {
      plat::SetPropValue(draft.get(), name, plat::Variant(pairs->ValueFromIndex(i)));
    } catch (const plat::Exception& e) {
      throw EZolGUIException("node_params: \"" + pairs->Strings(i) + "\" cannot be applied (" + e.Message +
                             "); no setting was changed.");
    }
  }
  // Reached only when every pair has been applied to the draft.
  Target->Assign(draft.get());
}

// Holds the session list's lock for a scope.
class SessionListLock {
public:
  // Locks when made and unlocks when it goes, so an early return or an exception still unlocks;
  // copying is deleted so the list is not unlocked twice.
  explicit SessionListLock(IZolSessionList* List) : FList(List) { FList->Lock(); }
  ~SessionListLock() { FList->Unlock(); }
  SessionListLock(const SessionListLock&) = delete;
  SessionListLock& operator=(const SessionListLock&) = delete;

private:
  IZolSessionList* FList;
};

} // namespace

TZolNodeCommands::TZolNodeCommands(TSetup Setup)
    : FSetup(std::move(Setup)), FBrindleNode(plat::NewObject<TZolBrindleNode>()) {}

TZolNodeCommands::~TZolNodeCommands() {
  plat::FreeAndNil(FBrindleNode);
}

void TZolNodeCommands::ExtractCommand(const std::string& Document, std::string& Command, std::string& Param) {
  // The whole document is lower-cased, parameter included. With no '@', substr(0, npos) keeps the
  // whole string and Param is empty.
  const std::string doc = plat::AnsiLowerCase(zolHTTPDocument(Document));
  const size_t at = doc.find('@');
  Command = doc.substr(0, at);
  Param = at == std::string::npos ? std::string() : doc.substr(at + 1);
}

std::string TZolNodeCommands::ExtractReferer(const std::string& Referer) {
  const std::string referer = plat::AnsiLowerCase(Referer);
  const size_t slash = referer.rfind('/');
  return slash == std::string::npos ? referer : referer.substr(slash + 1);
}

// The commands by name; "ping" is known also outside node mode.
const TZolNodeCommands::TCommand* TZolNodeCommands::findCommand(const std::string& Command) const {
  // Built once; each entry pairs a name with the member function that answers it.
  static const TCommand commands[] = {
      {"ping", &TZolNodeCommands::ping},
      {"read_status", &TZolNodeCommands::ProcessNodeStatus},
      {"all_sessions", &TZolNodeCommands::allSessions},
      {"node_params", &TZolNodeCommands::nodeParams},
      {"freed_sessions", &TZolNodeCommands::freedSessions},
      {"freed_sessions_rst", &TZolNodeCommands::resetFreedSessions},
      {"node_info", &TZolNodeCommands::nodeInfo},
      {"terminate_node", &TZolNodeCommands::terminateNode},
  };
  for (const TCommand& c : commands)
    if (Command == c.Name)
      return (c.Run == &TZolNodeCommands::ping || FSetup.NodeMode()) ? &c : nullptr;
  return nullptr;
}

bool TZolNodeCommands::IsCommand(const std::string& Command) const {
  return findCommand(Command) != nullptr;
}

bool TZolNodeCommands::ProcessCommand(const std::string& Command, const std::string& Param,
                                      std::string& Answer) {
  const TCommand* command = findCommand(Command);
  if (!command)
    return false;
  Answer = (this->*command->Run)(Param);
  return true;
}

bool TZolNodeCommands::FirstRefusalFrom(const std::string& Address) {
  std::lock_guard g(FRefusalLock);
  // Once kRefusalsLogged addresses are stored, every new address gets false and nothing more is
  // stored.
  if (FRefusedFrom.size() >= kRefusalsLogged)
    return false;
  // insert's second is false for an address already present; the lower-casing makes "ABC" and
  // "abc" one address.
  return FRefusedFrom.insert(plat::AnsiLowerCase(Address)).second;
}

std::string TZolNodeCommands::ping(const std::string&) {
  return "OK";
}

std::string TZolNodeCommands::allSessions(const std::string&) {
  IZolSessionList* list = FSetup.SessionList();
  return list ? list->AllSessionsList() : std::string();
}

// Only settings that were applied put a node manager in charge.
std::string TZolNodeCommands::nodeParams(const std::string& Param) {
  applyNodeParams(FBrindleNode->NodeRecycling(), Param);
  // Set only after applyNodeParams returns; a throw leaves FManaged unchanged.
  FManaged = true;
  return "OK";
}

std::string TZolNodeCommands::freedSessions(const std::string&) {
  IZolSessionList* list = FSetup.SessionList();
  return list ? list->FreedSessionsList() : std::string();
}

std::string TZolNodeCommands::resetFreedSessions(const std::string&) {
  if (IZolSessionList* list = FSetup.SessionList())
    list->ResetFreedSessionsList();
  return "OK";
}

std::string TZolNodeCommands::nodeInfo(const std::string&) {
  return GetNodeInformation();
}

std::string TZolNodeCommands::terminateNode(const std::string&) {
  if (FSetup.Log)
    FSetup.Log("Node-" + std::to_string(FSetup.NodeId()) + ", Terminate Started.");
  FSetup.Terminate();
  return "OK";
}

std::string TZolNodeCommands::GetNodeInformation() {
  return "file_version=" + GetFileVersion(GetLibraryName()) + ";zol_version=" + FSetup.ZolVersion() +
         ";ext_version=" + FSetup.ExtVersion();
}

std::string TZolNodeCommands::ProcessNodeStatus(const std::string& Param) {
  IZolSessionList* list = FSetup.SessionList();
  if (!list)
    return std::string();
  // StrToIntDef gives -1 for a parameter that is no number, so only a parameter that converts to 3
  // puts a node manager in charge.
  if (plat::StrToIntDef(Param, -1) == 3) {
    FManaged = true;
    // purgeWhenEmpty checks the purge flag again under the list's lock; this test only spares that
    // call.
    if (!list->IsPurged())
      purgeWhenEmpty(list);
  }
  return list->StatusStr();
}

void TZolNodeCommands::ProcessStatus() {
  IZolSessionList* list = FSetup.SessionList();
  TZolNodeRecycling* recycling = FBrindleNode->NodeRecycling();
  // The purge needs node mode, a node manager in charge, and recycling both enabled and set to
  // recycle when empty.
  if (!list || !FSetup.NodeMode() || !FManaged.load() || !recycling->Enabled() ||
      !recycling->RecycleWhenEmpty())
    return;
  purgeWhenEmpty(list);
}

void TZolNodeCommands::purgeWhenEmpty(IZolSessionList* List) {
  {
    SessionListLock g(List);
    // Count and flag are read and the flag set under one lock, so two callers cannot both purge,
    // and the line is logged once.
    if (List->Count() != 0 || List->IsPurged())
      return;
    List->SetIsPurged(true);
  }
  if (FSetup.Log)
    FSetup.Log("Node-" + std::to_string(FSetup.NodeId()) +
               ", Purged: no session is left; new sessions are refused (status 700) until the node is "
               "ended.");
}

void TZolNodeCommands::GetNodePath(int32_t Id, std::string& Path) {
  // Path is both input and output: "app\" with Id 2 gives "app\n2\"; any negative Id empties it.
  Path = Id >= 0 ? Path + "n" + std::to_string(Id) + "\\" : std::string();
}

} // namespace zol
