// The server module's side of the file road: what the road is given, the cache folders with
// their paths, URLs and new names, and the application icon.
#include "bridge/ExtHTTPServer.h"
#include "bridge/ExtWendUtils.h"
#include "bridge/zolGUIJSUtils.h"
#include "bridge/zolStrUtils.h"
#include "components/zolGUIUtils.h"
#include "platform/http/MimeTable.h"
#include "platform/http/RequestInfo.h"
#include "platform/http/ResponseInfo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/streaming/Resources.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Files.h"
#include "server/session_routes.h"
#include "server/zolGUIApplication.h"
#include "server/zolGUIConst.h"
#include "server/zolGUIServer.h"
#include "server/zolGUISessionManager.h"
#include "server/zolLogger.h"
#include "server/zolWinUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace zol {

namespace fs = std::filesystem;

namespace {

// The 16 x 16 image of an icon file's bytes as an icon file of its own; the icon unchanged when
// it has no image of that size; "" when the bytes are no icon.
std::string smallIcon(const uint8_t* Data, size_t Size) {
  // Icon files store their numbers little-endian: u16 joins two bytes and u32 joins two u16
  // values.
  auto u16 = [&](size_t At) { return uint32_t(Data[At]) | uint32_t(Data[At + 1]) << 8; };
  auto u32 = [&](size_t At) { return u16(At) | u16(At + 2) << 16; };
  const size_t kHeader = 6, kEntry = 16;
  // The header must show reserved 0, type 1 and at least one image, and all of its 16-byte entries
  // must fit. Example: 3 images need 6 + 48 = 54 bytes.
  if (Size < kHeader || u16(0) != 0 || u16(2) != 1 || u16(4) == 0 || Size < kHeader + u16(4) * kEntry)
    return "";
  const uint32_t count = u16(4);
  int best = -1;
  for (uint32_t i = 0; i < count; ++i) {
    size_t e = kHeader + i * kEntry;
    // Each entry's data offset plus size must lie within the bytes; the sum is taken in 64 bits so
    // it cannot wrap. One entry out of range rejects the whole file.
    uint64_t end = uint64_t(u32(e + 12)) + u32(e + 8);
    if (end > Size)
      return "";
    // Among the 16 x 16 entries, the one with the largest bit count (entry bytes 6–7) wins; on a
    // tie the earlier one stays.
    if (Data[e] == 16 && Data[e + 1] == 16 && (best < 0 || u16(e + 6) > u16(kHeader + best * kEntry + 6)))
      best = int(i);
  }
  if (best < 0)
    return std::string(reinterpret_cast<const char*>(Data), Size);
  const size_t e = kHeader + size_t(best) * kEntry;
  // The new file keeps the 6-byte header with its count forced to 1, followed by the chosen entry.
  std::string out(reinterpret_cast<const char*>(Data), kHeader + kEntry);
  out[4] = 1;
  out[5] = 0;
  std::memcpy(out.data() + kHeader, Data + e, kEntry);
  // The single image follows right after the header and entry, at byte 22. The entry's offset
  // field is rewritten little-endian as 22, 0, 0, 0.
  const uint32_t offset = kHeader + kEntry;
  for (int b = 0; b < 4; ++b)
    out[kHeader + 12 + b] = char((offset >> (8 * b)) & 0xFF);
  out.append(reinterpret_cast<const char*>(Data) + u32(e + 12), u32(e + 8));
  return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Files of the served folders

TZolServedFolders TZolGUIServerModule::servedFolders() const {
  // Collects the module's folders for the file road. Each call reads the module's current values.
  TZolServedFolders f;
  f.StartPath = FStartPath;
  f.ServerRoot = ActiveServerRoot();
  f.Records = FSettings.Options.Contains(soAllowSessionRecording);
  f.ExtSig = FExtJSSig;
  f.ExtPath = ExtFullPath();
  f.ZolPath = ZolFullPath();
  f.ZolmPath = ZolmFullPath();
  f.ZolPackagesPath = ZolPackagesFullPath();
  f.CacheRoot = GetGlobalCacheRootPath();
  f.Cache = GetGlobalCachePath();
  f.Temp = GetTempFolderPath();
  f.Files = GetFilesFolderPath();
  f.ProcessName = FProcessName;
  // Certificate and key files are listed only when SSL options exist, but the password file is
  // always appended.
  if (plat::TIdSSLOptions* ssl = FSSL->SSLOptions())
    f.KeyFiles = {ssl->CertFile(), ssl->RootCertFile(), ssl->KeyFile()};
  f.KeyFiles.push_back(FSSL->SSLPasswordFile());
  if (FLogger)
    f.LogFolder = TranslateFullPath(FLogger->GetRootPath(), FLogger->GetPath(), true);
  return f;
}

void TZolGUIServerModule::newFileRoad() {
  TZolFileRoad::TSetup setup;
  // Folders is a function, so the road sees the folders as they stand when it asks, not as they
  // stood when it was built.
  setup.Folders = [this] { return servedFolders(); };
  setup.MimeTable = FMimeTable;
  setup.Compression = FCompressUtil;
  // The road may log before or after the logger exists, so a missing logger drops the line.
  setup.Log = [this](const std::string& Source, const std::string& Line) {
    if (FLogger)
      FLogger->AddLog(Source, Line);
  };
  FFileRoad = std::make_unique<TZolFileRoad>(std::move(setup));
}

void TZolGUIServerModule::HandleFileRequest(plat::TIdHTTPRequestInfo* ARequestInfo,
                                            plat::TIdHTTPResponseInfo* AResponseInfo) {
  AdjustDocumenUrlPath(ARequestInfo);
  // Sent bytes are counted only when the road reports that it served the request.
  if (FFileRoad->Serve(ARequestInfo, AResponseInfo))
    AddSentBytes(AResponseInfo->ContentLength());
}

// ---------------------------------------------------------------------------------------------
// Cache folders

namespace {

// Null until SetSessionURLPath is called; GetGlobalCacheURL falls back to "/" while it is null.
std::atomic<TZolGUIServerModule::TZolSessionURLPath> gSessionURLPath{nullptr};

std::string currentSessionId() {
  TIdExtSession* session = CurrentFCGIThread();
  // A missing session or an empty id throws, so every per-session path and URL below fails outside
  // a session.
  if (!session || session->SessionId().empty())
    throw EZolGUIException("A session's cache is asked for outside a session.");
  return session->SessionId();
}

std::string ensureFolder(const std::string& Folder) {
  if (!plat::DirectoryExists(Folder))
    plat::ForceDirectories(Folder);
  return Folder;
}

} // namespace

void TZolGUIServerModule::SetSessionURLPath(TZolSessionURLPath Value) {
  gSessionURLPath = Value;
}

std::string TZolGUIServerModule::GetGlobalCacheURL() const {
  TIdExtSession* session = CurrentFCGIThread();
  TZolSessionURLPath urlPath = gSessionURLPath.load();
  std::string url = session && urlPath ? urlPath(session) : "/";
  // The node level follows the folder's rule, so URL and folder always name the same place.
  std::string node = FNodeId >= 0 ? "n" + std::to_string(FNodeId) + "/" : "";
  return AddTrailingChar(url, '/') + "cache/" + FProcessNameCache + "/" + node;
}

std::string TZolGUIServerModule::GetGlobalResourceCacheURL() const {
  return GetGlobalCacheURL() + "res/";
}

std::string TZolGUIServerModule::GetLocalCachePath() const {
  // Each session's cache is a folder named by its id below the global cache.
  return TranslateFullPath(GetGlobalCachePath(), currentSessionId(), true);
}

std::string TZolGUIServerModule::GetLocalCacheURL() const {
  return GetGlobalCacheURL() + currentSessionId() + "/";
}

std::string TZolGUIServerModule::NewCacheFolder(const std::string& SubFolder, std::string& Url) {
  const std::string base = GetLocalCachePath();
  std::string name, path;
  // Random names are drawn until one names no existing folder, and only then is the folder
  // created.
  do {
    name = zolGetRandomFileName();
    path = TranslateFullPath(base, name, true);
  } while (plat::DirectoryExists(path));
  plat::ForceDirectories(path);
  Url = GetLocalCacheURL() + name + "/";
  // The subfolder is added to both the path and the URL, so the two keep naming the same place.
  if (!SubFolder.empty()) {
    Url += SubFolder + "/";
    path = ensureFolder(TranslateFullPath(path, SubFolder, true));
  }
  return path;
}

std::string TZolGUIServerModule::NewCacheFileUrl(bool Global, const std::string& Ext,
                                                 const std::string& FileName, const std::string& SubFolder,
                                                 std::string& Url, bool NoCache) {
  // A global file goes to the resource cache, and any other file goes to the session's cache,
  // which needs a current session.
  std::string folder = Global ? GetGlobalResourceCachePath() : GetLocalCachePath();
  Url = Global ? GetGlobalResourceCacheURL() : GetLocalCacheURL();
  // The no-cache folder comes first and SubFolder second, and empty ones are skipped. Example:
  // NoCache with "img" gives <cache>/<no-cache>/img/ in both path and URL.
  for (const std::string& sub :
       {NoCache ? std::string(TZolFileRoad::NoCacheFolder()) : std::string(), SubFolder}) {
    if (sub.empty())
      continue;
    folder = ensureFolder(TranslateFullPath(folder, sub, true));
    Url += sub + "/";
  }
  // Only the name is made here; no file is created.
  const std::string name = FileName.empty() ? zolGetRandomFileName() : FileName;
  std::string result = folder + name;
  Url += name;
  if (!Ext.empty()) {
    // The extension gets exactly one leading dot, so "png" and ".png" both give ".png".
    const std::string ext = "." + RemoveLeadingChar(Ext, '.');
    result += ext;
    Url += ext;
  }
  return result;
}

std::string TZolGUIServerModule::NewCacheFile(const std::string& Ext, const std::string& FileName,
                                              const std::string& SubFolder, bool NoCache) {
  std::string url;
  return NewCacheFileUrl(false, Ext, FileName, SubFolder, url, NoCache);
}

std::string TZolGUIServerModule::LocalResourceExists(const std::string& Name, const std::string& Ext) {
  if (Name.empty())
    return "";
  // Ext is joined after a dot as it is given.
  const std::string file = Name + "." + Ext;
  // The URL is returned only when the file already exists in this session's cache.
  return plat::FileExists(GetLocalCachePath() + file) ? GetLocalCacheURL() + file : "";
}

// ---------------------------------------------------------------------------------------------
// The application icon and session answers

void TZolGUIServerModule::CreateAppIcon() {
  // A program without this resource gets no icon, and nothing is written.
  const plat::TResourceData* res = plat::FindResource("MAINICON");
  if (!res)
    return;
  const std::string icon = smallIcon(res->Data, res->Size);
  if (icon.empty())
    return;
  // Whole or not at all: a disk that fills up half-way must not leave a broken icon that pages
  // would name once the space is back.
  plat::TAutoFree<plat::TMemoryStream> bytes(plat::NewObject<plat::TMemoryStream>());
  bytes->WriteBuffer(icon.data(), int64_t(icon.size()));
  zolPublishFile(GetGlobalCachePath() + "favicon.ico", bytes.get(), true);
}

void TZolGUIServerModule::AddSessionEraseJob(const std::string& SessionId) {
  // Without a session manager the erase job is dropped.
  if (FSessionManager)
    FSessionManager->AddPurgedSessionFolder(SessionId);
}

void TZolGUIServerModule::AddFileEraseJob(const std::string& FileName) {
  if (FSessionManager)
    FSessionManager->AddPurgedFile(FileName);
}

void TZolGUIServerModule::AddFolderEraseJob(const std::string& Folder) {
  if (FSessionManager)
    FSessionManager->AddPurgedFolder(Folder);
}

std::string TZolGUIServerModule::GetBlankImage() {
  TZolGUISession* session = ZolSession();
  // Outside a session there is no theme path, so the result is "".
  if (!session)
    return "";
  return session->GetURLPath() + session->GetJSPath() +
         "build/classic/theme-classic/resources/images/tree/s.gif";
}

} // namespace zol
