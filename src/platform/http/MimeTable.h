#pragma once
// The types of files by their extensions. One list (standardMimeType) decides the type of every
// extension it knows on every road that serves files; TIdMimeTable is the table a file server
// answers with, filled from that list (AddStandardTypes) or by its owner, and from the system's
// list (/etc/mime.types) only when asked for.
#include "platform/rtl/Object.h"

#include <mutex>
#include <string_view>
#include <unordered_map>

namespace plat {

class TIdMimeTable : public TObject {
  PLAT_CLASS(TIdMimeTable, TObject)
public:
  // AutoFill: start with the system's list when LoadTypesFromOS is set.
  virtual void Create(bool AutoFill = true);

  // Extensions with or without the leading ".", any case. A later entry for an extension
  // replaces the earlier one.
  void AddMimeType(const String& Ext, const String& MIMEType);
  // The type of the file name's extension; "application/octet-stream" when unknown.
  String GetFileMIMEType(const String& FileName) const;
  void BuildCache();
  // Every type of the one list; types added later replace them.
  void AddStandardTypes();

  bool LoadTypesFromOS() const { return FLoadTypesFromOS; }
  void SetLoadTypesFromOS(bool Value) { FLoadTypesFromOS = Value; }

  static constexpr const char* kDefaultMimeType = "application/octet-stream";

private:
  void loadOSTypes();

  bool FLoadTypesFromOS = false;
  mutable std::mutex FLock;        // the table is read by every connection thread
  std::unordered_map<String, String> FTypes; // ".ext" in lower case -> type
};

// The type the one list gives the extension of FileName (the text from its last "." on, any
// case; none when a path delimiter follows that "."), empty when the list does not know it.
String standardMimeType(std::string_view FileName);
// The one list: ".ext" in lower case -> type.
const std::unordered_map<String, String>& standardMimeTypes();

// Whether bodies of the type shrink when compressed: text of every kind, scripts, JSON and XML
// (also as the "+json" and "+xml" of types like image/svg+xml). Parameters and case are ignored.
bool isCompressibleMimeType(const String& MimeType);

} // namespace plat
