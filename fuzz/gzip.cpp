// The gzip buffer inflation of server data (`ZipArchive::compreZipToBuffer`), on any bytes. The input
// compressed with `compreBufferToZip` inflates back to itself.

#include <vector>

#include "fuzz/FuzzSupport.h"
#include "src/res/ZipArchive.h"

// Any bytes must inflate without overrunning the buffer. Non-empty input is then packed and
// unpacked, and must come back unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::engine();
    std::vector<unsigned char> input(data, data + size);
    std::vector<unsigned char> output(64 * 1024);
    // The length goes in as the buffer's capacity and comes back as the number of bytes written.
    unsigned long outputLength = output.size();
    // The result is ignored, since arbitrary bytes may well fail to inflate.
    ZipArchive::compreZipToBuffer(input.data(), input.size(), output.data(), outputLength);
    fuzz::check(outputLength <= output.size(), "inflation stays inside its buffer");

    if (input.empty())
        return 0;
    std::vector<unsigned char> packed(size + size / 100 + 64);
    unsigned long packedLength = packed.size();
    fuzz::check(ZipArchive::compreBufferToZip(input.data(), input.size(), packed.data(), packedLength) == 0,
                "a buffer compresses into room for its compressed size");
    // The spare byte lets an inflation one byte too long show up in the comparison below.
    std::vector<unsigned char> unpacked(size + 1);
    unsigned long unpackedLength = unpacked.size();
    fuzz::check(ZipArchive::compreZipToBuffer(packed.data(), packedLength, unpacked.data(), unpackedLength) == 0,
                "a compressed buffer inflates");
    // Trimmed to the reported length, so the comparison covers length as well as content.
    unpacked.resize(unpackedLength);
    fuzz::check(unpacked == input, "compressed and inflated, a buffer is itself again");
    return 0;
}
