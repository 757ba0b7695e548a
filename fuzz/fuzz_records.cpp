// A Topic's record file as loadRecords reads it: decoded bytes, four columns.
#include "RoundTrip.h"

#include "records/RecordFile.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    tavix::fuzz::checkTabRoundTrip(data, size, tavix::RecordColumns);
    return 0;
}
