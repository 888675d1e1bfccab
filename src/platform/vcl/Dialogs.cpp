/*
 * Maps message-dialog buttons and dialog kinds to their captions; an ampersand marks the
 * accelerator letter.
 */
#include "platform/vcl/Dialogs.h"

#include <array>

namespace plat {

String MsgDlgButtonCaption(TMsgDlgBtn Button) {
  static const std::array<const char*, 12> kCaptions = {"&Yes",       "&No",         "OK",      "Cancel",
                                                        "&Abort",     "&Retry",      "&Ignore", "&All",
                                                        "N&o to All", "Yes to &All", "&Help",   "&Close"};
  // at() throws std::out_of_range for a value past the table rather than reading beyond it.
  return kCaptions.at(size_t(Button));
}

String MsgDlgTypeCaption(TMsgDlgType Kind) {
  static const std::array<const char*, 5> kCaptions = {"Warning", "Error", "Information", "Confirm", ""};
  return kCaptions.at(size_t(Kind));
}

} // namespace plat
