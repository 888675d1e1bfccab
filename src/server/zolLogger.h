#pragma once
// The writer of the daily log files. Each line is appended to the file of its day (opened
// and closed per line, so the file changes at midnight by itself) in a folder chain built
// from the logger's settings. Nothing here raises: a line that cannot be written is lost.
#include "components/zolGUIUtils.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/DateTime.h"

#include <mutex>
#include <string>

namespace zol {

class TZolLogger : public plat::TComponent, public IZolLogSink {
  PLAT_CLASS(TZolLogger, plat::TComponent)
public:
  void Create(plat::TComponent* AOwner) override;

  void AddLog(const std::string& Message) override;
  void AddLog(const std::string& Source, const std::string& Message);
  void AddLog(const std::string& Source, const std::string& Message, const std::string& SubFolder);

  std::string GetRootPath() const;
  void SetRootPath(const std::string& Value);
  std::string GetPath() const;
  void SetPath(const std::string& Value);
  // The folder of the log files: RootPath, Path, then the module-name and id levels.
  std::string GetFullPath() const;
  bool GetModuleNameInPath() const;
  void SetModuleNameInPath(bool Value);
  std::string GetModuleName() const;
  void SetModuleName(const std::string& Value);
  int32_t GetModuleId() const;
  void SetModuleId(int32_t Value);
  std::string GetModuleIdPrefix() const;
  void SetModuleIdPrefix(const std::string& Value);
  std::string GetFileNamePrefix() const;
  void SetFileNamePrefix(const std::string& Value);
  bool GetEnabled() const;
  void SetEnabled(bool Value);

protected:
  // The local date and time that a line is stamped and filed with.
  virtual plat::TDateTime CurrentTime() const;

private:
  bool designing() const { return ComponentState().Contains(plat::csDesigning); }
  std::string moduleFolder() const;
  std::string idFolder() const;
  template <class T> T read(const T& Field) const {
    std::lock_guard g(FCS);
    return Field;
  }
  template <class T> void write(T& Field, const T& Value) {
    std::lock_guard g(FCS);
    Field = Value;
  }

  // Guards every field below: settings may change while other threads write lines.
  mutable std::mutex FCS;
  std::string FModuleName;
  std::string FFileNamePrefix;
  std::string FRootPath;
  std::string FPath;
  bool FEnabled = true;
  bool FModuleNameInPath = false;
  int32_t FModuleId = -1;
  std::string FModuleIdPrefix = "n";
};

} // namespace zol
