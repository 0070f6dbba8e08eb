#pragma once

#include "platform/fakes/sound/FakeMixer.h"

// Mixer tables shared by the recorder and window tests.
namespace MixerTables {

namespace C = MixerConst;

inline FakeMixer::Control volume(uint32_t id, QVector<uint32_t> values)
{
    return {id, C::ControlVolume, 0, std::move(values)};
}

inline FakeMixer::Control mux(uint32_t id, QVector<uint32_t> items)
{
    return {id, C::ControlMux, uint32_t(items.size()), std::move(items)};
}

inline FakeMixer::Line line(uint32_t id, uint32_t type, uint32_t channels, const char *name,
                            QVector<FakeMixer::Control> controls = {})
{
    return {id, type, channels, FakeMixer::field(name, 64), std::move(controls)};
}

// Control ids used below: 10 the recording multiplexer, 20.. the volumes of
// the recording lines in line order.
enum : uint32_t { MuxId = 10, MicVolumeId = 20, LineVolumeId = 21, CdVolumeId = 22 };

inline FakeMixer::Destination speakers()
{
    return {line(0xFFFF0000, C::DstSpeakers, 2, "Speakers", {volume(1, {50000, 50000})}),
            {line(0x1000, C::SrcCompactDisc, 2, "CD Player", {volume(2, {1000, 1000})})}};
}

// A recording destination with three lines (microphone, line in, CD), each
// with a stereo volume, and a multiplexer taking `muxItems`. Items run in the
// reverse order of the lines.
inline FakeMixer::Destination recording(uint32_t lineId, QVector<uint32_t> muxItems)
{
    return {line(lineId, C::DstWaveIn, 2, "Recording Control", {mux(MuxId, std::move(muxItems))}),
            {line(0x2001, C::SrcMicrophone, 2, "Microphone", {volume(MicVolumeId, {40000, 40000})}),
             line(0x2002, C::SrcLine, 2, "Line In", {volume(LineVolumeId, {12000, 12000})}),
             line(0x2003, C::SrcCompactDisc, 2, "CD Audio", {volume(CdVolumeId, {7000, 7000})})}};
}

inline FakeMixer::Device device(const char *name, QVector<FakeMixer::Destination> destinations)
{
    return {FakeMixer::field(name), true, std::move(destinations)};
}

// Speakers first, then the recording destination with its multiplexer on
// the microphone (item 2).
inline FakeMixer::Device soundCard(QVector<uint32_t> muxItems = {0, 0, 1})
{
    return device("Fake Sound Card", {speakers(), recording(0xFFFF0001, std::move(muxItems))});
}

// A headset: its one destination records from one mono line, without a
// multiplexer.
inline FakeMixer::Device headset()
{
    return device("USB Headset",
                  {{line(0xFFFF0000, C::DstWaveIn, 1, "Capture"),
                    {line(0x3001, C::SrcMicrophone, 1, "Headset Mic", {volume(30, {20000})})}}});
}

// Recording destination first, with the three-line multiplexer.
inline FakeMixer::Device recordingFirst(QVector<uint32_t> muxItems = {1, 0, 0})
{
    return device("Recording First", {recording(0xFFFF0000, std::move(muxItems))});
}

// Speakers, then a recording destination whose one line has no volume
// control and which has no multiplexer.
inline FakeMixer::Device bareLine()
{
    return device("Bare Line",
                  {speakers(),
                   {line(0xFFFF0001, C::DstWaveIn, 1, "Recording"),
                    {line(0x4001, C::SrcLine, 1, "Line", {})}}});
}

// Only playback: no recording destination at all.
inline FakeMixer::Device playbackOnly()
{
    return device("Playback Only", {speakers()});
}

inline FakeMixer::Device unopenable()
{
    FakeMixer::Device d = device("Broken Device", {speakers()});
    d.mixerOpens = false;
    return d;
}

} // namespace MixerTables
