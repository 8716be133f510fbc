/*
 * Builds small WAV files in memory, byte by byte, and checks both what decodeWav makes of them and
 * how it refuses bad ones. The put helpers append fields to a byte vector, wav() joins them into a
 * whole file, and tables of cases feed the result to the decoder. Refusals are std::runtime_error,
 * matched by a part of their message. The last test goes through readWav, which takes a path.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/WavReader.h"

namespace lh::test {
namespace {

using Bytes = std::vector<unsigned char>;

// Low byte first, as RIFF stores numbers: 22050 is 0x5622 and goes out as 22 56 00 00.
void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
void put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Reads exactly four characters, so a short tag needs its padding, as in "fmt " with the space.
void putTag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(t[i]));
}

// A WAV file with the given format fields and raw sample bytes; `extra` is a chunk before the
// format, as some writers add.
Bytes wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data,
          bool extra = false) {
    Bytes b;
    putTag(b, "RIFF");
    put32(b, 0); // writers often leave it wrong; the reader does not trust it
    putTag(b, "WAVE");
    if (extra) {
        putTag(b, "LIST");
        // RIFF pads a chunk to an even length without counting the pad byte. A reader that moves
        // on by only 3 would land on the pad byte and miss the format chunk.
        put32(b, 3);
        for (unsigned char c : {'a', 'b', 'c', '\0'})
            b.push_back(c); // odd size, padded
    }
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, format);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * channels * bits / 8);
    put16(b, uint16_t(channels * bits / 8));
    put16(b, bits);
    putTag(b, "data");
    put32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST(WavReader, DecodesEachEncodingToMonoFloats) {
    // Integer samples are scaled by half their range: 0x4000 is 16384 / 32768 = 0.5, and the 8-bit
    // 192 is (192 - 128) / 128 = 0.5. The first stereo frame is (0.5 + 0) / 2 = 0.25.
    struct Case {
        const char* what;
        Bytes file;
        int rate;
        std::vector<float> want;
    } cases[] = {
        {"16-bit",
         wav(1, 1, 22050, 16, {0x00, 0x40, 0x00, 0x80, 0xff, 0x7f}),
         22050,
         {0.5f, -1, 32767 / 32768.0f}},
        {"8-bit is unsigned", wav(1, 1, 8000, 8, {128, 192, 0}), 8000, {0, 0.5f, -1}},
        {"24-bit", wav(1, 1, 48000, 24, {0x00, 0x00, 0xc0}), 48000, {-0.5f}},
        {"32-bit", wav(1, 1, 44100, 32, {0, 0, 0, 0x40}), 44100, {0.5f}},
        {"float", wav(3, 1, 44100, 32, {0, 0, 0x80, 0x3e}), 44100, {0.25f}},
        {"float NaN is silence", wav(3, 1, 44100, 32, {0, 0, 0xc0, 0x7f}), 44100, {0}},
        {"stereo is averaged",
         wav(1, 2, 44100, 16, {0x00, 0x40, 0x00, 0x00, 0x00, 0xc0, 0x00, 0xc0}),
         44100,
         {0.25f, -0.5f}},
        {"chunks before the format are skipped",
         wav(1, 1, 11025, 16, {0x00, 0x20}, true),
         11025,
         {0.25f}},
        {"a partial last frame is dropped",
         wav(1, 1, 22050, 16, {0x00, 0x40, 0x00}),
         22050,
         {0.5f}},
    };
    for (const Case& c : cases) {
        SoundClip clip = decodeWav(c.file);
        EXPECT_EQ(clip.sampleRate, c.rate) << c.what;
        // Stops the test on a wrong count, before the loop below could index past the end of the
        // samples.
        ASSERT_EQ(clip.samples.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_FLOAT_EQ(clip.samples[i], c.want[i]) << c.what;
    }
}

TEST(WavReader, RefusesWhatItCannotPlayWithAReason) {
    // The format body spans bytes 20 to 35, so 30 bytes leave 10 of its 16.
    Bytes cut = wav(1, 1, 22050, 16, {0, 0});
    cut.resize(30);
    Bytes noData = wav(1, 1, 22050, 16, {});
    // With no samples the file is 44 bytes; taking off the 8-byte data header ends it right after
    // the format.
    noData.resize(noData.size() - 8);
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    } cases[] = {
        {"empty", {}, "not a RIFF WAVE file"},
        {"another format", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '},
         "not a RIFF WAVE file"},
        {"cut in its format", cut, "format chunk is cut short"},
        {"no data chunk", noData, "no data chunk"},
        {"no samples", wav(1, 1, 22050, 16, {}), "holds no samples"},
        {"compressed", wav(2, 1, 22050, 4, {0, 0}), "encoding 2 is not PCM or float"},
        {"odd sample size", wav(1, 1, 22050, 12, {0, 0}), "12 bits"},
        {"no channels", wav(1, 0, 22050, 16, {0, 0}), "0 channels"},
        {"no rate", wav(1, 1, 0, 16, {0, 0}), "sample rate 0"},
    };
    for (const Case& c : cases) {
        try {
            decodeWav(c.file);
            // Reached only if nothing was thrown.
            ADD_FAILURE() << c.what << " was read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

TEST(WavReader, AFileThatFailsIsNamed) {
    const std::string corrupt = std::string(LONGHAUL_FIXTURES_DIR) + "/audio/corrupt.wav";
    // Both failures must carry the full path in their message, so that the user can tell which
    // file to look at.
    for (const std::string& path :
         {corrupt, std::string(LONGHAUL_FIXTURES_DIR) + "/audio/missing.wav"}) {
        try {
            readWav(path);
            ADD_FAILURE() << path << " was read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace lh::test
