/*
 * Decodes RIFF WAVE bytes into a mono float clip. readWav loads the whole file and hands it to
 * decodeWav, which walks the chunks for the format and the data, checks them, and averages the
 * channels of each frame through sampleAt. The checks come before the sample loop, which relies on
 * them for its divisions and read sizes. Rejections are thrown by fail(), and readWav rethrows
 * them with the path in front.
 */
#include "platform/audio/WavReader.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "platform/core/Printable.h"

namespace lh {

namespace {

// Built byte by byte, so neither the host's byte order nor alignment matters: 44 AC 00 00 gives
// 44100.
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

[[noreturn]] void fail(const std::string& why) {
    throw std::runtime_error(why);
}

float sampleAt(const unsigned char* p, int bits, bool isFloat) {
    if (isFloat) {
        float f;
        std::memcpy(&f, p, 4);
        return f == f ? f : 0.0f; // a NaN would poison the whole mix
    }
    switch (bits) {
    case 8:
        // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0, 255 gives about
        // 0.992.
        return (float(p[0]) - 128.0f) / 128.0f;
    case 16:
        return float(int16_t(le16(p))) / 32768.0f;
    case 24:
        // The three bytes go to the top of the word so that the sample's sign bit becomes the
        // word's: 00 00 80 gives -1.
        return float(int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24)) /
               2147483648.0f;
    default:
        return float(int32_t(le32(p))) / 2147483648.0f;
    }
}

} // namespace

SoundClip decodeWav(std::span<const unsigned char> bytes) {
    const unsigned char* d = bytes.data();
    const size_t n = bytes.size();
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0)
        fail("not a RIFF WAVE file");
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    for (size_t at = 12; at + 8 <= n;) {
        const uint32_t size = le32(d + at + 4);
        const unsigned char* body = d + at + 8;
        // Cannot wrap, as the loop condition has checked that the 8 header bytes fit.
        const size_t avail = n - at - 8;
        if (std::memcmp(d + at, "fmt ", 4) == 0) {
            if (size < 16 || avail < 16) fail("its format chunk is cut short");
            format = le16(body);
            channels = le16(body + 2);
            rate = le32(body + 4);
            bits = le16(body + 14);
            // 0xFFFE is the extensible format: the real code is the first two bytes of the
            // subformat at offset 24, hence the 26 bytes needed.
            if (format == 0xFFFE && size >= 26 && avail >= 26) format = le16(body + 24);
        } else if (std::memcmp(d + at, "data", 4) == 0) {
            // The walk ends at the data, so the format chunk has to come before it.
            data = body;
            dataSize = size > avail ? avail : size; // a truncated file keeps what it has
            break;
        }
        // Checked before moving on, so a size larger than the file ends the walk instead of
        // carrying the offset past the end.
        if (size > avail) break;
        // Chunks are padded to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    if (!format) fail("it has no format chunk");
    if (!data) fail("it has no data chunk");
    const bool isFloat = format == 3;
    if (format != 1 && !isFloat)
        fail("its encoding " + std::to_string(format) + " is not PCM or float");
    if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        fail("its sample size of " + std::to_string(bits) + " bits is not supported");
    if (channels < 1 || channels > 8) fail("it has " + std::to_string(channels) + " channels");
    if (rate < 1000 || rate > 384000)
        fail("its sample rate " + std::to_string(rate) + " is out of range");

    const size_t frameBytes = size_t(channels) * size_t(bits / 8);
    // The division drops a partial last frame: 10 bytes of 16-bit stereo, at 4 bytes a frame, give
    // 2 frames.
    const size_t frames = dataSize / frameBytes;
    if (frames == 0) fail("it holds no samples");
    SoundClip c;
    c.sampleRate = int(rate);
    c.samples.resize(frames);
    for (size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int ch = 0; ch < channels; ++ch)
            sum += sampleAt(data + f * frameBytes + size_t(ch) * size_t(bits / 8), bits, isFloat);
        // Averaging instead of summing keeps PCM within -1..1: channels at 1.0 and 0.5 give 0.75.
        c.samples[f] = sum / float(channels);
    }
    return c;
}

SoundClip readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(printable(path) + ": cannot be read");
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    try {
        return decodeWav(bytes);
    } catch (const std::exception& e) {
        throw std::runtime_error(printable(path) + ": " + e.what());
    }
}

} // namespace lh
