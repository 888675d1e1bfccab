#include "ServerModuleTestSupport.h"
#include "support/SysTestSupport.h"

#include "bridge/zolGUIJSInterface.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace servertest;
using namespace zol;

// The browser objects that a control binds call the server as the module's setting says.
TEST(JSHelperSettings, BoundObjectsCallTheServerAsTheModuleSays) {
  // The server unit, started with the framework's units, hands the module's setting down to the
  // bridge.
  testsupport::TempDir dir;
  setenv("ZOLGUI_HOME", (dir.Path + "fw/").c_str(), 1);
  UseArguments({});
  for (const bool async : {true, false}) {
    UseResource(ModuleText({"Enabled = False", async ? "AsyncRequest = True" : "AsyncRequest = False"}));
    TTestServerModule* module = MakeModule(dir.Path);
    plat::TAutoFree<TZolJSHelper> helper(plat::NewObject<TZolJSHelper>(nullptr));
    plat::TAutoFree<TExtObject> body(NewExt<TExtObject>(&TExtObject::CreateSingleton, "Ext.getBody()"));
    body->SetAsyncCall(!async);
    helper->JSHackObject(body.get(), String());
    EXPECT_EQ(body->AsyncCall(), async);
    module->Free();
  }
  unsetenv("ZOLGUI_HOME");
}
