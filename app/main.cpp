// quendo: the TEF front end a point-of-sale program starts with a mode on the command line.

#include "Quendo.h"

int main(int argc, char** argv) {
    return ExecutarQuendo(argc, argv);
}
