#pragma once
// In-memory HTTP exchanges for the session and utility tests: a request built the way the
// server builds one from the wire, and an empty response for the road to fill.
#include "platform/http/RequestInfo.h"
#include "platform/http/ResponseInfo.h"

#include <string>

namespace zoltest {

class TestExchange {
public:
  explicit TestExchange(const std::string& Target, const plat::THeaderFields& Headers = {},
                        const std::string& Body = std::string(), const std::string& Command = "GET");
  ~TestExchange();
  TestExchange(const TestExchange&) = delete;
  TestExchange& operator=(const TestExchange&) = delete;

  // The content stream's bytes when there is one, else the content text.
  std::string Body() const;

  plat::TIdHTTPRequestInfo* Request;   // owned
  plat::TIdHTTPResponseInfo* Response; // owned
};

// A folder of its own below the temporary folder, removed with everything in it.
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder with a trailing "/".
  const std::string& Path() const { return FPath; }
  // Writes a file below the folder (folders on the way are made); answers its full name.
  std::string Write(const std::string& Relative, const std::string& Content = "x") const;

private:
  std::string FPath;
};

} // namespace zoltest
