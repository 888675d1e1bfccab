#include "server/zolGUIServerFiles.h"

#include "bridge/ExtHTTPServer.h"
#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUIJSUtils.h"
#include "bridge/zolStrUtils.h"
#include "components/session_classes.h"
#include "components/zolGUIUtils.h"
#include "platform/http/FileBody.h"
#include "platform/http/MimeTable.h"
#include "platform/http/RequestInfo.h"
#include "platform/http/ResponseInfo.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Files.h"
#include "server/zolGUIConst.h"
#include "server/zolWinUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zol {

namespace fs = std::filesystem;

namespace {

const char* const kNoCacheFolder = "$z$z$z";
const char* const kDownloadFolder = "$$$";
// The one name beside the program that is served (the browsers' own name for a site's icon).
const char* const kSiteIcon = "favicon.ico";
const char* const kNoCacheControl = "max-age=0, no-cache, no-store, must-revalidate, proxy-revalidate";
constexpr int kCacheDays = 30;
constexpr double kSharedFileSettleSecs = 300;
constexpr uint32_t kSharedFilePollMs = 50;
// Creating one cache file takes well under a second; a creator that holds its file this long has
// hung, and its waiters give up rather than tie up their connections for good.
constexpr uint64_t kSharedFileWaitLimitMs = 30000;

// A folder path in its absolute, normalised form with a trailing delimiter.
std::string folderForm(const std::string& Folder) {
  return plat::IncludeTrailingPathDelimiter(plat::ExpandFileName(Folder));
}

// The folder with every link resolved and a trailing delimiter; "" when it does not exist.
std::string realFolder(const std::string& Folder) {
  std::string real = plat::RealPath(Folder);
  return real.empty() ? real : plat::IncludeTrailingPathDelimiter(real);
}

// Whether the path's folder (its last element, or an element anywhere with Anywhere) is Name.
bool inFolderNamed(const std::string& Path, const std::string& Name, bool Anywhere) {
  for (const char* d : {"/", "\\"}) {
    std::string element = d + Name + d;
    if (Anywhere ? plat::ContainsStr(Path, element) : plat::EndsStr(element, plat::ExtractFilePath(Path)))
      return true;
  }
  return false;
}

// A file a request asks for and the folder it must stay in (absolute, with a delimiter).
struct ServedPath {
  std::string Path;
  std::string Root;
};

} // namespace

// The virtual folders: URL prefixes and the folders they lead to, in the order they are tried.
// Made once per setting of the folders, not per request.
struct TZolFileRoad::TFolderMap {
  struct Road {
    bool MobileOnly;
    std::string Sig;
    std::string Folder;
    std::string Root; // Folder in its normal form
  };

  explicit TFolderMap(const TZolServedFolders& AFolders) : Folders(AFolders), Root(folderForm(AFolders.ServerRoot)) {
    auto add = [&](bool MobileOnly, std::string Sig, const std::string& Folder) {
      Roads.push_back({MobileOnly, std::move(Sig), Folder, folderForm(Folder)});
    };
    if (Folders.Records)
      add(false, "records/", TranslateFullPath(Folders.StartPath, "records\\", true));
    add(true, "/zolm-" + FrameWorkversion + "/", Folders.ZolmPath);
    add(false, "/zolpackages-" + ZolThemeVersion + "/", Folders.ZolPackagesPath);
    add(false, "/zol-" + FrameWorkversion + "/", Folders.ZolPath);
    add(false, Folders.ExtSig, Folders.ExtPath);
    add(false, "/cache/", Folders.CacheRoot);
    add(false, "/temp/", Folders.Temp);
    add(false, "/files/", Folders.Files);
  }

  // The document mapped to its file by the first virtual folder whose URL prefix it begins with;
  // any other document is a path below the server root.
  ServedPath Map(const std::string& Doc, bool Mobile) const {
    const std::string& root = Folders.ServerRoot;
    for (const Road& road : Roads) {
      if (road.MobileOnly && !Mobile)
        continue;
      std::string path = zolAdjustSpecialPath(root, road.Folder, Doc, road.Sig, "");
      if (!path.empty())
        return {path, road.Root};
    }
    return {plat::ExpandFileName(TranslateFullPath(root, RemoveLeadingChar(Doc, '/'), false)), Root};
  }

  const TZolServedFolders Folders; // that the map was made of

private:
  const std::string Root;
  std::vector<Road> Roads;
};

namespace {

// A Range header "bytes=first-[last]" against a file of Size bytes. Suffix ranges, lists of
// ranges, other units and malformed values ask for nothing: the whole file is the answer.
struct ByteRange {
  enum { None, Part, Unsatisfiable } Kind = None;
  int64_t First = -1;
  int64_t Last = -1;
};

bool readCount(const std::string& Text, int64_t& Value) {
  if (Text.empty() || Text.size() > 18 ||
      !std::all_of(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  Value = std::stoll(Text);
  return true;
}

ByteRange parseRange(const std::string& Header, int64_t Size) {
  ByteRange r;
  std::string value = plat::Trim(Header);
  const std::string unit = "bytes=";
  if (!plat::StartsText(unit, value))
    return r;
  value = plat::Trim(value.substr(unit.size()));
  size_t dash = value.find('-');
  if (dash == std::string::npos || !readCount(plat::Trim(value.substr(0, dash)), r.First))
    return r;
  std::string last = plat::Trim(value.substr(dash + 1));
  if (last.empty())
    r.Last = Size - 1;
  else if (!readCount(last, r.Last) || r.Last < r.First)
    return r;
  r.Kind = r.First >= Size ? ByteRange::Unsatisfiable : ByteRange::Part;
  r.Last = std::min(r.Last, Size - 1);
  return r;
}

// Part of a file, read straight from it, so that a range needs neither a copy in memory nor a
// temporary file that another request could share.
class TFilePartStream : public plat::TStream {
  PLAT_CLASS(TFilePartStream, plat::TStream)
public:
  virtual void Create(const std::string& FileName, int64_t Start, int64_t Length) {
    FFile = plat::NewObject<plat::TFileStream>(FileName, uint16_t(plat::fmOpenRead | plat::fmShareDenyNone));
    FStart = Start;
    FLength = Length;
  }
  int64_t Read(void* Buffer, int64_t Count) override {
    Count = std::max<int64_t>(0, std::min(Count, FLength - FPosition));
    if (Count == 0)
      return 0;
    FFile->SetPosition(FStart + FPosition);
    int64_t n = FFile->Read(Buffer, Count);
    FPosition += std::max<int64_t>(n, 0);
    return n;
  }
  int64_t Write(const void*, int64_t) override {
    throw plat::EStreamError("The part of a file is read-only");
  }
  int64_t Seek(int64_t Offset, plat::TSeekOrigin Origin) override {
    int64_t base = Origin == plat::soBeginning ? 0 : Origin == plat::soCurrent ? FPosition : FLength;
    if (base + Offset < 0)
      return -1;
    FPosition = base + Offset;
    return FPosition;
  }
  int64_t Size() override { return FLength; }

protected:
  void Destroy() override {
    plat::FreeAndNil(FFile);
    inherited::Destroy();
  }

private:
  plat::TFileStream* FFile = nullptr; // owned
  int64_t FStart = 0;
  int64_t FLength = 0;
  int64_t FPosition = 0;
};

PLAT_IMPLEMENT_CLASS(TFilePartStream, plat::TStream)

// ---------------------------------------------------------------------------------------------
// Compressed forms of served files

using FileStamp = TZolFileRoad::TFileStamp;

FileStamp stampOf(const struct stat& St) {
  return FileStamp{int64_t(St.st_size), int64_t(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec};
}

std::optional<FileStamp> fileStamp(const std::string& Path) {
  struct stat st {};
  if (::stat(plat::ToNativePath(Path).c_str(), &st) != 0)
    return std::nullopt;
  return stampOf(st);
}

// A compressed form's entry, kept open while it keeps its size and time: the answers that send
// it share the descriptor, read it at offsets of their own, and on a plain connection let the
// kernel send it from the page cache.
struct KeptEntry {
  explicit KeptEntry(int AFile) : File(AFile) {}
  ~KeptEntry() { ::close(File); }
  KeptEntry(const KeptEntry&) = delete;
  KeptEntry& operator=(const KeptEntry&) = delete;

  const int File;
  FileStamp Stamp; // as the open entry had it
};

// One answer's read of a kept entry.
class TKeptEntryStream : public plat::TStream, public plat::TIdFileBody {
  PLAT_CLASS(TKeptEntryStream, plat::TStream)
public:
  virtual void Create(std::shared_ptr<const KeptEntry> Entry) { FEntry = std::move(Entry); }
  int64_t Read(void* Buffer, int64_t Count) override {
    Count = std::max<int64_t>(0, std::min(Count, Size() - FPosition));
    if (Count == 0)
      return 0;
    const ssize_t n = ::pread(FEntry->File, Buffer, size_t(Count), off_t(FPosition));
    if (n < 0)
      return -1;
    FPosition += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { throw plat::EStreamError("A kept entry is read-only"); }
  int64_t Seek(int64_t Offset, plat::TSeekOrigin Origin) override {
    int64_t base = Origin == plat::soBeginning ? 0 : Origin == plat::soCurrent ? FPosition : Size();
    if (base + Offset < 0)
      return -1;
    FPosition = base + Offset;
    return FPosition;
  }
  int64_t Size() override { return FEntry->Stamp.Size; }
  int FileHandle() const override { return FEntry->File; }
  int64_t FileOffset() const override { return 0; }

private:
  std::shared_ptr<const KeptEntry> FEntry;
  int64_t FPosition = 0;
};

PLAT_IMPLEMENT_CLASS(TKeptEntryStream, plat::TStream)

// FNV-1a: stable from run to run, so that a node keeps its entries when it starts again.
std::string keyHash(const std::string& Key) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : Key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

// A folder name short enough to outlive the purge of session folders. The entries' extensions
// ("gzip", "deflate" and the temporary ones) are no type the MIME table knows, so the file road
// refuses them if asked for them by their names.
const char* const kCompressedFolder = "zip";

// Writes the entry under a temporary name and renames it, so that a reader sees the whole entry
// or none; an entry whose source changed while it was written is not kept.
void makeCompressedEntry(TZolHTTPCompression& Compression, const TZolCompressFlags& Flags,
                         const std::string& File, const FileStamp& Stamp, const std::string& Entry) {
  std::string temp = Entry + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0)
    throw plat::EFCreateError("Cannot create " + Entry + ": OS Error " + std::to_string(errno));
  ::close(fd);
  try {
    {
      plat::TAutoFree<plat::TFileStream> out(plat::NewObject<plat::TFileStream>(temp, plat::fmOpenReadWrite));
      Compression.CompressFileTo(Flags, File, *out);
    }
    if (fileStamp(File) != Stamp) {
      plat::DeleteFile(temp);
      return;
    }
    fs::rename(plat::ToNativePath(temp), plat::ToNativePath(Entry));
  } catch (...) {
    plat::DeleteFile(temp);
    throw;
  }
}

// What the rules are resolved from: a change of any of these settings resolves them again.
struct RulesSource {
  explicit RulesSource(const TZolServedFolders& Folders)
      : StartPath(Folders.StartPath), ProcessName(Folders.ProcessName), KeyFiles(Folders.KeyFiles),
        LogFolder(Folders.LogFolder) {}
  // Asked at every request, so it compares in place rather than copying.
  bool Fits(const TZolServedFolders& Folders) const {
    return StartPath == Folders.StartPath && ProcessName == Folders.ProcessName && KeyFiles == Folders.KeyFiles &&
           LogFolder == Folders.LogFolder;
  }

  std::string StartPath;
  std::string ProcessName;
  std::vector<std::string> KeyFiles;
  std::string LogFolder;
};

} // namespace

struct TZolFileRoad::TCompressedBody : KeptEntry {
  using KeptEntry::KeptEntry;
};

TZolFileRoad::TZolFileRoad(TSetup Setup)
    : FSetup(std::move(Setup)), FGlobalFileList(plat::NewObject<plat::TStringList>()) {}

TZolFileRoad::~TZolFileRoad() {
  plat::FreeAndNil(FGlobalFileList);
}

const char* TZolFileRoad::NoCacheFolder() {
  return kNoCacheFolder;
}

// The files that are never served, whatever folder they lie in and whatever the MIME table
// says: keys and certificates, the executable, the log folder, and everything lying directly in
// the program's folder (its logs, settings and whatever a deployer put beside it) but the site's
// icon, which every browser asks for at the root: one put there is served, and a missing one is
// simply not found. Each path is kept as named and with its links resolved, so that either form
// of a requested path is caught. Resolving takes some thirty calls into the file system, so it
// is done once per setting.
struct TZolFileRoad::TServedFileRules {
  explicit TServedFileRules(const TZolServedFolders& Folders) : Source(Folders) {
    const std::string& start = Folders.StartPath;
    const std::string program = GetLibraryName();
    addFile("", program);
    addFile(start, Folders.ProcessName);
    for (const std::string& name : Folders.KeyFiles)
      addFile(start, name);
    if (!Folders.LogFolder.empty())
      addFolder(FFolders, Folders.LogFolder);
    addFolder(FProgramFolders, start);
    if (!program.empty())
      addFolder(FProgramFolders, plat::ExtractFilePath(program));
  }

  // Whether the path is refused: a protected file, or by its type: a program library, and
  // anything the MIME table does not know.
  bool Refuses(const std::string& Path, const std::string& Mime) const {
    const std::string ext = plat::LowerCase(plat::ExtractFileExt(Path));
    if (ext == ".pem" || ext == ".key" || ext == ".dll" ||
        plat::SameText(Mime, plat::TIdMimeTable::kDefaultMimeType))
      return true;
    const std::string folder = plat::ExtractFilePath(Path);
    return std::find(FFiles.begin(), FFiles.end(), Path) != FFiles.end() ||
           (std::find(FProgramFolders.begin(), FProgramFolders.end(), folder) != FProgramFolders.end() &&
            plat::ExtractFileName(Path) != kSiteIcon) ||
           std::any_of(FFolders.begin(), FFolders.end(),
                       [&](const std::string& f) { return plat::IsPathBelow(Path, f); });
  }

  const RulesSource Source;

private:
  // Name relative to Folder, or absolute with an empty Folder.
  void addFile(const std::string& Folder, const std::string& Name) {
    if (Name.empty())
      return;
    const std::string file = Folder.empty() ? Name : TranslateFullPath(Folder, Name, false);
    FFiles.push_back(plat::ExpandFileName(file));
    if (std::string real = plat::RealPath(file); !real.empty())
      FFiles.push_back(real);
  }
  static void addFolder(std::vector<std::string>& List, const std::string& Name) {
    List.push_back(folderForm(Name));
    if (std::string real = realFolder(Name); !real.empty())
      List.push_back(real);
  }

  std::vector<std::string> FFiles;
  std::vector<std::string> FFolders;        // nothing below them is served
  std::vector<std::string> FProgramFolders; // nothing directly in them is served
};

namespace {

// What is made of the folders' settings, kept while it fits them. Made outside the lock: two
// threads that both find it stale both make it, which costs less than holding every file request
// while one does.
template <class T, class Fits>
std::shared_ptr<const T> madeFor(const TZolServedFolders& Folders, std::mutex& Lock, std::shared_ptr<const T>& Kept,
                                 std::atomic<uint64_t>& Made, Fits fits) {
  {
    std::lock_guard g(Lock);
    if (Kept && fits(*Kept))
      return Kept;
  }
  auto made = std::make_shared<const T>(Folders);
  ++Made;
  std::lock_guard g(Lock);
  Kept = made;
  return made;
}

} // namespace

std::shared_ptr<const TZolFileRoad::TFolderMap> TZolFileRoad::folderMap(const TZolServedFolders& Folders) {
  return madeFor(Folders, FFolderMapLock, FFolderMap, FFolderMapsBuilt,
                 [&](const TFolderMap& Map) { return Map.Folders == Folders; });
}

std::shared_ptr<const TZolFileRoad::TServedFileRules>
TZolFileRoad::servedFileRules(const TZolServedFolders& Folders) {
  return madeFor(Folders, FServedFileRulesLock, FServedFileRules, FServedFileRulesBuilt,
                 [&](const TServedFileRules& Rules) { return Rules.Source.Fits(Folders); });
}

bool TZolFileRoad::refusalLogAllowed(const std::string& Address, std::string& Note) {
  constexpr uint64_t kMinute = 60000;
  // Addresses seen within the last minute are few; many more than this are a flood whose
  // windows need not all be kept.
  constexpr size_t kMaxWindows = 4096;
  const uint64_t now = plat::CurrentIntervalClock().Now();
  std::lock_guard g(FRefusalLogLock);
  if (FRefusalLogWindows.size() >= kMaxWindows) {
    std::erase_if(FRefusalLogWindows, [&](const auto& w) { return now - w.second.Start >= kMinute; });
    if (FRefusalLogWindows.size() >= kMaxWindows)
      FRefusalLogWindows.clear();
  }
  TRefusalLogWindow& window = FRefusalLogWindows[Address];
  if (window.Count == 0 || now - window.Start >= kMinute)
    window = {now, 0};
  if (window.Count > kFileRefusalLogsPerMinute)
    return false;
  if (++window.Count <= kFileRefusalLogsPerMinute)
    return true;
  Note = "Further refusals for this address are not logged this minute.";
  return false;
}

// The platform's one list decides the types, so that the file road and a session's public files
// agree.
plat::TIdMimeTable* TZolFileRoad::NewMimeTable() {
  plat::TAutoFree<plat::TIdMimeTable> table(plat::NewObject<plat::TIdMimeTable>(false));
  table->SetLoadTypesFromOS(false);
  table->BuildCache();
  table->AddStandardTypes();
  return table.release();
}

// ---------------------------------------------------------------------------------------------
// Resolved files

// A file as a full resolution found it: where its links lead, and its identity and status then.
// Its change time moves with every rename and new link of the file itself, so a file moved
// elsewhere and linked back is another file to this look.
struct TZolFileRoad::TResolvedFile {
  TResolvedFile(std::string ARealPath, std::shared_ptr<const TServedFileRules> ARules, std::string AMime,
                const struct stat& St)
      : Real(std::move(ARealPath)), Rules(std::move(ARules)), Mime(std::move(AMime)), Device(St.st_dev),
        Inode(St.st_ino), Stamp(stampOf(St)),
        ChangedNs(int64_t(St.st_ctim.tv_sec) * 1000000000 + St.st_ctim.tv_nsec),
        Resolved(plat::CurrentIntervalClock().Now()) {}

  bool IsSame(const struct stat& St) const {
    return S_ISREG(St.st_mode) && St.st_dev == Device && St.st_ino == Inode && stampOf(St) == Stamp &&
           int64_t(St.st_ctim.tv_sec) * 1000000000 + St.st_ctim.tv_nsec == ChangedNs;
  }

  const std::string Real;
  const std::shared_ptr<const TServedFileRules> Rules; // that let it through
  const std::string Mime;                              // of the requested path, then
  const dev_t Device;
  const ino_t Inode;
  const FileStamp Stamp;
  const int64_t ChangedNs;
  const uint64_t Resolved; // interval clock, ms
};

std::shared_ptr<const TZolFileRoad::TResolvedFile> TZolFileRoad::resolvedFile(const std::string& Key,
                                                                              const TServedFileRules* Rules,
                                                                              const std::string& Mime,
                                                                              const struct stat& St) {
  std::shared_ptr<const TResolvedFile> file;
  {
    std::lock_guard g(FResolvedFilesLock);
    auto it = FResolvedFiles.find(Key);
    if (it == FResolvedFiles.end())
      return nullptr;
    file = it->second;
  }
  if (file->Rules.get() != Rules || file->Mime != Mime || !file->IsSame(St) ||
      plat::CurrentIntervalClock().Now() - file->Resolved >= kResolvedFileLifeMs)
    return nullptr;
  return file;
}

void TZolFileRoad::keepResolvedFile(const std::string& Key, std::shared_ptr<const TResolvedFile> File) {
  // The files of the start pages are few; the many files of sessions' cache folders come and go,
  // and an entry past its life is of no use.
  constexpr size_t kMaxResolvedFiles = 4096;
  const uint64_t now = plat::CurrentIntervalClock().Now();
  std::lock_guard g(FResolvedFilesLock);
  if (FResolvedFiles.size() >= kMaxResolvedFiles) {
    std::erase_if(FResolvedFiles,
                  [&](const auto& f) { return now - f.second->Resolved >= kResolvedFileLifeMs; });
    if (FResolvedFiles.size() >= kMaxResolvedFiles)
      FResolvedFiles.clear();
  }
  FResolvedFiles.insert_or_assign(Key, std::move(File));
}

// ---------------------------------------------------------------------------------------------
// Files of the served folders

bool TZolFileRoad::AvoidCache(const std::string& Path) {
  return inFolderNamed(Path, kNoCacheFolder, true);
}

bool TZolFileRoad::CheckIfFileIsModified(plat::TIdHTTPRequestInfo* ARequestInfo, const std::string& FileName,
                                         const std::string& MimeType, plat::TDateTime& FileDate,
                                         bool& IsDownload) {
  return isFileModified(
      ARequestInfo, FileName, MimeType, [&] { return zolFileAge(FileName); }, FileDate, IsDownload);
}

bool TZolFileRoad::isFileModified(plat::TIdHTTPRequestInfo* ARequestInfo, const std::string& FileName,
                                  const std::string& MimeType, const std::function<plat::TDateTime()>& Age,
                                  plat::TDateTime& FileDate, bool& IsDownload) {
  FileDate = 0;
  IsDownload = false;
  if (plat::SameText(MimeType, "text/cache-manifest"))
    return true;
  IsDownload = inFolderNamed(FileName, kDownloadFolder, false);
  if (IsDownload)
    return true;
  FileDate = Age();
  // A date that cannot be read says nothing about the browser's copy: the file goes again.
  std::optional<plat::TDateTime> since = ARequestInfo ? ARequestInfo->IfModifiedSince() : std::nullopt;
  if (!since || *since == 0)
    return true;
  // Whole milliseconds: as day fractions, a difference of exactly two seconds comes out a hair
  // above or below 2 depending on the date.
  return plat::MilliSecondsBetween(*since, FileDate) >= 2000;
}

bool TZolFileRoad::Serve(plat::TIdHTTPRequestInfo* ARequestInfo, plat::TIdHTTPResponseInfo* AResponseInfo) {
  const TZolServedFolders folders = FSetup.Folders();
  plat::TClass sessionClass = nullptr;
  const std::string doc = zolRemoveSessionSig(ARequestInfo->Document(), sessionClass);
  const bool mobile = IsMobileSessionClass(sessionClass ? sessionClass : DesktopSessionClass());
  const ServedPath served = folderMap(folders)->Map(doc, mobile);
  // The name shown and the log's source are made only for a refusal: most requests are served.
  auto shown = [&] { return htmlEscape(RemoveSpecialChars(plat::ExtractFileName(served.Path))); };
  auto answer = [&](int Status, const std::string& Text, const std::string& LogLine) {
    AResponseInfo->SetResponseNo(Status);
    AResponseInfo->SetContentType("text/html; charset=utf-8");
    AResponseInfo->SetContentText("<html>" + Text + "</html>");
    // A client asking for file after missing file must not fill the log.
    std::string note;
    if (!FSetup.Log)
      return;
    const std::string source = "HandleFileRequest[" + ARequestInfo->RemoteIP() + "]";
    if (refusalLogAllowed(ARequestInfo->RemoteIP(), note))
      FSetup.Log(source, LogLine);
    else if (!note.empty())
      FSetup.Log(source, note);
  };
  auto notFound = [&] { answer(404, "File " + shown() + " not found.", "File not found: " + served.Path); };
  auto denied = [&] { answer(401, "Access denied: " + shown() + ".", "Access denied: " + served.Path + "."); };

  // A path that leaves its folder, by its name or through a link, is not there for the client.
  if (!plat::IsPathBelow(served.Path, served.Root)) {
    notFound();
    return false;
  }
  const std::string mime = FSetup.MimeTable->GetFileMIMEType(served.Path);
  const std::shared_ptr<const TServedFileRules> rules = servedFileRules(folders);
  // One look at the file gives its kind, its date and what its compressed forms are kept by; a
  // file served a moment ago that the path still leads to unchanged needs no resolving again.
  struct stat st {};
  const std::string key = served.Path + '\n' + served.Root;
  std::shared_ptr<const TResolvedFile> resolved;
  if (::stat(plat::ToNativePath(served.Path).c_str(), &st) == 0)
    resolved = resolvedFile(key, rules.get(), mime, st);
  if (!resolved) {
    std::string real = plat::RealPath(served.Path);
    if (!real.empty() && !plat::IsPathBelow(real, realFolder(served.Root))) {
      notFound();
      return false;
    }
    if (rules->Refuses(served.Path, mime) ||
        (!real.empty() && rules->Refuses(real, FSetup.MimeTable->GetFileMIMEType(real)))) {
      denied();
      return false;
    }
    if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      notFound();
      return false;
    }
    ++FFilesResolved;
    resolved = std::make_shared<const TResolvedFile>(std::move(real), rules, mime, st);
    keepResolvedFile(key, resolved);
  }
  const std::string& real = resolved->Real;

  plat::TDateTime fileDate = 0;
  bool download = false;
  const auto age = [&] {
    return plat::UnixToLocalDateTime(int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
  };
  if (!isFileModified(ARequestInfo, served.Path, mime, age, fileDate, download)) {
    AResponseInfo->SetResponseNo(304);
    return false;
  }

  // The file is opened by its resolved name, so a link changed meanwhile cannot lead elsewhere.
  std::string encoding;
  if (download) {
    const int64_t size = plat::FileSize(real);
    const ByteRange range = parseRange(ARequestInfo->Range(), size);
    if (range.Kind == ByteRange::Unsatisfiable) {
      AResponseInfo->SetResponseNo(416);
      AResponseInfo->CustomHeaders()->Add("Content-Range=bytes */" + std::to_string(size));
      return false;
    }
    if (range.Kind == ByteRange::Part) {
      // A part is always of the file as it is on disk: its offsets mean nothing in a compressed form.
      AResponseInfo->SetContentStream(
          plat::NewObject<TFilePartStream>(real, range.First, range.Last - range.First + 1));
      AResponseInfo->SetContentRangeStart(range.First);
      AResponseInfo->SetContentRangeEnd(range.Last);
      AResponseInfo->SetContentRangeInstanceLength(size);
      AResponseInfo->SetResponseNo(206);
    }
  }
  if (!AResponseInfo->ContentStream()) {
    TZolCompressFlags flags;
    FSetup.Compression->InitCompress(flags, ARequestInfo->AcceptEncoding());
    AResponseInfo->SetContentStream(compressedFileStream(folders, flags, real, stampOf(st), mime, encoding));
  }
  AResponseInfo->SetFreeContentStream(true);
  AResponseInfo->SetContentLength(AResponseInfo->ContentStream()->Size());
  AResponseInfo->SetContentEncoding(encoding);

  const bool noCache = download || AvoidCache(served.Path) || plat::SameText(mime, "text/cache-manifest");
  if (download) {
    const plat::TDateTime stamp = GetFileModDate(real);
    AResponseInfo->SetLastModified(stamp);
    AResponseInfo->SetETag("\"" + plat::FormatDateTime("ddmmyyhhnnsszzz", stamp) + "\"");
    AResponseInfo->SetContentDisposition("attachment");
    AResponseInfo->SetAcceptRanges("bytes");
    AResponseInfo->SetContentRangeUnits("bytes");
  } else {
    AResponseInfo->SetLastModified(fileDate);
  }
  if (noCache) {
    AResponseInfo->SetExpires(0);
    AResponseInfo->SetCacheControl(kNoCacheControl);
    AResponseInfo->SetPragma("no-cache");
  } else {
    AResponseInfo->SetExpires(plat::IncDay(plat::Now(), kCacheDays));
  }
  if (IsTextMime(mime)) {
    AResponseInfo->SetContentType(mime + "; charset=utf-8");
  } else {
    AResponseInfo->SetContentType(mime);
    AResponseInfo->SetCharSet("");
  }
  return true;
}

// The body of a file that is sent compressed, made once per path, size, time, coding and level in
// the global cache folder; Encoding names the coding. The files of the cache folders themselves
// are made per session and often sent once, so they are compressed as they are asked for, as is
// any file whose entry cannot be made.
plat::TStream* TZolFileRoad::compressedFileStream(const TZolServedFolders& Folders,
                                                  const TZolCompressFlags& Flags, const std::string& File,
                                                  const FileStamp& Stamp, const std::string& Mime,
                                                  std::string& Encoding) {
  TZolHTTPCompression& compression = *FSetup.Compression;
  if (!compression.CompressesFile(Flags, Mime))
    return compression.CompressFileStream(Flags, File, Encoding, Mime);
  const std::string coding = TZolHTTPCompression::CodingName(Flags);
  const std::string key = File + '\n' + std::to_string(Stamp.Size) + '\n' + std::to_string(Stamp.ModifiedNs) +
                          '\n' + coding + '\n' + std::to_string(compression.ZlibLevel());
  auto answer = [&](const std::shared_ptr<const TCompressedBody>& Body) {
    compression.AddTraffic(Stamp.Size, Body->Stamp.Size);
    compression.CalcAvg();
    Encoding = coding;
    return plat::NewObject<TKeptEntryStream>(std::shared_ptr<const KeptEntry>(Body));
  };
  // The script and style files of the start page go with every session start: the entry is kept
  // open as long as it keeps its size and time. The look goes to the open entry, which spares
  // walking its path again: an entry rewritten in place shows there, and one put under its name
  // anew holds the same bytes, since the name comes from the file's size and time, the coding
  // and the level. Only files found outside the cache folders have entries, so an entry found
  // here needs no second look at those.
  std::shared_ptr<const TCompressedBody> kept;
  {
    std::lock_guard g(FCompressedBodiesLock);
    if (auto it = FCompressedBodies.find(key); it != FCompressedBodies.end())
      kept = it->second;
  }
  if (kept) {
    struct stat st {};
    if (::fstat(kept->File, &st) == 0 && stampOf(st) == kept->Stamp)
      return answer(kept);
  }
  const std::string folder = plat::IncludeTrailingPathDelimiter(Folders.Cache + kCompressedFolder);
  const std::string entry = folder + keyHash(key) + "." + coding;
  const std::optional<FileStamp> entryStamp = fileStamp(entry);
  if (plat::IsPathBelow(File, realFolder(Folders.CacheRoot)))
    return compression.CompressFileStream(Flags, File, Encoding, Mime);
  try {
    if (!entryStamp) {
      if (!plat::DirectoryExists(folder))
        plat::ForceDirectories(folder);
      if (ResourceLock(entry, true, false)) {
        try {
          makeCompressedEntry(compression, Flags, File, Stamp, entry);
        } catch (...) {
          ResourceUnlock(entry, true);
          throw;
        }
        ResourceUnlock(entry, true);
      }
    }
    // The stamp of the entry opened, so that one replaced meanwhile is opened again at the next
    // request.
    const int fd = ::open(plat::ToNativePath(entry).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      auto body = std::make_shared<TCompressedBody>(fd);
      struct stat st {};
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        body->Stamp = stampOf(st);
        ++FCompressedBodiesLoaded;
        keepCompressedBody(key, body);
        return answer(body);
      }
    }
  } catch (...) {
    if (FSetup.Log)
      FSetup.Log("HandleFileRequest",
                 "Compressed copy of " + File + ": " + exceptionText(std::current_exception()));
  }
  return compression.CompressFileStream(Flags, File, Encoding, Mime);
}

// To make room, the others go in no particular order: the files of the start pages are few and
// soon back. An entry that goes stays open for the answers still sending it.
void TZolFileRoad::keepCompressedBody(const std::string& Key,
                                      const std::shared_ptr<const TCompressedBody>& Body) {
  std::lock_guard g(FCompressedBodiesLock);
  FCompressedBodies.erase(Key);
  while (FCompressedBodies.size() >= kCompressedFormsKept)
    FCompressedBodies.erase(FCompressedBodies.begin());
  FCompressedBodies.emplace(Key, Body);
}

// ---------------------------------------------------------------------------------------------
// Shared cache files

bool TZolFileRoad::ResourceLock(const std::string& FileName, bool CheckAge, bool Force) {
  if (!CheckAge)
    return Force || !plat::FileExists(FileName);
  // A file that has not changed for a while is complete; a younger one may still be written.
  const plat::TDateTime stamp = GetFileModDate(FileName);
  if (stamp > 0 && (plat::Now() - stamp) * plat::kSecsPerDay > kSharedFileSettleSecs)
    return false;
  const uint64_t deadline = plat::CurrentIntervalClock().Now() + kSharedFileWaitLimitMs;
  for (;;) {
    {
      ZolLockGuard g(FGlobalListLock);
      if (FGlobalFileList->IndexOf(FileName) < 0) {
        const bool create = !plat::FileExists(FileName);
        if (create)
          FGlobalFileList->Add(FileName);
        return create;
      }
    }
    if (plat::CurrentIntervalClock().Now() >= deadline)
      throw EZolResourceWaitTimeout("Timed out waiting for the cache file " +
                                    plat::ExtractFileName(FileName) + " to be created.");
    // Paced on the clock that counts the bound, so that a test's clock runs the whole wait.
    plat::IntervalSleep(kSharedFilePollMs);
  }
}

void TZolFileRoad::ResourceUnlock(const std::string& FileName, bool CheckAge) {
  if (!CheckAge)
    return;
  ZolLockGuard g(FGlobalListLock);
  int i = FGlobalFileList->IndexOf(FileName);
  if (i >= 0)
    FGlobalFileList->Delete(i);
}

// ---------------------------------------------------------------------------------------------
// Session answers

void TZolFileRoad::CompressAnswer(plat::TIdHTTPRequestInfo* ARequestInfo,
                                  plat::TIdHTTPResponseInfo* AResponseInfo, const std::string& CharSet) {
  TZolHTTPCompression* compression = FSetup.Compression;
  TZolCompressFlags flags;
  const bool possible = compression->InitCompress(flags, ARequestInfo->AcceptEncoding());
  const std::string& text = AResponseInfo->ContentText();
  if (possible && compression->Enabled() && compression->Options().Contains(coResponseText) &&
      !AResponseInfo->ContentStream() &&
      plat::Utf8Length(text) > size_t(std::max(compression->MinTextSize(), 0))) {
    const RawByteString bytes = EncodeCharSet(text, CharSet);
    AResponseInfo->SetContentText("");
    std::string encoding;
    AResponseInfo->SetContentStream(compression->CompressText(flags, bytes, encoding));
    AResponseInfo->SetContentLength(AResponseInfo->ContentStream()->Size());
    AResponseInfo->SetContentEncoding(encoding);
    return;
  }
  compression->AddExtraBytes(int64_t(text.size()));
}

} // namespace zol
