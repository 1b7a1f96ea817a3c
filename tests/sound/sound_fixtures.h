#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstdint>

// Small media files made in the tests.
namespace soundtest {

// A mono 16-bit PCM WAV of `ms` milliseconds of a quiet square wave.
inline QByteArray wavFile(int ms, int rate = 8000) {
  const int frames = rate * ms / 1000;
  QByteArray data;
  for (int i = 0; i < frames; ++i) {
    const int16_t sample = (i / 20) % 2 == 0 ? 2000 : -2000;
    data.append(reinterpret_cast<const char*>(&sample), 2);
  }
  auto u32 = [](quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
  };
  auto u16 = [](quint16 v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
  };
  QByteArray wav = "RIFF" + u32(36 + quint32(data.size())) + "WAVE";
  wav += "fmt " + u32(16) + u16(1) + u16(1) + u32(quint32(rate)) + u32(quint32(rate) * 2) + u16(2) + u16(16);
  wav += "data" + u32(quint32(data.size())) + data;
  return wav;
}

// A Standard MIDI File, format 0: middle C for a quarter note at 120 beats
// a minute (half a second).
inline QByteArray midiFile() {
  const QByteArray track = QByteArray::fromHex("00903c64" "6080" "3c00" "00ff2f00");
  QByteArray midi = QByteArray("MThd") + QByteArray::fromHex("00000006" "0000" "0001" "0060");
  QByteArray length(4, '\0');
  qToBigEndian(quint32(track.size()), length.data());
  midi += "MTrk" + length + track;
  return midi;
}

// The same wrapped in a RIFF "RMID" file.
inline QByteArray rmiFile(const QByteArray& midi) {
  auto u32 = [](quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
  };
  QByteArray body = "RMID" + QByteArray("data") + u32(quint32(midi.size())) + midi;
  if (midi.size() % 2 != 0) body.append('\0');
  return "RIFF" + u32(quint32(body.size())) + body;
}

}  // namespace soundtest
