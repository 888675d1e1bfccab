// The program's entry. The server itself is not built yet: the program says so and ends.
#include <cstdio>

int main() {
  std::puts("pellum: the web server is not built yet; nothing to serve.");
  return 0;
}
