#include "online/ZipStream.h"

#include "core/KelLogEngine.h"

#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int File, const std::string& Bytes) {
    size_t done = 0;
    while (done < Bytes.size()) {
        ssize_t n = ::write(File, Bytes.data() + done, Bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool ReadAll(int File, std::string& Bytes) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(File, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        Bytes.append(buffer, size_t(n));
    }
}

// Writes the bytes to the file `Name` of the current folder, reads them back from it and
// deletes it. The file is made under a private name and renamed into place, and read
// through the same descriptor, so nothing planted under `Name` is followed.
bool ThroughFile(const char* Name, std::string& Bytes) {
    std::string temp = std::string(Name) + ".XXXXXX";
    int file = ::mkstemp(temp.data());
    if (file < 0) return false;
    if (!WriteAll(file, Bytes) || ::rename(temp.c_str(), Name) != 0) {
        ::unlink(temp.c_str());
        ::close(file);
        return false;
    }
    std::string back;
    bool ok = ::lseek(file, 0, SEEK_SET) == 0 && ReadAll(file, back);
    struct stat ours, named;
    if (::fstat(file, &ours) == 0 && ::lstat(Name, &named) == 0 && ours.st_dev == named.st_dev &&
        ours.st_ino == named.st_ino)
        ::unlink(Name);
    ::close(file);
    if (ok) Bytes = std::move(back);
    return ok;
}

} // namespace

bool ZCompress(std::string_view Data, std::string& Out) {
    uLongf size = compressBound(uLong(Data.size()));
    Out.resize(size);
    if (compress2(reinterpret_cast<Bytef*>(Out.data()), &size,
                  reinterpret_cast<const Bytef*>(Data.data()), uLong(Data.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return false;
    Out.resize(size);
    return true;
}

bool ZDecompress(std::string_view Data, std::string& Out) {
    if (Data.size() > UINT_MAX) return false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
    stream.avail_in = uInt(Data.size());
    Out.clear();
    char buffer[65536];
    int result = Z_OK;
    try {
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END) break; // damaged, or cut short
            Out.append(buffer, sizeof buffer - stream.avail_out);
        } while (result != Z_STREAM_END);
    } catch (const std::bad_alloc&) {
        result = Z_MEM_ERROR; // it unpacks to more than there is memory for
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

void CompressStream(std::string& Stream) {
    std::string packed;
    if (ZCompress(Stream, packed) && ThroughFile("1.tmp", packed))
        Stream = std::move(packed);
    else
        LogEngine->AddError("myzip");
}

bool DecompressStream(std::string& Stream) {
    std::string unpacked;
    if (ZDecompress(Stream, unpacked) && ThroughFile("1_.tmp", unpacked)) {
        Stream = std::move(unpacked);
        return true;
    }
    LogEngine->AddError("mydezip");
    Stream.clear();
    return false;
}
