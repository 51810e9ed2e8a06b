// The launcher's entry.

#include "dori/launcher/entry.hpp"

int main(int argc, char** argv) { return dori_launcher::run(argc, argv); }
