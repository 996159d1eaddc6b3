#include "app/mainwindow/QuoraltApplication.h"

int main() { return quoralt::RunQuoralt(); }
