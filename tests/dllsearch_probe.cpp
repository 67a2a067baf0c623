// A library that does nothing: tst_windowsstartup puts copies of it where the library search
// must not look.
extern "C" __declspec(dllexport) int dllsearchProbe()
{
    return 1;
}
