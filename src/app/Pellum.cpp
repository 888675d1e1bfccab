// The program's entry. The server itself is not built yet: the program says so and ends.
#include "app/FormResources.h"

#include <cstdio>

int main() {
  // The form resources come first: the units' initializations and the server module read them.
  pellum::RegisterFormResources();
  std::puts("pellum: the web server is not built yet; nothing to serve.");
  return 0;
}
