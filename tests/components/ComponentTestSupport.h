#pragma once
// Test doubles of the seams that the component helpers reach the server through.
#include "components/zolGUIUtils.h"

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

  bool Grant = true;
  std::vector<std::string> Calls;

private:
  std::mutex FLock;
};

} // namespace componenttest
