#pragma once
// Settings objects and value types that many units share.
#include "bridge/shared_types.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Set.h"
#include "platform/rtti/TypInfo.h"

#include <string>

namespace plat {
class TStrings;
class TStringList;
} // namespace plat

namespace zol {

PLAT_ENUM(TZolFaviconOption, foVisible, foLocalCache)
using TZolFaviconOptions = plat::TSet<TZolFaviconOption>;

PLAT_ENUM(TZolXFrameOptions, zxoDefault, zxoDeny, zxoSameOrigin)

// What a browser runs on, as its user agent tells.
PLAT_ENUM(TZolPlatform, zpDesktop, zpMobile, zpPhone, zpTablet, zpAndroid, zpiPhone, zpiPad, zpiPod, zpiOS)
using TZolPlatforms = plat::TSet<TZolPlatform>;

// How a picture that is not a PNG image gets its transparent colour when stored as one.
PLAT_ENUM(TZolTransparentOption, toNone, toAuto, toFuchsia)
PLAT_ENUM(TZolButtonScale, bbsAuto, bbsSmall, bbsMedium, bbsLarge, bbs48x48, bbs64x64)
PLAT_ENUM(TZolIconFontFamily, zicoPictos, zicoFontAwesome, zicoCustom)
PLAT_ENUM(TZolSortControls, zolSortNone, zolSortVertical, zolSortHorizontal)

// The texts and page templates that the server sends in place of the application: when a
// session is invalid or ended, when an exception reaches the browser, and while it loads.
class TZolServerMessages : public plat::TPersistent {
  PLAT_CLASS(TZolServerMessages, plat::TPersistent)
public:
  virtual void Create();

  const std::string& UnavailableErrMsg() const { return FUnavailableErrMsg; }
  void SetUnavailableErrMsg(const std::string& Value) { FUnavailableErrMsg = Value; }
  const std::string& LoadingMessage() const { return FLoadingMessage; }
  void SetLoadingMessage(const std::string& Value) { FLoadingMessage = Value; }
  // Owned; the setters copy the given lines.
  plat::TStrings* ExceptionTemplate() const;
  void SetExceptionTemplate(plat::TStrings* Value);
  plat::TStrings* InvalidSessionTemplate() const;
  void SetInvalidSessionTemplate(plat::TStrings* Value);
  plat::TStrings* TerminateTemplate() const;
  void SetTerminateTemplate(plat::TStrings* Value);
  const std::string& InvalidSessionMessage() const { return FInvalidSessionMessage; }
  void SetInvalidSessionMessage(const std::string& Value) { FInvalidSessionMessage = Value; }
  const std::string& TerminateMessage() const { return FTerminateMessage; }
  void SetTerminateMessage(const std::string& Value) { FTerminateMessage = Value; }

  // Whether each setting differs from its default, and so is stored. A template counts as
  // default when it differs only by surrounding blanks and line breaks.
  bool IsExceptionTemplateStored() const;
  bool IsInvalidSessionTemplateStored() const;
  bool IsTerminateTemplateStored() const;
  bool IsInvalidSessionMessageStored() const;
  bool IsTerminateMessageStored() const;
  bool IsLoadingMessageStored() const;
  bool IsUnavailableErrMsgStored() const;
  bool IsDefault() const;

protected:
  void AssignTo(plat::TPersistent* Dest) override;
  void Destroy() override;

private:
  plat::TStringList* FExceptionTemplate = nullptr;      // owned
  plat::TStringList* FInvalidSessionTemplate = nullptr; // owned
  plat::TStringList* FTerminateTemplate = nullptr;      // owned
  std::string FInvalidSessionMessage;
  std::string FTerminateMessage;
  std::string FLoadingMessage;
  std::string FUnavailableErrMsg;
};

} // namespace zol
