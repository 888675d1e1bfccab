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
  // The binding is the context's once its construction starts; until then it goes here.
  TAutoFree<TIdSocketHandle> binding(ABinding);
  auto* ctx = NewInstanceOf<TIdContext>(AClass);
  return Construct(ctx, binding.release(), AIsTLS);
}

} // namespace plat
