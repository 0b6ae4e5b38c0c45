#include <string>
#include <vector>

#include "lib/app.hpp"

int main(int argc, char** argv) {
    return pnj::run(std::vector<std::string>(argv, argv + argc));
}
