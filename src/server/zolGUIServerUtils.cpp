/*
 * Implements the server's recursive lock, a tick-interval test that threads can share, the
 * published settings of the compression object, the sorting of exceptions into storage failures
 * and user-facing text, and the lookup of the framework's browser-side folder and its install
 * script. The lock pairs an atomic counter with a semaphore. The counter holds the holder's nested
 * locks plus the number of queued threads, and only the last unlock of the holder hands the
 * semaphore to one waiter. The other parts are free functions that keep no state between calls.
 */
#include "server/zolGUIServerUtils.h"

#include "components/gui_texts.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/Published.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Files.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zol {

void TZolCriticalSection::Lock() {
  plat::TThreadID id = plat::GetCurrentThreadId();
  // fetch_add returns the earlier count, so a thread waits only when someone else already counted.
  // Example: A holds the lock once (count 1), and B's call makes the count 2, so B sleeps. If A
  // locks again instead, its id matches the owner and it passes with count 2 and recursion 2.
  if (m_counter.fetch_add(1) + 1 > 1 && id != m_owner.load(std::memory_order_relaxed))
    m_semaphore.WaitFor(plat::INFINITE);
  // The owner is stored only once the lock is held, so contenders compare against the real holder.
  m_owner.store(id, std::memory_order_relaxed);
  ++m_recursion;
}

void TZolCriticalSection::Unlock() {
  // The recursion count drops before the counter, so the owner is cleared before a waiter can be
  // woken.
  int32_t r = --m_recursion;
  if (r == 0)
    m_owner.store(0, std::memory_order_relaxed);
  int32_t c = m_counter.fetch_sub(1) - 1;
  // A semaphore slot is handed on only when the holder's last nesting ends and a thread is counted
  // as queued. Example: A has locked once and B waits (count 2); A's unlock gives r 0 and c 1,
  // which releases B.
  if (c >= 1 && r == 0)
    m_semaphore.Release(1);
}

bool zolGetTimePassed(uint32_t& LastTick, uint32_t Interval) {
  std::atomic_ref<uint32_t> last(LastTick);
  uint32_t prev = last.load();
  uint32_t now = plat::GetTickCount();
  // Unsigned subtraction gives the exact elapsed time across the counter's wrap-around.
  bool passed = prev == 0 || uint32_t(now - prev) >= Interval;
  if (passed)
    last.exchange(now);
  return passed;
}

PLAT_IMPLEMENT_PUBLISHED(TZolHTTPCompression, plat::TPersistent) {
  using T = TZolHTTPCompression;
  // Each default equals the field initializer in the class, so a new object already matches its
  // published defaults.
  P.Property("Level", &T::Level, &T::SetLevel).Default(zcMax);
  P.Property("Enabled", &T::Enabled, &T::SetEnabled).Default(true);
  P.Property("Options", &T::Options, &T::SetOptions)
      .Default(TZolCompressionOptions{coResponseText, coTextFilesOnly});
  P.Property("MinTextSize", &T::MinTextSize, &T::SetMinTextSize).Default(512);
}

void TZolHTTPCompression::Assign(plat::TPersistent* Source) {
  // ObjectAs gives null for a source of another class, and such a source falls through to the
  // inherited Assign.
  if (auto* s = plat::ObjectAs<TZolHTTPCompression>(Source)) {
    FCompLevel = s->FCompLevel;
    FEnabled = s->FEnabled;
    FOptions = s->FOptions;
    FMinTextSize = s->FMinTextSize;
    return;
  }
  inherited::Assign(Source);
}

std::string exceptionText(std::exception_ptr E) {
  return plat::DescribeException(E).Message;
}

// A null pointer is no failure. Handlers match in order: a read error never counts, create and
// write errors count whenever they carry an OS code, other stream errors count only for codes that
// IsStorageErrorCode accepts, and every other exception counts as none.
bool zolIsStorageFailure(std::exception_ptr E) {
  if (!E)
    return false;
  try {
    std::rethrow_exception(E);
  } catch (const plat::EReadError&) {
    return false;
  } catch (const plat::EFCreateError& e) {
    return e.OSError != 0;
  } catch (const plat::EWriteError& e) {
    return e.OSError != 0;
  } catch (const plat::EStreamError& e) {
    return plat::IsStorageErrorCode(e.OSError);
  } catch (...) {
    return false;
  }
}

std::string zolUserErrorText(std::exception_ptr E) {
  return zolIsStorageFailure(E) ? std::string(kZolStorageFailureMessage) : exceptionText(E);
}

std::string zolGUIGetFrameworkDefaultRoot() {
  const char* home = std::getenv("ZOLGUI_HOME");
  // A variable that is set but empty counts as unset.
  if (home && *home)
    return plat::IncludeTrailingPathDelimiter(home);
  if (plat::DirectoryExists(ZOL_FRAMEWORK_HOME))
    return plat::IncludeTrailingPathDelimiter(ZOL_FRAMEWORK_HOME);
  return "";
}

std::string zolGUIFrameworkInstallStep() {
  // lexically_normal folds the ".." against the web folder, so the path shown names the scripts
  // folder directly.
  const std::filesystem::path script =
      (std::filesystem::path(ZOL_FRAMEWORK_HOME) / ".." / "scripts" / "install-deps.sh").lexically_normal();
  std::error_code ec;
  // The error_code overload makes a failed check return false instead of throwing, and the
  // fallback text below is used then.
  if (std::filesystem::is_regular_file(script, ec))
    return script.string();
  return "scripts/install-deps.sh of the source tree";
}

} // namespace zol
