// Genomes come from pet files: any bytes must read or fail with an error, and a record read must write
// out and read back to the same bytes. The first byte picks a seekable or a one-way stream.
#include "FuzzStreams.h"
#include "Kovi/heredity/Genome.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzstreams::RunOverStream(data, size, fuzzstreams::ReadWriteRead<Genome>);
    return 0;
}
