// What a resource gave, the program set or the user typed reads back through every accessor, the
// control's own class and the platform's alike, on labels, edits, buttons, panels and forms.
#include "controls/TextInputTestSupport.h"

#include "controls/zolGroupBox.h"
#include "controls/zolLabel.h"
#include "controls/zolPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace textinputtest;
using zol::String;

// Makes the base fixture's protected helpers public so the free factory functions below, which get
// the fixture by reference, can call them.
class CaptionTextTest : public TextInputTest {
public:
  using TextInputTest::InRequest;
  using TextInputTest::OpenWith;
  using TextInputTest::Post;
};

// An accessor's name and what it reads from the subject.
using TReads = std::vector<std::pair<const char*, std::function<String(plat::TControl*)>>>;

// Three routes to a caption: the control's own Caption and GetCaption through a downcast to C, and
// the platform's Caption with no cast; the downcast relies on the subject really being a C.
template <class C> TReads captionReads() {
  return {{"Caption()", [](plat::TControl* c) { return static_cast<C*>(c)->Caption(); }},
          {"GetCaption()", [](plat::TControl* c) { return static_cast<C*>(c)->GetCaption(); }},
          {"TControl::Caption()", [](plat::TControl* c) { return c->Caption(); }}};
}

// The same three routes for text, used alone for edits and together with the caption routes for
// labels.
template <class C> TReads textReads() {
  return {{"Text()", [](plat::TControl* c) { return static_cast<C*>(c)->Text(); }},
          {"GetText()", [](plat::TControl* c) { return static_cast<C*>(c)->GetText(); }},
          {"TControl::Text()", [](plat::TControl* c) { return c->Text(); }}};
}

// A label's caption and text are one value.
TReads labelReads() {
  // Six reads in all, and each one must give the same value.
  TReads reads = captionReads<zol::TZolLabel>();
  for (auto& read : textReads<zol::TZolLabel>())
    reads.push_back(read);
  return reads;
}

// A form's caption is its text too, and its web form's caption.
template <class F> TReads formReads() {
  // Five reads, including the caption of the web form behind the form, which must agree with the
  // form's own caption and text.
  return {{"Caption()", [](plat::TControl* c) { return static_cast<F*>(c)->Caption(); }},
          {"Text()", [](plat::TControl* c) { return static_cast<F*>(c)->Text(); }},
          {"TControl::Caption()", [](plat::TControl* c) { return c->Caption(); }},
          {"TControl::Text()", [](plat::TControl* c) { return c->Text(); }},
          {"WebForm()->GetCaption()",
           [](plat::TControl* c) { return static_cast<F*>(c)->WebForm()->GetCaption(); }}};
}

using TOpen = std::function<plat::TControl*(CaptionTextTest&)>;
using TChange = std::function<void(CaptionTextTest&, plat::TControl*, const String&)>;

// A control of class C on a new session's main form.
template <class C> TOpen control(bool Mobile = false) {
  // Each case opens a session of its own; the subject is the control named "Btn" that OpenWith
  // places on the main form.
  return [Mobile](CaptionTextTest& T) { return T.OpenWith<C>(Mobile); };
}

// A new session's main form.
TOpen mainForm(bool Mobile) {
  return [Mobile](CaptionTextTest& T) {
    // The main form is reached through a control it owns: a mobile button on a mobile form, a
    // label on a desktop form.
    plat::TControl* held = Mobile ? static_cast<plat::TControl*>(T.OpenWith<zol::TZolmBitBtn>(true))
                                  : T.OpenWith<zol::TZolLabel>(false);
    // The owner of that control is the form itself, and it becomes the subject of the case.
    return static_cast<plat::TControl*>(held->Owner());
  };
}

template <class C> TChange setCaption() {
  return [](CaptionTextTest& T, plat::TControl* c, const String& v) {
    // Every change runs inside a real event request through the trigger, so the setter runs the
    // way it would while the server handles a click.
    T.InRequest([&] { static_cast<C*>(c)->SetCaption(v); });
  };
}

template <class C> TChange setText() {
  return [](CaptionTextTest& T, plat::TControl* c, const String& v) {
    T.InRequest([&] { static_cast<C*>(c)->SetText(v); });
  };
}

TChange platformCaption() {
  // Goes through the platform's virtual SetCaption with no downcast, testing that the control's
  // class takes over the platform setter.
  return
      [](CaptionTextTest& T, plat::TControl* c, const String& v) { T.InRequest([&] { c->SetCaption(v); }); };
}

TChange platformText() {
  return [](CaptionTextTest& T, plat::TControl* c, const String& v) { T.InRequest([&] { c->SetText(v); }); };
}

TChange typed() {
  return [](CaptionTextTest& T, plat::TControl* c, const String& v) {
    // Post sends the value as if the user had typed it in the browser; only edit cases use it.
    T.Post(static_cast<zol::TZolControl*>(c), v);
  };
}

// Sets the first half of the value, then, in the next request, adds the rest to what it reads back.
TChange extended() {
  return [](CaptionTextTest& T, plat::TControl* c, const String& v) {
    auto* label = static_cast<zol::TZolLabel*>(c);
    // The first request sets the first half of v; the second reads the caption back and appends
    // the rest, so the end value equals v only if the read-back matched what was set.
    T.InRequest([&] { label->SetCaption(v.substr(0, v.size() / 2)); });
    T.InRequest([&] { label->SetCaption(label->Caption() + v.substr(v.size() / 2)); });
  };
}

struct TCase {
  const char* Label;
  TOpen Open;
  const char* Before; // what every accessor reads before the change; null: not checked
  TChange Change;
  TReads Reads;
};

TEST_F(CaptionTextTest, EveryAccessorReadsWhatWasSetOrTyped) {
  const TCase cases[] = {
      {"label, caption", control<zol::TZolLabel>(), "", setCaption<zol::TZolLabel>(), labelReads()},
      {"label, text", control<zol::TZolLabel>(), "", setText<zol::TZolLabel>(), labelReads()},
      {"label, caption read back and extended", control<zol::TZolLabel>(), "", extended(), labelReads()},
      {"label, caption through the platform", control<zol::TZolLabel>(), "", platformCaption(), labelReads()},
      {"edit, typed", control<zol::TZolEdit>(), "", typed(), textReads<zol::TZolEdit>()},
      {"edit, set", control<zol::TZolEdit>(), "", setText<zol::TZolEdit>(), textReads<zol::TZolEdit>()},
      {"edit, set through the platform", control<zol::TZolEdit>(), "", platformText(),
       textReads<zol::TZolEdit>()},
      {"button", control<zol::TZolButton>(), "", setCaption<zol::TZolButton>(),
       captionReads<zol::TZolButton>()},
      {"button through the platform", control<zol::TZolButton>(), "", platformCaption(),
       captionReads<zol::TZolButton>()},
      {"mobile button", control<zol::TZolmBitBtn>(true), "", setCaption<zol::TZolmBitBtn>(),
       captionReads<zol::TZolmBitBtn>()},
      {"panel", control<zol::TZolPanel>(), nullptr, setCaption<zol::TZolPanel>(),
       captionReads<zol::TZolPanel>()},
      {"group box", control<zol::TZolGroupBox>(), nullptr, setCaption<zol::TZolGroupBox>(),
       captionReads<zol::TZolGroupBox>()},
      {"desktop form", mainForm(false), "", setCaption<zol::TZolForm>(), formReads<zol::TZolForm>()},
      {"desktop form, caption through the platform", mainForm(false), "", platformCaption(),
       formReads<zol::TZolForm>()},
      {"desktop form, text through the platform", mainForm(false), "", platformText(),
       formReads<zol::TZolForm>()},
      // The mobile main form's resource gives it a caption.
      {"mobile form", mainForm(true), "Main", setCaption<zol::TZolmForm>(), formReads<zol::TZolmForm>()},
      {"mobile form, text through the platform", mainForm(true), "Main", platformText(),
       formReads<zol::TZolmForm>()},
  };
  // An accented letter and an apostrophe make the value test quoting and encoding on every route.
  const String value = "Zoë's value, then more";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    plat::TControl* subject = c.Open(*this);
    // Panels and group boxes have no Before, so their first caption is not checked; mobile forms
    // start at "Main", which comes from their resource.
    if (c.Before) {
      for (const auto& [accessor, read] : c.Reads)
        EXPECT_EQ(read(subject), c.Before) << accessor << " before";
    }
    c.Change(*this, subject, value);
    // After the change, every accessor of the case must read exactly the value that was set or
    // typed.
    for (const auto& [accessor, read] : c.Reads)
      EXPECT_EQ(read(subject), value) << accessor;
  }
}

} // namespace
