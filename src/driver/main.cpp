#include <cstdio>

#include "driver/program_exit.h"

int main(int argc, char** argv) {
    std::printf("TARN File Area Manager v0.%d %s %s\n", 97, __DATE__, __TIME__);
    tk::program_exit(0);
}
