/*
 * Passes the platform's converted program arguments to pnj::run, whose result is the exit code.
 */
#include "lib/app.hpp"
#include "platform/shell.hpp"

int main(int argc, char** argv) {
    return pnj::run(pnj::platform::program_arguments(argc, argv));
}
