// terminatebyexe NAME: ends this user's processes whose executable is NAME
// (ignoring case), as the tweak program's terminator does, and exits 0.

#include "tweaks/module1.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: terminatebyexe NAME\n");
        return 2;
    }
    zuruv::TerminateByExeName(QString::fromLocal8Bit(argv[1]));
    return 0;
}
