#pragma once
// The label: a static text, plain or HTML, whose caption changes reach the browser once per
// request, with its alignment, transparency and automatic size.
#include "components/zolGUIClasses.h"
#include "components/zolGUITypes.h"

namespace zol {

class TZolCustomLabel : public TZolControl {
  PLAT_CLASS(TZolCustomLabel, TZolControl)
public:
  void Create(plat::TComponent* AOwner) override;
  // The class name of the label's design twin.
  virtual String VCLControlClassName() const { return "TVCLLabel"; }

  // The caption as plain text shows it: without its accelerator marks.
  virtual String ConvertLabelText();
  virtual TZolTextConversion GetTextConversion() { return FTextConversion; }
  virtual void SetTextConversion(TZolTextConversion Value) { FTextConversion = Value; }
  virtual bool GetTransparent() { return FTransparent; }
  // A transparent label writes no background colour.
  virtual void SetTransparent(bool Value);
  // Writes the caption in the label's text conversion: configuration while the browser object
  // is created, a call afterwards.
  virtual void SetJSCaption(const String& Value);

  // Text and caption of a label are the same value.
  void SetText(const String& Value) override;

protected:
  void ConfigJSClasses() override;
  void WebCreate() override;
  void LoadCompleted() override;
  void RenderCompleted() override;
  void AfterNotifyAjax() override;
  void SetJSAlign(plat::TAlignment Value) override;
  void InternalSetCaption(const String& Value) override;

private:
  bool FTransparent = false;
  bool FChanged = false;
  TZolTextConversion FTextConversion = txtRegular;
};

class TZolLabel : public TZolCustomLabel {
  PLAT_CLASS(TZolLabel, TZolCustomLabel)
public:
  void Create(plat::TComponent* AOwner) override;
};

void initializezolLabel();
void finalizezolLabel();

} // namespace zol
