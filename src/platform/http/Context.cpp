#include "platform/http/Context.h"

#include "platform/rtl/Exceptions.h"

namespace plat {

PLAT_IMPLEMENT_CLASS(TIdContext, TObject)

void TIdContext::Create(TIdSocketHandle* ABinding, bool AIsTLS) {
  FBinding = ABinding ? ABinding : NewObject<TIdSocketHandle>();
  FIsTLS = AIsTLS;
}

void TIdContext::Destroy() {
  FreeAndNil(FBinding);
  inherited::Destroy();
}

TIdContext* CreateContext(TClass AClass, TIdSocketHandle* ABinding, bool AIsTLS) {
  if (!AClass || !AClass->InheritsFrom(TIdContext::StaticClass()) || !AClass->NewInstance) {
    if (ABinding)
      ABinding->Free();
    throw EInvalidCast("Invalid class typecast");
  }
  auto* ctx = static_cast<TIdContext*>(AClass->NewInstance());
  try {
    ctx->Create(ABinding, AIsTLS);
    ctx->AfterConstruction();
  } catch (...) {
    ctx->DestroyFailedConstruction();
    throw;
  }
  return ctx;
}

} // namespace plat
