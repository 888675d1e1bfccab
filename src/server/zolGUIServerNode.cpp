#include "server/zolGUIServerNode.h"

#include "bridge/zolStrUtils.h"
#include "components/zolGUIUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/PropAccess.h"
#include "server/session_routes.h"
#include "server/zolGUIServerOptions.h"
#include "server/zolWinUtils.h"

#include <memory>

namespace zol {

namespace {

using StringListPtr = std::unique_ptr<plat::TStringList, void (*)(plat::TStringList*)>;

StringListPtr newStringList() {
  return StringListPtr(plat::NewObject<plat::TStringList>(), [](plat::TStringList* l) { l->Free(); });
}

// The front server's "name=value;..." settings for node recycling; names that are not published
// settings are left alone.
void applyNodeParams(TZolNodeRecycling* Target, const std::string& Text) {
  StringListPtr pairs = newStringList();
  pairs->SetDelimiter(';');
  pairs->SetStrictDelimiter(true);
  pairs->SetQuoteChar('\0');
  pairs->SetDelimitedText(Text);
  for (int i = 0; i < pairs->Count(); ++i) {
    const std::string name = plat::Trim(pairs->Names(i));
    if (!name.empty() && plat::IsPublishedProp(Target, name))
      plat::SetPropValue(Target, name, plat::Variant(pairs->ValueFromIndex(i)));
  }
}

// Holds the session list's lock for a scope.
class SessionListLock {
public:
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

bool TZolNodeCommands::ProcessCommand(const std::string& Command, const std::string& Param,
                                      std::string& Answer) {
  if (Command == "ping") {
    Answer = "OK";
    return true;
  }
  if (!FSetup.NodeMode())
    return false;
  IZolSessionList* list = FSetup.SessionList();
  if (Command == "read_status") {
    Answer = ProcessNodeStatus(Param);
  } else if (Command == "all_sessions") {
    Answer = list ? list->AllSessionsList() : std::string();
  } else if (Command == "node_params") {
    applyNodeParams(FBrindleNode->NodeRecycling(), Param);
    Answer = "OK";
  } else if (Command == "freed_sessions") {
    Answer = list ? list->FreedSessionsList() : std::string();
  } else if (Command == "freed_sessions_rst") {
    if (list)
      list->ResetFreedSessionsList();
    Answer = "OK";
  } else if (Command == "node_info") {
    Answer = GetNodeInformation();
  } else if (Command == "terminate_node") {
    if (FSetup.Log)
      FSetup.Log("Node-" + std::to_string(FSetup.NodeId()) + ", Terminate Started.");
    FSetup.Terminate();
    Answer = "OK";
  } else {
    return false;
  }
  return true;
}

std::string TZolNodeCommands::GetNodeInformation() {
  return "file_version=" + GetFileVersion(GetLibraryName()) + ";zol_version=" + FSetup.ZolVersion() +
         ";ext_version=" + FSetup.ExtVersion();
}

std::string TZolNodeCommands::ProcessNodeStatus(const std::string& Param) {
  IZolSessionList* list = FSetup.SessionList();
  if (!list)
    return std::string();
  if (plat::StrToIntDef(Param, -1) == 3 && !list->IsPurged()) {
    SessionListLock g(list);
    if (list->Count() == 0)
      list->SetIsPurged(true);
  }
  return list->StatusStr();
}

void TZolNodeCommands::ProcessStatus() {
  IZolSessionList* list = FSetup.SessionList();
  TZolNodeRecycling* recycling = FBrindleNode->NodeRecycling();
  if (!list || !FSetup.NodeMode() || !recycling->Enabled() || !recycling->RecycleWhenEmpty())
    return;
  SessionListLock g(list);
  if (list->Count() == 0)
    list->SetIsPurged(true);
}

void TZolNodeCommands::GetNodePath(int32_t Id, std::string& Path) {
  Path = Id >= 0 ? Path + "n" + std::to_string(Id) + "\\" : std::string();
}

} // namespace zol
