// A library in the memory-reclaim library's folder that lacks its entry point: loading it must
// leave the wrapper as if no library were there.
extern "C" long kswap_release(long amount)
{
    return amount;
}
