#include <cstring>
#include <iostream>

#include "app/mainwindow/QuoraltApplication.h"
#include "base/Version.h"

int main(int argc, char** argv) {
    // The one argument the program answers, as every command does; it starts
    // no window. Anything else is left alone: the program reads no command line.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "quoralt " << quoralt::VersionNumber << "\n";
        return 0;
    }
    return quoralt::RunQuoralt();
}
