// The zlib packing of the scripts' codecs. A stream is a byte buffer; packing and unpacking
// pass the result through a temporary file of the current folder, "1.tmp" and "1_.tmp",
// each written, read back and deleted within the call.
#pragma once

#include <string>
#include <string_view>

// One-shot zlib streams (RFC 1950): level 9 compression, and decompression up to the end of
// the stream; false when the data are no complete zlib stream.
bool ZCompress(std::string_view Data, std::string& Out);
bool ZDecompress(std::string_view Data, std::string& Out);

// Replaces the bytes by their compression; on failure logs the error "myzip" and leaves
// them unchanged.
void CompressStream(std::string& Stream);
// Replaces the bytes by their decompression; on failure logs the error "mydezip", empties
// the stream and gives false.
bool DecompressStream(std::string& Stream);
