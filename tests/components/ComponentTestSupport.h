#pragma once
// Test doubles of the seams that the component helpers reach the server through.
#include "components/zolGUIUtils.h"
#include "platform/rtl/Exceptions.h"

#include <mutex>
#include <string>
#include <vector>

namespace componenttest {

// Keeps every line in order.
class RecordingLogSink : public zol::IZolLogSink {
public:
  void AddLog(const std::string& Message) override { Lines.push_back(Message); }
  std::vector<std::string> Lines;
};

// Grants the lock of a file to the callers told to create it and records each lock and unlock.
// Its files lie below Folder: the shared ones in "res/", the session's in "session/" (folders
// the test makes); a file without a wanted name is named "pic1", "pic2" ... With
// FailNewCacheFile, asking for a cache file raises.
class FakeResourceCache : public zol::IZolResourceCache {
public:
  bool ResourceLock(const std::string& FileName, bool CheckAge, bool Force) override {
    std::lock_guard<std::mutex> g(FLock);
    Calls.push_back("lock " + FileName + (CheckAge ? " age" : "") + (Force ? " force" : ""));
    return Grant;
  }
  void ResourceUnlock(const std::string& FileName, bool CheckAge) override {
    std::lock_guard<std::mutex> g(FLock);
    Calls.push_back("unlock " + FileName + (CheckAge ? " age" : ""));
  }
  std::string NewCacheFileUrl(bool Global, const std::string& Ext, const std::string& FileName,
                              const std::string& SubFolder, std::string& Url, bool NoCache) override {
    std::lock_guard<std::mutex> g(FLock);
    if (FailNewCacheFile)
      throw plat::Exception("no cache file");
    const std::string sub = SubFolder.empty() ? "" : SubFolder + "/";
    const std::string nocache = NoCache ? "$z$z$z/" : "";
    const std::string name = (FileName.empty() ? "pic" + std::to_string(++FNamed) : FileName) + "." + Ext;
    Url = (Global ? GetGlobalResourceCacheURL() : GetLocalCacheURL()) + nocache + sub + name;
    return Folder + (Global ? "res/" : "session/") + nocache + sub + name;
  }
  std::string GetGlobalResourceCacheURL() const override { return "/cache/app/res/"; }
  std::string GetLocalCacheURL() const override { return "/cache/app/session/"; }
  bool UseGlobalImageCache() const override { return Global; }

  bool Grant = true;
  bool Global = true;
  bool FailNewCacheFile = false;
  std::string Folder;
  std::vector<std::string> Calls;

private:
  std::mutex FLock;
  int FNamed = 0;
};

} // namespace componenttest
