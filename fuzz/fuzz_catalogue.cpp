// The catalogue file as loadCatalogue reads it: decoded bytes, five columns.
#include "RoundTrip.h"

#include "catalogue/CatalogueFile.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    tavix::fuzz::checkTabRoundTrip(data, size, tavix::CatalogueColumns);
    return 0;
}
