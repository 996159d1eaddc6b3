#include "tests/support/GuiTestRun.h"

// The main of every GUI test program that needs nothing before GTK starts.
int main(int argc, char** argv) { return quoralt::testing::RunGuiTests(argc, argv); }
