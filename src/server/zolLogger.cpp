#include "server/zolLogger.h"

#include "platform/sys/Files.h"
#include "platform/sys/Threads.h"
#include "server/zolWinUtils.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>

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
// appears.
void reportWriteFailure(const std::string& fileName, int err) {
  static std::atomic<bool> reported{false};
  if (!reported.exchange(true))
    std::fprintf(stderr, "TZolLogger: cannot write %s: %s (further failures are not reported)\n",
                 fileName.c_str(), std::strerror(err));
}

// Control characters would let outside text start lines of its own; they are written as
// escapes. Tab stays as it is.
std::string escapeControls(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 32 || c == '\t')
      out += c;
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    }
  }
  return out;
}

std::string withTrailingDelimiter(const std::string& path) {
  std::string p = plat::NativePath(path);
  if (!p.empty() && p.back() != '/')
    p += '/';
  return p;
}

void ensureFolder(const std::string& folder) {
  if (!plat::DirectoryExists(folder))
    plat::CreateDir(folder);
}

struct Stamp {
  int Year, Month, Day, Hour, Minute, Second;
};

// Local date and time as days since 30 December 1899, the fraction being the time of day.
double nowAsDateTime() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  int y = tm.tm_year + 1900, m = tm.tm_mon + 1, d = tm.tm_mday;
  // Days from the civil date (proleptic Gregorian), shifted to the 1899-12-30 epoch.
  y -= m <= 2;
  int era = (y >= 0 ? y : y - 399) / 400;
  int yoe = y - era * 400;
  int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  long days = long(era) * 146097 + doe - 719468 + 25569;
  return double(days) + (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0;
}

Stamp decode(double dateTime) {
  double dayPart = std::floor(dateTime);
  long secs = std::lround((dateTime - dayPart) * 86400.0);
  long z = long(dayPart) - 25569 + 719468;
  if (secs >= 86400) {
    secs -= 86400;
    ++z;
  }
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  int d = int(doy - (153 * mp + 2) / 5 + 1);
  int m = int(mp < 10 ? mp + 3 : mp - 9);
  int y = int(yoe + era * 400 + (m <= 2));
  return {y, m, d, int(secs / 3600), int(secs / 60 % 60), int(secs % 60)};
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

double TZolLogger::CurrentTime() const { return nowAsDateTime(); }

std::string TZolLogger::GetRootPath() const { return read(FRootPath); }

void TZolLogger::SetRootPath(const std::string& Value) {
  write(FRootPath, Value.empty() && !designing() ? GetModulePath() : withTrailingDelimiter(Value));
}

std::string TZolLogger::GetPath() const { return read(FPath); }

void TZolLogger::SetPath(const std::string& Value) {
  write(FPath, withTrailingDelimiter(Value));
}

bool TZolLogger::GetModuleNameInPath() const { return read(FModuleNameInPath); }
void TZolLogger::SetModuleNameInPath(bool Value) { write(FModuleNameInPath, Value); }
std::string TZolLogger::GetModuleName() const { return read(FModuleName); }
void TZolLogger::SetModuleName(const std::string& Value) { write(FModuleName, Value); }
int32_t TZolLogger::GetModuleId() const { return read(FModuleId); }
void TZolLogger::SetModuleId(int32_t Value) { write(FModuleId, Value); }
std::string TZolLogger::GetModuleIdPrefix() const { return read(FModuleIdPrefix); }
void TZolLogger::SetModuleIdPrefix(const std::string& Value) { write(FModuleIdPrefix, Value); }
std::string TZolLogger::GetFileNamePrefix() const { return read(FFileNamePrefix); }
void TZolLogger::SetFileNamePrefix(const std::string& Value) { write(FFileNamePrefix, Value); }
bool TZolLogger::GetEnabled() const { return read(FEnabled); }
void TZolLogger::SetEnabled(bool Value) { write(FEnabled, Value); }

// Called with FCS held.
std::string TZolLogger::moduleFolder() const {
  std::string name;
  for (char c : FModuleName)
    name += c == '.' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
  return name + "/";
}

// Called with FCS held.
std::string TZolLogger::idFolder() const { return FModuleIdPrefix + std::to_string(FModuleId) + "/"; }

std::string TZolLogger::GetFullPath() const {
  std::lock_guard g(FCS);
  std::string path = FRootPath + FPath;
  if (FModuleNameInPath)
    path += moduleFolder();
  if (FModuleId > -1)
    path += idFolder();
  return path;
}

void TZolLogger::AddLog(const std::string& Message) { AddLog("", Message, ""); }

void TZolLogger::AddLog(const std::string& Source, const std::string& Message) { AddLog(Source, Message, ""); }

void TZolLogger::AddLog(const std::string& Source, const std::string& Message, const std::string& SubFolder) {
  std::lock_guard g(FCS);
  if (!FEnabled)
    return;
  Stamp st = decode(CurrentTime());

  // Level by level; the root itself is never created.
  std::string folder = FRootPath + FPath;
  if (!FPath.empty())
    ensureFolder(folder);
  if (FModuleNameInPath) {
    folder += moduleFolder();
    ensureFolder(folder);
  }
  if (FModuleId > -1) {
    folder += idFolder();
    ensureFolder(folder);
  }
  if (!SubFolder.empty()) {
    folder += withTrailingDelimiter(SubFolder);
    ensureFolder(folder);
  }

  char date[16], time[16], tid[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", st.Year, st.Month, st.Day);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", st.Hour, st.Minute, st.Second);
  std::snprintf(tid, sizeof tid, "%08X", unsigned(plat::GetCurrentThreadId()));
  std::string fileName = folder + (FFileNamePrefix.empty() ? "A" : FFileNamePrefix) + date + ".log";
  std::string line = escapeControls(FModuleName) + ": " + tid + ": " + time + " [" + escapeControls(Source) +
                     "]:" + escapeControls(Message) + "\n";
  int err;
  {
    std::lock_guard fileGuard(fileLock(fileName));
    err = plat::AppendToFile(fileName, line);
  }
  if (err != 0)
    reportWriteFailure(fileName, err);
}

} // namespace zol
