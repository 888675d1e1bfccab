#pragma once
// The commands a front server sends its nodes ("ping", the status and session lists, the node's
// recycling settings, its versions, the end of the node), the node's recycling settings they
// change, and the purge of a node whose sessions are all gone.
//
// A purged node makes no new session until it is ended, so only a node manager, which reads the
// status and starts a fresh node in its place, may have a node purged. A node is managed once it
// has taken "node_params" or "read_status" with 3; before that (a plain front server, which sends
// no command) it keeps taking new users whatever its recycling settings say.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace zol {

class IZolSessionList;
class TZolBrindleNode;

class TZolNodeCommands {
public:
  struct TSetup {
    // Asked as the commands come, since the module learns them from its command line.
    std::function<bool()> NodeMode;
    std::function<int32_t()> NodeId;
    // The session list; null while there is none.
    std::function<IZolSessionList*()> SessionList;
    std::function<std::string()> ZolVersion;
    std::function<std::string()> ExtVersion;
    // "terminate_node": ends the node.
    std::function<void()> Terminate;
    std::function<void(const std::string& Line)> Log; // may be empty
  };
  explicit TZolNodeCommands(TSetup Setup);
  ~TZolNodeCommands();
  TZolNodeCommands(const TZolNodeCommands&) = delete;
  TZolNodeCommands& operator=(const TZolNodeCommands&) = delete;

  // The node's own settings, which the front server sends it; owned.
  TZolBrindleNode* BrindleNode() const { return FBrindleNode; }

  // Whether Command (as ExtractCommand gives it) names a node command: "ping" always, the others
  // in node mode.
  bool IsCommand(const std::string& Command) const;
  // Answers a node command; false for a command that is none (or not in node mode).
  bool ProcessCommand(const std::string& Command, const std::string& Param, std::string& Answer);
  // True the first time a node command is refused for Address (any case); a bounded number of
  // addresses is remembered, so that a client cannot fill the log or the memory.
  bool FirstRefusalFrom(const std::string& Address);
  std::string GetNodeInformation();
  std::string ProcessNodeStatus(const std::string& Param);
  // A session was deleted: a managed node that recycles when empty reports itself purged.
  void ProcessStatus();
  // Whether a node manager has taken charge of the node.
  bool Managed() const { return FManaged.load(); }
  // Path + "n<Id>\" for a node, else "".
  static void GetNodePath(int32_t Id, std::string& Path);
  // The document without its leading "/", lower-cased, split at the first "@".
  static void ExtractCommand(const std::string& Document, std::string& Command, std::string& Param);
  // The referer, lower-cased, after its last "/".
  static std::string ExtractReferer(const std::string& Referer);

private:
  struct TCommand {
    const char* Name;
    std::string (TZolNodeCommands::*Run)(const std::string& Param);
  };
  static constexpr size_t kRefusalsLogged = 256;

  const TCommand* findCommand(const std::string& Command) const;
  std::string ping(const std::string& Param);
  std::string allSessions(const std::string& Param);
  std::string nodeParams(const std::string& Param);
  std::string freedSessions(const std::string& Param);
  std::string resetFreedSessions(const std::string& Param);
  std::string nodeInfo(const std::string& Param);
  std::string terminateNode(const std::string& Param);
  // Marks the node purged when no session is left, and logs it the one time it happens.
  void purgeWhenEmpty(IZolSessionList* List);

  TSetup FSetup;
  TZolBrindleNode* FBrindleNode;
  std::atomic<bool> FManaged{false};
  std::mutex FRefusalLock;
  std::set<std::string> FRefusedFrom; // guarded by FRefusalLock
};

} // namespace zol
