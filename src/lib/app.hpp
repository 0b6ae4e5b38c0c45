#pragma once
#include <string>
#include <vector>

namespace pnj {

// The native side's entry: single instance, shell, start-up, event loop. Returns the
// process's exit code.
int run(const std::vector<std::string>& args);

}  // namespace pnj
