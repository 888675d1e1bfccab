#pragma once
// General helpers of the framework.
#include "components/zolGUITypes.h"
#include "platform/http/WireText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class TComponent;
class TStrings;
class TStringList;
class TWinControl;
class TIdHTTPRequestInfo;
class TIdHTTPResponseInfo;
class TGraphic;
class TIcon;
class TCanvas;
class TMemoryStream;
class TBasicAction;
} // namespace plat

namespace zol {

class TZolComponent;

// Where helpers below the server write their log lines; the server's logger is one.
class IZolLogSink {
public:
  virtual void AddLog(const std::string& Message) = 0;

protected:
  ~IZolLogSink() = default;
};

// The server module's cache of shared resource files (pictures, icons), as helpers below the
// server see it.
class IZolResourceCache {
public:
  // Whether the caller must create the cache file now. With CheckAge the file is shared: one
  // thread at a time creates it, the others wait for it and then use it; the creator calls
  // ResourceUnlock when done, also when creating failed. The wait is bounded: a creator that
  // never finishes makes the others raise EZolResourceWaitTimeout rather than hang.
  virtual bool ResourceLock(const std::string& FileName, bool CheckAge, bool Force) = 0;
  virtual void ResourceUnlock(const std::string& FileName, bool CheckAge) = 0;

  // The path of a new file in the shared resource cache (Global) or the calling session's own
  // cache, named FileName (a random name when empty) with the extension Ext, inside SubFolder
  // when given; NoCache puts it in the no-cache folder. Url receives the file's URL.
  virtual std::string NewCacheFileUrl(bool Global, const std::string& Ext, const std::string& FileName,
                                      const std::string& SubFolder, std::string& Url, bool NoCache) = 0;
  // The URLs of the shared resource cache and of the calling session's cache, ending with "/".
  virtual std::string GetGlobalResourceCacheURL() const = 0;
  virtual std::string GetLocalCacheURL() const = 0;
  // Whether pictures go to the shared resource cache, named by their content.
  virtual bool UseGlobalImageCache() const = 0;

protected:
  ~IZolResourceCache() = default;
};

PLAT_EXCEPTION(EZolResourceWaitTimeout, ::plat::Exception)

// Holds the resource lock of one cache file for a scope: it asks ResourceLock when made and, when
// that answered that this caller creates the file, calls ResourceUnlock when it goes, also when
// creating raised.
class TZolResourceLockGuard {
public:
  TZolResourceLockGuard(IZolResourceCache& Cache, std::string FileName, bool CheckAge, bool Force);
  ~TZolResourceLockGuard();
  TZolResourceLockGuard(const TZolResourceLockGuard&) = delete;
  TZolResourceLockGuard& operator=(const TZolResourceLockGuard&) = delete;

  // Whether the file is to be created now, by this caller.
  bool MustCreate() const { return FMustCreate; }

private:
  IZolResourceCache& FCache;
  std::string FFileName;
  bool FCheckAge;
  bool FMustCreate;
};

// The resource cache of the calling thread's server module, reached through a hook that the
// server unit installs; null without a hook or a module.
using TZolResourceCacheHook = IZolResourceCache* (*)();
// Answers the hook it replaces, for a caller that puts it back.
TZolResourceCacheHook SetZolResourceCacheHook(TZolResourceCacheHook Hook);
IZolResourceCache* ZolResourceCache();

// Deletes the contents of the folder APath (which ends with a delimiter) and, with EraseFolder,
// the folder itself; answers the number of files deleted. Names beginning with "." are left
// alone, and with AMinFolderLen other than 0 so are sub-folders whose names are no longer than
// that. A symbolic link is removed as a link, never followed. Failures are logged (when there
// is a logger) and skipped; nothing is raised. An empty path is refused, and so is any path
// that names the root ("/", "\", "//", "/a/..", a link to "/").
int EmptyFolder(const std::string& APath, bool EraseFolder, IZolLogSink* ALogger, int AMinFolderLen);

// The program's "/name=value" parameters as "name=value" lines, each lower-cased as a whole;
// parameters without the leading "/" or without "=" are left out. Nothing for a null list.
void ResolveCommandLines(plat::TStrings* OutS);

// ---- Requests and responses ----
// ADoc without one leading "/".
std::string zolHTTPDocument(const std::string& ADoc);
// Whether the browser sent it as an Ajax call; false for no request.
bool ZolIsAjaxRequest(plat::TIdHTTPRequestInfo* ARequest);
// Whether the document, without its leading "/", names a file: not empty and holding a ".".
bool ZolIsFileRequest(plat::TIdHTTPRequestInfo* ARequest);
// An empty content type becomes "text/html; charset=utf-8".
void AdjustContentType(plat::TIdHTTPResponseInfo* AResponse);
// "http(s)://" + AHost + "/" + AUrlPath (no host: "/" + AUrlPath), then "/" + AAPath when given.
std::string zolCreateUrl(const std::string& AHost, const std::string& AUrlPath, bool ASSL,
                         const std::string& AAPath = "");

// ---- Scripts that replace the browser's document ----
// Value as it is for an Ajax answer, else inside a script element.
std::string zolSendDoc(const std::string& Value, bool IsAjax);
// ADoc is a JavaScript expression giving the new page's HTML; ACookie script that sets cookies.
std::string zolWriteDocument(const std::string& ADoc, const std::string& ACookie, bool IsAjax);
// URL is written as a JavaScript string, so no character of it can end the string early.
std::string zolRedirect(const std::string& ACookie, const std::string& URL, bool IsAjax);
std::string zolRestart(const std::string& ACookie, const std::string& AURL);
// The template's lines with AMsg and AUrl in their places (both as given: a caller with outside
// text escapes it for HTML first), or a bare page of AMsg without a template.
std::string zolTerminateMsg(const std::string& AMsg, const std::string& AUrl, const std::string& ACookie,
                            const plat::TStrings* ATemplate, bool IsAjax);
using plat::htmlEscape;

// ---- The browser's platform, from its user agent ----
bool isPhone(const std::string& Aua);
bool isTablet(const std::string& Aua);
TZolPlatforms zolGetPlatforms(const std::string& Aua);

// The file for a URL path under a special folder: when AValue, its ASCII letters in lower case,
// begins with ASig (given a leading "/" when AValue has one), SRoot + SFolder + the rest of AValue resolved
// against ARoot and expanded to an absolute, normalised path; empty otherwise and when SRoot is
// empty. The result may lie outside SRoot: callers that serve it must check.
std::string zolAdjustSpecialPath(const std::string& ARoot, const std::string& SRoot,
                                 const std::string& AValue, const std::string& ASig,
                                 const std::string& SFolder);
// ADoc without its leading session-type prefixes ("/m/x.js" gives "/x.js"); AApp receives the
// session class of the first prefix removed, null when none was.
std::string zolRemoveSessionSig(const std::string& ADoc, plat::TClass& AApp);
// The file's local time stamp; 0 when it cannot be read.
plat::TDateTime zolFileAge(const std::string& AFileName);

// ---- Pictures and cached image URLs ----
// A picture as the URL of a cache file; empty without a server module, a picture or pixels. Global
// decides between the shared resource cache and the session's own; the one-picture form takes it
// from the server module's setting. With the shared cache (or ForceHash) the file is named by
// zolImageToHash; since that sum is weak, a file of that name holding another picture is left
// alone and this picture gets the name with "_1", "_2" ... appended. A cache file appears whole
// or not at all.
std::string zolImageToURL(plat::TGraphic* SrcImage, bool ForceJpeg, bool ForceHash,
                          TZolTransparentOption ATransparent);
// OutFile receives the cache file's path (empty when no URL results).
std::string zolImageToURL(bool GlobalCache, plat::TGraphic* SrcImage, std::string& OutFile, bool ForceJpeg,
                          bool ForceHash, TZolTransparentOption ATransparent);
std::string zolImageToHashURL(bool GlobalCache, plat::TGraphic* SrcImage, std::string& OutFile,
                              bool ForceJpeg, TZolTransparentOption ATransparent);
// Filename: in, the wanted name (a random one when empty); out, the cache file's path. The kind
// of picture decides the file: icons, GIF and JPEG pictures as they are, PNG pictures and any
// other as PNG (zolCreateCachePNGImage), or any other as JPEG with ForceJpeg.
std::string zolCreateImageURL(bool GlobalCache, plat::TGraphic* SrcImage, std::string& Filename,
                              bool ForceJpeg, TZolTransparentOption ATransparent);
// In the shared cache, named Filename or, when that is empty, by the icon's content.
std::string zolIconToURL(plat::TIcon* SrcIcon, const std::string& Filename);
// Writes the picture as a PNG file (nothing without a picture or a file name). A picture of
// another kind gets a transparent colour as ATransparent says: toFuchsia $FF00FF, toAuto $FF00FF
// when a corner pixel is of that colour, else zolGetTransparentColor; pixels of that colour
// become fully transparent.
void zolCreateCachePNGImage(const std::string& AFileName, plat::TGraphic* SrcImage,
                            TZolTransparentOption ATransparent);
// The colour of the four corners (top-left, top-right, bottom-left, bottom-right) that most of
// them share, the first of them on a tie; -1 without a canvas or pixels.
plat::TColor zolGetTransparentColor(plat::TCanvas* ACanvas, int Width, int Height);
// Writes Bytes as the file Path so that it appears whole or not at all: into a new file of a
// random name in the same folder, which is then renamed. Without Replace an existing file is
// left as it is and the answer is false. EWriteError when writing fails. Durable writes the
// bytes to the disk before the rename, for files trusted after a crash of the machine; a
// session's own files end with the session and need not wait for the disk.
bool zolPublishFile(const std::string& Path, plat::TMemoryStream* Bytes, bool Replace, bool Durable = true);
// Whether the file holds exactly these bytes.
bool zolFileHoldsBytes(const std::string& Path, plat::TMemoryStream* Bytes);
// Whether the picture is a PNG image, or of a class whose name holds "png" in any case.
bool zolIsPNG(plat::TGraphic* Src);
// "__" + 16 and 8 upper-case hexadecimal digits summing the stream's whole 8-byte blocks (the
// bytes after the last whole block count for nothing), "__nil" for no stream.
std::string zolStreamToHash(plat::TMemoryStream* Src);
// The hash of the file's bytes; EFOpenError when it cannot be read.
std::string zolFileStreamToHash(const std::string& Src);
// The hash of the picture saved in its own format; "__nil" for no picture.
std::string zolImageToHash(plat::TGraphic* SrcImage);

// ---- Components, names and small helpers ----
// The value of a request header, named as a header or in the CGI style ("HTTP_X_MY_HEADER" asks
// for "X-MY-HEADER"): the received headers first, then the custom ones; empty for no request.
std::string zolGetHeader(const std::string& HeaderName, plat::TIdHTTPRequestInfo* ARequest);
// The version in a versioned folder of a path: ASig "ext" in "/ext-6.2.0/classic/x.js" gives
// "6.2.0"; empty when there is no such folder or its version is not made of digits, "." and "-".
std::string zolExtractXVersion(const std::string& APath, const std::string& ASig);

// oName + "U" + a number that no other call in the process got before.
std::string zolUniqueObjectName(const std::string& oName);
// The first name of ClassName without its first letter and a number from 1 on that AOwner holds
// no component of.
std::string zolUniqueComponentName(const std::string& ClassName, plat::TComponent* AOwner);
// "_" + Id: the browser-side item id of a numbered item.
std::string zolItemId2Str(int64_t Id);
// Whether AComponent is a platform control or one of the framework's non-visual components.
bool IsZolCmpInstance(plat::TComponent* AComponent);
// Calls Proc for the children of Containter that Root owns, in render order: first those with a
// creation order above 0, by that order; then the rest, in child order or, sorted by their top
// (zolSortVertical) or left (zolSortHorizontal) coordinate as "%0.8d" text, with equal keys in
// child order; then, for a form or frame that is its own Root, its components without a parent.
void GetChildrenOrderHelper(plat::TWinControl* Containter, const std::function<void(plat::TComponent*)>& Proc,
                            plat::TComponent* Root, TZolSortControls ASortControls);
// Appends the controls below AParentControl in tab order, the desktop-side controls of the
// framework's mirror controls among them; frames are walked into.
void ArrangeVCLTabs(plat::TWinControl* AParentControl, std::vector<plat::TWinControl*>& List);
// Frees AInstance, or the frame or form whose panel or web form it is.
void DestroyInstance(plat::TComponent* AInstance);
// Destroys the children of AParent, the last first, while their number drops.
void zolRemoveControls(plat::TWinControl* AParent);
// Frees the components AOwner owns from index AFirst on, the last first, while their number drops.
void zolFreeOwnedFrom(plat::TComponent* AOwner, int AFirst);
// ASortControl, or when that is zolSortNone the order a layout implies: "vbox" vertical,
// "hbox" and "column" horizontal (in any case), any other none.
TZolSortControls zolGetSortControl(const std::string& ALayout, TZolSortControls ASortControl);
// Sets "ParentFont" anew on every child control that follows its parent's font, so that the
// parent's font is applied to it again.
void SetChildrenFont(plat::TWinControl* AParent);
// Frees every line's object and the list, and clears L; nothing for a null list.
void FreeStringList(plat::TStringList*& L);
bool CompareRects(const plat::TRect& A, const plat::TRect& B);
// Whether a colour has to be written to the browser: not for none (-1) or the button face; with
// DefColor -1 not for the window text colour or black, else only when it differs from DefColor
// in value and in the colour it resolves to.
bool ZolRenderColor(plat::TColor AColor, plat::TColor DefColor);

// The scale that suits a button of that height; an image needs one step more room.
TZolButtonScale zolIsButtonScale(int AWidth, int AHeight, bool IsImage);
// The browser's name of a scale: empty for bbsAuto, "small", "medium" or "large" (also for the
// two big ones).
std::string zolGetButtonScale(TZolButtonScale AScale);
// The CSS classes of a font icon: FontName as it is when it is a class list already (holds a
// blank), else FamilyCls + " " + (Family, or FamilyCls without one) + "-" + FontName, so "home"
// with "x-fa" and "fa" gives "x-fa fa-home". Empty for an empty name.
std::string zolGetXIconCls(const std::string& FontName, const std::string& FamilyCls,
                           const std::string& Family);
// The same for one of the framework's icon fonts; a custom family takes the name as it is.
std::string zolGetXIconCls(const std::string& FontName, TZolIconFontFamily Family);
// The trimmed Code inside "<Tag Param>" ... "</Tag>", unless it begins with that tag already.
std::string zolEncloseTag(const std::string& Code, const std::string& Tag, const std::string& Param);
// A caption without its accelerator marks: "&&" gives "&", any other "&" goes.
std::string zolRemoveAmp(const std::string& Value);
bool zolVarInValues(int InVar, std::initializer_list<int> zolVals);
// Whether InVar equals one of the texts exactly (case included).
bool zolStrInValues(const std::string& InVar, std::initializer_list<std::string_view> zolVals);

// Statistics counters that any thread may change. Each answers the counter's value after its own
// change; the peak is raised to that value when below it, so it never ends below the highest
// value the counter reached. Values wrap around at the 32-bit range.
int32_t zolSafeAdd32(std::atomic<int32_t>& Var1, std::atomic<int32_t>& PeakValue, int32_t Value, bool Reset);
int32_t zolSafeInc32(std::atomic<int32_t>& Var1, std::atomic<int32_t>& PeakValue);
int32_t zolSafeDec32(std::atomic<int32_t>& Var1);
// Raises PeakValue to Value when below it, by a compare-and-swap loop: a concurrent raise to a
// lower value can never undo a higher one.
template <class T> void zolRaisePeak(std::atomic<T>& PeakValue, T Value) {
  T peak = PeakValue.load();
  while (peak < Value && !PeakValue.compare_exchange_weak(peak, Value)) {
  }
}
// The ticks from B to the later A, also across the wrap of the 32-bit tick count.
uint32_t zolRealTickDiff(uint32_t A, uint32_t B);

// Image lists, reached through IZolImageList. The URL of image ImgIndex in ImageList's default
// file format; empty without a list, for a component that is no image list and for an index below 0.
String zolImgListToURL(TZolComponent* ImageList, int32_t ImgIndex);
// The CSS icon class of image ImgIndex; empty in the same cases and for an image that is a file.
String zolImgListToIconCls(TZolComponent* ImageList, int32_t ImgIndex);
// The image list that a client of Action shows its images from: AImages.
TZolComponent* zolGetImages(TZolComponent* AImages, plat::TBasicAction* Action);
// Whether the client's images come from its action: exactly when it has no list of its own.
bool zolHasActionImages(TZolComponent* AImages, plat::TBasicAction* Action);

} // namespace zol
