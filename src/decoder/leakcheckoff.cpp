// Built under the sanitizers alone. LeakSanitizer's check at the end reads /proc/self/maps and
// stops the threads from a process of its own, neither of which the helper may once it is
// confined. The decoding it runs is checked for leaks where the unit tests and the fuzz
// targets run it in their own processes.
extern "C" int __lsan_is_turned_off()
{
    return 1;
}
