#include "components/zolGUIUtils.h"

#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"

namespace zol {

void ResolveCommandLines(plat::TStrings* OutS) {
  if (!OutS)
    return;
  OutS->Clear();
  for (int i = 1; i <= plat::ParamCount(); ++i) {
    std::string param = plat::AnsiLowerCase(plat::ParamStr(i));
    if (param.size() > 1 && param[0] == '/' && param.find('=') != std::string::npos)
      OutS->Add(param.substr(1));
  }
}

} // namespace zol
