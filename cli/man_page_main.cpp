#include "cli_app.h"
#include "man_page.h"

#include <fstream>
#include <iostream>

// Writes quarrow-cli's man page to the file given, at build time.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: quarrow-cli-man OUT.1\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    WriteManPage(*MakeCliApp(), out);
    out.close();
    return out ? 0 : 1;
}
