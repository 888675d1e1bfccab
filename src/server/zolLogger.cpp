#include "server/zolLogger.h"

#include "platform/http/WireText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Files.h"
#include "platform/sys/Threads.h"
#include "server/zolWinUtils.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

namespace zol {

PLAT_IMPLEMENT_CLASS(TZolLogger, plat::TComponent)

namespace {

// One lock per log file for the whole process: two loggers on one file (the server's and the
// one that writes the exit line) never interleave their lines.
std::mutex& fileLock(const std::string& fileName) {
  static std::mutex registryLock;
  static std::map<std::string, std::unique_ptr<std::mutex>> locks;
  std::lock_guard g(registryLock);
  auto& slot = locks[fileName];
  if (!slot)
    slot = std::make_unique<std::mutex>();
  return *slot;
}

// Write errors are not the caller's business, but an operator must learn once why no log
// appears: when a folder of the file could not be made, that folder and its reason say why, not
// the missing file that followed from it.
void reportWriteFailure(const std::string& fileName, int err, const std::string& folder, int folderErr) {
  static std::atomic<bool> reported{false};
  if (reported.exchange(true))
    return;
  const std::string reason =
      folderErr != 0
          ? "the folder " + folder + " cannot be made: " + std::generic_category().message(folderErr)
          : std::generic_category().message(err);
  std::fprintf(stderr, "TZolLogger: cannot write %s: %s (further failures are not reported)\n",
               fileName.c_str(), reason.c_str());
}

std::string withTrailingDelimiter(const std::string& path) {
  return path.empty() ? path : plat::IncludeTrailingPathDelimiter(plat::ToNativePath(path));
}

// Answers 0, or the system's reason why the missing folder could not be made.
int ensureFolder(const std::string& folder) {
  if (plat::DirectoryExists(folder))
    return 0;
  std::error_code ec;
  std::filesystem::create_directory(plat::ToNativePath(folder), ec);
  return ec ? ec.value() : 0;
}

} // namespace

void TZolLogger::Create(plat::TComponent* AOwner) {
  inherited::Create(AOwner);
  SetRootPath("");
  FEnabled = true;
  SetPath("log");
  FModuleIdPrefix = "n";
  FModuleId = -1;
}

plat::TDateTime TZolLogger::CurrentTime() const {
  return plat::Now();
}

std::string TZolLogger::GetRootPath() const {
  return read(FRootPath);
}

void TZolLogger::SetRootPath(const std::string& Value) {
  write(FRootPath, Value.empty() && !designing() ? GetModulePath() : withTrailingDelimiter(Value));
}

std::string TZolLogger::GetPath() const {
  return read(FPath);
}

void TZolLogger::SetPath(const std::string& Value) {
  write(FPath, withTrailingDelimiter(Value));
}

bool TZolLogger::GetModuleNameInPath() const {
  return read(FModuleNameInPath);
}
void TZolLogger::SetModuleNameInPath(bool Value) {
  write(FModuleNameInPath, Value);
}
std::string TZolLogger::GetModuleName() const {
  return read(FModuleName);
}
void TZolLogger::SetModuleName(const std::string& Value) {
  write(FModuleName, Value);
}
int32_t TZolLogger::GetModuleId() const {
  return read(FModuleId);
}
void TZolLogger::SetModuleId(int32_t Value) {
  write(FModuleId, Value);
}
std::string TZolLogger::GetModuleIdPrefix() const {
  return read(FModuleIdPrefix);
}
void TZolLogger::SetModuleIdPrefix(const std::string& Value) {
  write(FModuleIdPrefix, Value);
}
std::string TZolLogger::GetFileNamePrefix() const {
  return read(FFileNamePrefix);
}
void TZolLogger::SetFileNamePrefix(const std::string& Value) {
  write(FFileNamePrefix, Value);
}
bool TZolLogger::GetEnabled() const {
  return read(FEnabled);
}
void TZolLogger::SetEnabled(bool Value) {
  write(FEnabled, Value);
}

// Called with FCS held.
std::string TZolLogger::moduleFolder() const {
  return plat::StringReplace(plat::LowerCase(FModuleName), ".", "_", {plat::TReplaceFlag::rfReplaceAll}) +
         "/";
}

// Called with FCS held.
std::string TZolLogger::idFolder() const {
  return FModuleIdPrefix + plat::IntToStr(FModuleId) + "/";
}

std::string TZolLogger::GetFullPath() const {
  std::lock_guard g(FCS);
  std::string path = FRootPath + FPath;
  if (FModuleNameInPath)
    path += moduleFolder();
  if (FModuleId > -1)
    path += idFolder();
  return path;
}

void TZolLogger::AddLog(const std::string& Message) {
  AddLog("", Message, "");
}

void TZolLogger::AddLog(const std::string& Source, const std::string& Message) {
  AddLog(Source, Message, "");
}

void TZolLogger::AddLog(const std::string& Source, const std::string& Message, const std::string& SubFolder) {
  std::lock_guard g(FCS);
  if (!FEnabled)
    return;
  plat::TDateTime now = CurrentTime();

  // Level by level; the root itself is never created. The first level that could not be made
  // is kept for the report.
  std::string folder = FRootPath + FPath;
  std::string failedFolder;
  int folderErr = 0;
  auto ensure = [&] {
    if (const int err = ensureFolder(folder); err != 0 && folderErr == 0) {
      failedFolder = folder;
      folderErr = err;
    }
  };
  if (!FPath.empty())
    ensure();
  if (FModuleNameInPath) {
    folder += moduleFolder();
    ensure();
  }
  if (FModuleId > -1) {
    folder += idFolder();
    ensure();
  }
  if (!SubFolder.empty()) {
    folder += withTrailingDelimiter(SubFolder);
    ensure();
  }

  std::string fileName = folder + (FFileNamePrefix.empty() ? "A" : FFileNamePrefix) +
                         plat::FormatDateTime("yyyy-mm-dd", now) + ".log";
  std::string line = plat::logEscape(FModuleName) + ": " + plat::IntToHex(plat::GetCurrentThreadId(), 8) +
                     ": " + plat::FormatDateTime("hh:nn:ss", now) + " [" + plat::logEscape(Source) +
                     "]:" + plat::logEscape(Message) + "\n";
  int err;
  {
    std::lock_guard fileGuard(fileLock(fileName));
    err = plat::AppendToFile(fileName, line);
  }
  if (err != 0)
    reportWriteFailure(fileName, err, failedFolder, folderErr);
}

} // namespace zol
