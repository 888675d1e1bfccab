#pragma once
// The table from file extensions to MIME types that the file server answers with. It holds no
// list of its own: its owner fills it (the framework from its own list, so that one list decides
// every type), and the system's list (/etc/mime.types) is read only when asked for.
#include "platform/rtl/Object.h"

#include <map>
#include <mutex>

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

  bool LoadTypesFromOS() const { return FLoadTypesFromOS; }
  void SetLoadTypesFromOS(bool Value) { FLoadTypesFromOS = Value; }

  static constexpr const char* kDefaultMimeType = "application/octet-stream";

private:
  void loadOSTypes();

  bool FLoadTypesFromOS = false;
  mutable std::mutex FLock;        // the table is read by every connection thread
  std::map<String, String> FTypes; // ".ext" in lower case -> type
};

// Whether bodies of the type shrink when compressed: text of every kind, scripts, JSON and XML
// (also as the "+json" and "+xml" of types like image/svg+xml). Parameters and case are ignored.
bool isCompressibleMimeType(const String& MimeType);

} // namespace plat
