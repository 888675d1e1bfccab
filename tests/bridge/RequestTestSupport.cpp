/*
 * In-memory HTTP exchanges and a temporary folder for tests. The constructor builds a loopback
 * request and an empty response, Body reads back what a handler wrote, and the folder gets a
 * unique name and is removed whole.
 */
#include "RequestTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zoltest {

TestExchange::TestExchange(const std::string& Target, const plat::THeaderFields& Headers,
                           const std::string& Body, const std::string& Command)
    : Request(plat::NewObject<plat::TIdHTTPRequestInfo>()),
      Response(plat::NewObject<plat::TIdHTTPResponseInfo>()) {
  Request->Build(Command, Target, "HTTP/1.1", Headers, Body);
  Request->SetRemoteIP("127.0.0.1");
}

TestExchange::~TestExchange() {
  Response->Free();
  Request->Free();
}

std::string TestExchange::Body() const {
  plat::TStream* stream = Response->ContentStream();
  if (!stream)
    return Response->ContentText();
  std::string bytes(size_t(stream->Size()), '\0');
  // Reads from the start whatever the stream's position, into a buffer sized from the stream's
  // length.
  stream->SetPosition(0);
  stream->ReadBuffer(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

TempFolder::TempFolder() {
  char pattern[] = "/tmp/zolsessionXXXXXX";
  // mkdtemp replaces the six X characters in place, so the pattern has to be a writable array.
  const char* made = mkdtemp(pattern);
  FPath = std::string(made ? made : "/tmp") + "/";
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(FPath, ec);
}

std::string TempFolder::Write(const std::string& Relative, const std::string& Content) const {
  const std::filesystem::path file = FPath + Relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << Content;
  return file.string();
}

} // namespace zoltest
