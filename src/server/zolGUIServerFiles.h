#pragma once
// The file road: files of the served folders with their access rule, caching headers, ranges and
// compression, the compressed forms kept in the global cache folder, the locks through which
// threads create shared cache files, and the compression of session answers. It stands on what
// it is given: the folders, the MIME table, the compression settings and a log, so that it can be
// used (and tested) without a server module.
#include "platform/rtl/DateTime.h"
#include "server/zolGUIServerUtils.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct stat;

namespace plat {
class TIdHTTPRequestInfo;
class TIdHTTPResponseInfo;
class TIdMimeTable;
class TStringList;
} // namespace plat

namespace zol {

// Where the served folders lie and what is never served. Folders are absolute with a trailing
// delimiter; "" leaves a road closed (Ext, when its signature is empty).
struct TZolServedFolders {
  std::string StartPath;  // the program's folder
  std::string ServerRoot; // documents outside the virtual folders are below it
  bool Records = false;   // "records/" (session recordings) is served from the start folder
  std::string ExtSig;     // "/ext-<version>/"
  std::string ExtPath;
  std::string ZolPath;
  std::string ZolmPath;
  std::string ZolPackagesPath;
  std::string CacheRoot; // "/cache/"
  std::string Cache;     // the process's own cache folder; compressed forms are kept below it
  std::string Temp;      // "/temp/"
  std::string Files;     // "/files/"

  // Never served: the program's file (ProcessName in the start folder), the key and certificate
  // files and the password file (relative to the start folder), and anything below LogFolder.
  std::string ProcessName;
  std::vector<std::string> KeyFiles;
  std::string LogFolder;

  bool operator==(const TZolServedFolders&) const = default;
};

class TZolFileRoad {
public:
  struct TSetup {
    // Asked at every request, since the settings the folders come from may change.
    std::function<TZolServedFolders()> Folders;
    plat::TIdMimeTable* MimeTable = nullptr;                                     // not owned
    TZolHTTPCompression* Compression = nullptr;                                  // not owned
    std::function<void(const std::string& Source, const std::string& Line)> Log; // may be empty
  };
  // What decides a file's compressed bytes besides the coding and the level.
  struct TFileStamp {
    int64_t Size = -1;
    int64_t ModifiedNs = -1;
    bool operator==(const TFileStamp&) const = default;
  };
  explicit TZolFileRoad(TSetup Setup);
  ~TZolFileRoad();
  TZolFileRoad(const TZolFileRoad&) = delete;
  TZolFileRoad& operator=(const TZolFileRoad&) = delete;

  // Answers a request for a file of the served folders: 404 for a path that leaves its folder or
  // names no file, 401 for what the access rule refuses (never the log folder, keys,
  // certificates, the executable or anything lying directly beside it but favicon.ico), 304 for
  // an unchanged file, 206 or 416 for a byte range of a download, else the file with its type,
  // caching headers and content coding. True when the file itself is the answer.
  bool Serve(plat::TIdHTTPRequestInfo* ARequestInfo, plat::TIdHTTPResponseInfo* AResponseInfo);
  // Whether the file must be sent again; FileDate receives the time stamp an answer carries,
  // IsDownload whether the file lies in a download folder.
  static bool CheckIfFileIsModified(plat::TIdHTTPRequestInfo* ARequestInfo, const std::string& FileName,
                                    const std::string& MimeType, plat::TDateTime& FileDate, bool& IsDownload);
  // Whether a path lies in a no-cache folder.
  static bool AvoidCache(const std::string& Path);
  // The name of the no-cache folder.
  static const char* NoCacheFolder();
  // The MIME table that files are served by; the caller owns it.
  static plat::TIdMimeTable* NewMimeTable();
  // How often the files never served and the program's folders were resolved: once, and again
  // only after a setting they come from changed.
  uint64_t ServedFileRulesBuilt() const { return FServedFileRulesBuilt.load(); }
  // How often the virtual folders were mapped to their folders: once, and again only after one
  // of the folders changed.
  uint64_t FolderMapsBuilt() const { return FFolderMapsBuilt.load(); }
  // How often a compressed form's entry was opened: once per file, coding and level, and again
  // after the file or the entry changed in size or time.
  uint64_t CompressedBodiesLoaded() const { return FCompressedBodiesLoaded.load(); }
  // How often a requested file was resolved in full (its links, its folder and the rules): once
  // per path, and again when the file the path leads to is another or changed, when the rules
  // changed, or after kResolvedFileLifeMs.
  uint64_t FilesResolved() const { return FFilesResolved.load(); }
  // How long a resolved file is taken as it is while one look at it finds it unchanged, in ms of
  // the interval clock: a folder on its way swapped for a link is noticed within this time.
  static constexpr uint64_t kResolvedFileLifeMs = 1000;
  // How many compressed forms' entries are kept open at most.
  static constexpr size_t kCompressedFormsKept = 128;
  // Refusals (401) and misses (404) logged per client address and minute of the interval clock;
  // the next one gets a line saying that further ones are not logged.
  static constexpr int kFileRefusalLogsPerMinute = 20;

  // Compresses a session's text answer, written in CharSet, when the browser and the settings
  // allow.
  void CompressAnswer(plat::TIdHTTPRequestInfo* ARequestInfo, plat::TIdHTTPResponseInfo* AResponseInfo,
                      const std::string& CharSet);

  // The shared cache files: whether the caller must create the file now. With CheckAge one
  // thread at a time creates it and the others wait (bounded) for it; the creator unlocks when
  // done, also when creating failed.
  bool ResourceLock(const std::string& FileName, bool CheckAge, bool Force);
  void ResourceUnlock(const std::string& FileName, bool CheckAge);

private:
  struct TFolderMap;
  struct TServedFileRules;
  struct TCompressedBody;
  struct TResolvedFile;
  struct TRefusalLogWindow {
    uint64_t Start = 0; // interval clock, ms
    int32_t Count = 0;
  };
  // The rules for the current settings, resolved again when one of them changed.
  std::shared_ptr<const TServedFileRules> servedFileRules(const TZolServedFolders& Folders);
  // The virtual folders of the current settings, mapped again when one of them changed.
  std::shared_ptr<const TFolderMap> folderMap(const TZolServedFolders& Folders);
  // Whether a refusal for the address may be logged; Note receives the line that says further
  // ones are not, when this one is the first beyond the limit.
  bool refusalLogAllowed(const std::string& Address, std::string& Note);
  // File is resolved and Stamp its size and time as the request found them.
  plat::TStream* compressedFileStream(const TZolServedFolders& Folders, const TZolCompressFlags& Flags,
                                      const std::string& File, const TFileStamp& Stamp,
                                      const std::string& Mime, std::string& Encoding);
  void keepCompressedBody(const std::string& Key, const std::shared_ptr<const TCompressedBody>& Body);
  // The file the key's path was last resolved to, when the rules are the same, the path still
  // leads to that very file unchanged (St: its status as the path gives it now) and its life
  // has not run out; nullptr otherwise.
  std::shared_ptr<const TResolvedFile> resolvedFile(const std::string& Key, const TServedFileRules* Rules,
                                                    const std::string& Mime, const struct stat& St);
  void keepResolvedFile(const std::string& Key, std::shared_ptr<const TResolvedFile> File);
  // CheckIfFileIsModified with the file's date asked of Age, when it is needed.
  static bool isFileModified(plat::TIdHTTPRequestInfo* ARequestInfo, const std::string& FileName,
                             const std::string& MimeType, const std::function<plat::TDateTime()>& Age,
                             plat::TDateTime& FileDate, bool& IsDownload);

  TSetup FSetup;
  std::mutex FServedFileRulesLock;
  std::shared_ptr<const TServedFileRules> FServedFileRules; // guarded by FServedFileRulesLock
  std::atomic<uint64_t> FServedFileRulesBuilt{0};
  std::mutex FFolderMapLock;
  std::shared_ptr<const TFolderMap> FFolderMap; // guarded by FFolderMapLock
  std::atomic<uint64_t> FFolderMapsBuilt{0};
  std::mutex FRefusalLogLock;
  std::unordered_map<std::string, TRefusalLogWindow> FRefusalLogWindows; // guarded by FRefusalLogLock
  std::mutex FCompressedBodiesLock;
  // By file, its size and time, coding and level; guarded by FCompressedBodiesLock.
  std::unordered_map<std::string, std::shared_ptr<const TCompressedBody>> FCompressedBodies;
  std::atomic<uint64_t> FCompressedBodiesLoaded{0};
  std::mutex FResolvedFilesLock;
  // By requested path and folder; guarded by FResolvedFilesLock.
  std::unordered_map<std::string, std::shared_ptr<const TResolvedFile>> FResolvedFiles;
  std::atomic<uint64_t> FFilesResolved{0};
  TZolCriticalSection FGlobalListLock;
  plat::TStringList* FGlobalFileList; // owned; the shared files being created, guarded by FGlobalListLock
};

} // namespace zol
