#include "components/zolGUITypes.h"

#include "components/gui_texts.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

using namespace zol;

TEST(ServerMessages, StartWithTheFrameworksTexts) {
  plat::TAutoFree<TZolServerMessages> m(plat::NewObject<TZolServerMessages>());
  EXPECT_EQ(m->InvalidSessionMessage(), "Invalid session or session Timeout.");
  EXPECT_EQ(m->TerminateMessage(), "Web session terminated.");
  EXPECT_EQ(m->LoadingMessage(), "Loading...");
  EXPECT_EQ(m->UnavailableErrMsg(), "Communication Error");
  EXPECT_EQ(m->ExceptionTemplate()->Count(), 7);
  EXPECT_EQ(m->ExceptionTemplate()->Strings(2),
            "<p style=\"text-align:center;color:#A05050\">An Exception has occured in application:</p>");
  EXPECT_EQ(m->InvalidSessionTemplate()->Count(), 6);
  EXPECT_EQ(m->TerminateTemplate()->Text(), m->InvalidSessionTemplate()->Text());
  EXPECT_NE(m->InvalidSessionTemplate()->Text().find("[###message###]"), std::string::npos);
  EXPECT_NE(m->InvalidSessionTemplate()->Text().find("<a href=\"[###url###]\">Restart application</a>"),
            std::string::npos);
  EXPECT_TRUE(m->IsDefault());
}

TEST(ServerMessages, AreStoredOnlyWhenTheyDifferFromTheDefaults) {
  plat::TAutoFree<TZolServerMessages> m(plat::NewObject<TZolServerMessages>());
  m->ExceptionTemplate()->Add("");
  m->ExceptionTemplate()->Insert(0, "  ");
  EXPECT_FALSE(m->IsExceptionTemplateStored()) << "blank lines around the page do not count";
  EXPECT_TRUE(m->IsDefault());
  m->TerminateTemplate()->Put(3, "<p>changed</p>");
  EXPECT_TRUE(m->IsTerminateTemplateStored());
  EXPECT_FALSE(m->IsDefault());
  m->TerminateTemplate()->SetText(kZolMessageTemplate);
  m->SetLoadingMessage("Loading... ");
  EXPECT_TRUE(m->IsLoadingMessageStored()) << "messages compare exactly";
  EXPECT_FALSE(m->IsDefault());
}

TEST(ServerMessages, AssignCopiesTextsAndTemplates) {
  plat::TAutoFree<TZolServerMessages> a(plat::NewObject<TZolServerMessages>());
  plat::TAutoFree<TZolServerMessages> b(plat::NewObject<TZolServerMessages>());
  a->SetTerminateMessage("Bye.");
  a->ExceptionTemplate()->SetText("<p>[###message###]</p>");
  b->Assign(a.get());
  EXPECT_EQ(b->TerminateMessage(), "Bye.");
  EXPECT_EQ(b->ExceptionTemplate()->Text(), a->ExceptionTemplate()->Text());
  EXPECT_NE(b->ExceptionTemplate(), a->ExceptionTemplate()) << "each keeps its own lists";
  plat::TAutoFree<plat::TStringList> list(plat::NewObject<plat::TStringList>());
  EXPECT_THROW(list->Assign(a.get()), plat::EConvertError);
}
