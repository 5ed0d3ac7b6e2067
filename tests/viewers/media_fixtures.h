#pragma once

// Short sound files made by the tests.

#include <QByteArray>
#include <QtEndian>

#include <cmath>

namespace media_fixtures {

// A mono 16-bit PCM WAV of a 440 Hz tone.
inline QByteArray wav_tone(int ms, int rate = 8000)
{
    const int samples = rate * ms / 1000;
    QByteArray data(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * i / rate)), data.data() + 2 * i);
    QByteArray h;
    auto u32 = [&h](quint32 v) { h.append(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&h](quint16 v) { h.append(reinterpret_cast<const char *>(&v), 2); };
    h.append("RIFF");
    u32(36 + data.size());
    h.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    h.append("data");
    u32(data.size());
    return h + data;
}

// An MP3 of silence: frames of MPEG-1 Layer III, 128 kbit/s, 44.1 kHz,
// whose side information is all zero (about 26 ms each).
inline QByteArray silent_mp3(int frames)
{
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    QByteArray out;
    for (int i = 0; i < frames; ++i)
        out += frame;
    return out;
}

}  // namespace media_fixtures
