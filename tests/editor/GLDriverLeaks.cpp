// LeakSanitizer's suppressions for this test program: what the OpenGL driver allocates for
// the process and never frees (see XvfbDisplay::KeepGLDriverLoaded). Nothing of ours.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:swrast_dri.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libLLVM\n";
}
