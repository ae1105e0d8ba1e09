#include "Program.h"

int main(int argc, char* argv[]) { return RunTagsmith(argc, argv); }
