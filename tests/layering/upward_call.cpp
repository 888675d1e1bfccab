// Code of the bridge that calls the server through a declaration of its own, without the include
// the include check would name. Built against the bridge's library, as the bridge's own programs
// are, it must not link; built against the server's it does, which shows the call itself is sound.
namespace zol {
void initializeZolGUIServer();
}

int main() {
  zol::initializeZolGUIServer();
}
