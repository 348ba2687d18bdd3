#include "wav_file.h"

#include "kernel_controls.h"
#include "regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr uint16_t CHANNELS = 2;
constexpr uint32_t RATE = 44100;
constexpr uint16_t BITS = 16;

std::string folder_of(const char *path)
{
    std::string p = path;
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
}

// The new name lives in the folder: it is durable once the folder is synced.
bool sync_folder(const char *path)
{
    int dir = kc_open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    bool ok = kc_fsync(dir) == 0;
    int e = errno;
    kc_close(dir);
    errno = e;
    return ok;
}

// The samples first, then the header that counts `data_bytes` of them: a
// header that reached the storage before its samples would count sound that
// a cut lost.
bool commit(const WavFile &wav, uint32_t data_bytes)
{
    unsigned char header[WAV_HEADER_SIZE];
    wav_header(header, data_bytes);
    const off_t end = off_t(WAV_HEADER_SIZE + wav.data_bytes);
    return kc_fsync(wav.fd) == 0 && kc_lseek(wav.fd, 0, SEEK_SET) == 0 && write_all(wav.fd, header, sizeof header) &&
           kc_fsync(wav.fd) == 0 && kc_lseek(wav.fd, end, SEEK_SET) == end;
}

}  // namespace

void wav_header(unsigned char header[WAV_HEADER_SIZE], uint32_t data_bytes)
{
    pcm_wav_header(header, CHANNELS, RATE, BITS, data_bytes);
}

int wav_create(WavFile *wav, const char *path)
{
    wav->data_bytes = 0;
    // Exclusively: a name that has appeared since it was found free, or a
    // link planted there, is never overwritten.
    wav->fd = kc_open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (wav->fd < 0)
        return -1;
    // From here on the storage holds a WAV file under this name.
    unsigned char header[WAV_HEADER_SIZE];
    wav_header(header, 0);
    if (write_all(wav->fd, header, sizeof header) && kc_fsync(wav->fd) == 0 && sync_folder(path))
        return 0;
    int e = errno;
    kc_close(wav->fd);
    kc_unlink(path);
    wav->fd = -1;
    errno = e;
    return -1;
}

bool wav_append(WavFile *wav, const void *samples, size_t size)
{
    size_t written = 0;
    bool whole = write_all(wav->fd, samples, size, &written);
    wav->data_bytes += uint32_t(written);
    return whole;
}


int wav_checkpoint(WavFile *wav)
{
    return commit(*wav, wav->data_bytes - wav->data_bytes % WAV_FRAME_BYTES) ? 0 : -1;
}

int wav_finish(WavFile *wav)
{
    // A write cut short may have left part of a frame.
    wav->data_bytes -= wav->data_bytes % WAV_FRAME_BYTES;
    bool ok = kc_ftruncate(wav->fd, off_t(WAV_HEADER_SIZE + wav->data_bytes)) == 0 && commit(*wav, wav->data_bytes);
    int e = errno;
    if (kc_close(wav->fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    wav->fd = -1;
    errno = e;
    return ok ? 0 : -1;
}
