// Diagnostics/Resources/MakeProgressSheets.cpp
// Build step: draws the progress ring's sprite sheets into the resource folder named on the command line.
#include <Diagnostics/Shared/Views/QPProgressSheetArtist.h>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resource folder>\n", argv[0]);
        return 2;
    }
    if (!QPProgressSheetArtist::writeSheets(argv[1])) {
        std::fprintf(stderr, "could not write the progress sheets into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
