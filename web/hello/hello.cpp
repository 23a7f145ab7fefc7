// The benchmark's yardstick (web/bench.mjs): emscripten's C++ hello world,
// built and loaded as the page's run core is.
#include <iostream>

int main() {
  std::cout << "hello, world\n";
  return 0;
}
