#pragma once
// Kinds and buttons of message dialogs, with the platform's captions: the framework shows the
// dialogs in the browser and writes a caption only where it differs from the library's own.
#include "platform/rtl/Set.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtti/TypInfo.h"

namespace plat {

PLAT_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
PLAT_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll,
          mbHelp, mbClose)
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

// The button's caption with its accelerator mark ("&Yes", "OK", "N&o to All").
String MsgDlgButtonCaption(TMsgDlgBtn Button);
// The dialog's title ("Warning", "Error", "Information", "Confirm"); "" for mtCustom.
String MsgDlgTypeCaption(TMsgDlgType Kind);

} // namespace plat
