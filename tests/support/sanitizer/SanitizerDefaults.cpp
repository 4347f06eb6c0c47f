// Options the sanitizers read before main, so that every run of a test program (ctest, its
// test discovery, or by hand) reports the same way. Their suppression files name
// third-party code only.

extern "C" {

const char *__lsan_default_options()
{
    return "suppressions=" CORVANE_SANITIZER_DIR "/lsan.supp";
}

// Halts on the first finding: the build recovers only where a suppression must be able to apply.
const char *__ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1:suppressions=" CORVANE_SANITIZER_DIR "/ubsan.supp";
}
}
