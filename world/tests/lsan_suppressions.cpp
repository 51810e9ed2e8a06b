// The drawing tests register fonts, and fontconfig keeps a block from its
// first initialisation that only FcFini, which the toolkit never calls,
// gives back: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
