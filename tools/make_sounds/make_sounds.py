#!/usr/bin/env python3
"""Build every sound file of the book.

Nothing is recorded or sampled: effects and music are synthesised with SoX
(noise, oscillators, filters, envelopes), and the characters' voices are
espeak-ng saying nonsense syllables, reshaped with SoX so that each character
has its own pitch and manner.  The voices use no words of any language, since
the book is read in eight of them.

Every sound is trimmed of leading/trailing silence, normalised to -3 dBFS
peak, resampled to 44.1 kHz and encoded by lame as mono CBR MP3.  Afterwards
each file is decoded again and checked (rate, channels, length, peak, level).

Usage:  make_sounds.py [--out ASSETS_DIR] [--jobs N] [KEY ...]
"""

from __future__ import annotations

import argparse
import concurrent.futures
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import zlib
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable

RATE = 44100
BITRATE_KBPS = 56
PEAK_DB = -3.0
TOOLS = ("sox", "soxi", "lame", "espeak-ng")
REPO = Path(__file__).resolve().parents[2]
DEFAULT_OUT = REPO / "assets"

# Every intermediate file: 44.1 kHz mono, 32-bit so that chains of effects
# do not accumulate quantisation noise.
WAV = ["-r", str(RATE), "-c", "1", "-b", "32", "-e", "signed-integer"]


class ToolError(RuntimeError):
    pass


class Clipped(ToolError):
    pass


def num(x) -> str:
    """Format a number for a command line: short, no exponent."""
    if isinstance(x, float):
        s = f"{x:.5f}".rstrip("0").rstrip(".")
        return "0" if s in ("-0", "") else s
    return str(x)


def run(cmd: list) -> str:
    cmd = [num(c) if isinstance(c, (int, float)) else str(c) for c in cmd]
    proc = subprocess.run(cmd, capture_output=True, text=True)
    if proc.returncode != 0:
        raise ToolError(f"{' '.join(cmd)}\n{proc.stderr.strip()}")
    if "clipped" in proc.stderr:
        raise Clipped(f"{' '.join(cmd)}\n{proc.stderr.strip()}")
    return proc.stdout + proc.stderr


def require_tools() -> None:
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        sys.exit("make_sounds: missing tool(s): " + ", ".join(missing)
                 + "\n  install with: apt-get install -y espeak-ng sox lame libsox-fmt-mp3")
    # Decoding MP3 (used by the checks) needs SoX's mp3 format handler.
    probe = subprocess.run(["sox", "--help-format", "mp3"], capture_output=True, text=True)
    if "Reads: yes" not in probe.stdout:
        sys.exit("make_sounds: sox cannot read MP3; install libsox-fmt-mp3")


# --------------------------------------------------------------------------
# Studio: a scratch directory for one sound; every operation makes a new wav.
# --------------------------------------------------------------------------

class Studio:
    def __init__(self, workdir: Path, seed: int):
        self.dir = workdir
        self.count = 0
        self.rng = random.Random(seed)

    def _new(self) -> Path:
        self.count += 1
        return self.dir / f"{self.count:04d}.wav"

    def sox(self, inputs: list, effects=(), combine: str | None = None) -> Path:
        out = self._new()
        cmd = ["sox", "-R"]
        if combine:
            cmd.append(combine)
        for item in inputs:
            cmd += item
        run([*cmd, *WAV, out, *effects])
        return out

    def synth(self, dur: float, *params, fx=(), level: float = -9) -> Path:
        """SoX synth at `level` dB below full scale, then `fx`."""
        return self.sox([["-r", RATE, "-c", 1, "-n"]],
                        ["synth", dur, *params, "gain", level, *fx])

    def fx(self, src: Path, *effects) -> Path:
        return self.sox([[src]], effects)

    def silence(self, dur: float) -> Path:
        return self.sox([["-r", RATE, "-c", 1, "-n"]], ["trim", 0, dur])

    def cat(self, *srcs: Path) -> Path:
        return self.sox([[s] for s in srcs])

    def mix(self, *layers) -> Path:
        """Mix (path, start_s, gain_dB) layers.  If the sum would clip, every
        layer is lowered together until it fits: the level is set later."""
        prepared = []
        for layer in layers:
            path, start, db = (tuple(layer) + (0, 0))[:3]
            if start > 0:
                path = self.fx(path, "pad", start)
            prepared.append((path, db))
        if len(prepared) == 1:
            return self.fx(prepared[0][0], "gain", prepared[0][1])
        trim = 0.0
        for _ in range(8):
            try:
                return self.sox([["-v", num(10 ** ((db + trim) / 20)), p] for p, db in prepared],
                                combine="-m")
            except Clipped:
                trim -= 6.0
        raise ToolError("mix keeps clipping")

    def length(self, path: Path) -> float:
        return float(run(["soxi", "-D", path]).strip())

    def espeak(self, phonemes: str, voice: str, pitch: int, speed: int) -> Path:
        raw = self._new()
        run(["espeak-ng", "-v", voice, "-p", pitch, "-s", speed, "-w", raw, phonemes])
        # espeak-ng writes 22.05 kHz with some silence around the utterance.
        return self.fx(raw, "rate", "-v", RATE, "gain", -6,
                       "silence", 1, 0.005, "-50d", "reverse",
                       "silence", 1, 0.005, "-50d", "reverse")


# --------------------------------------------------------------------------
# Building blocks
# --------------------------------------------------------------------------

def hz(note: int) -> float:
    """MIDI note number to frequency."""
    return 440.0 * 2 ** ((note - 69) / 12)


def perc(dur: float, attack: float = 0.002) -> list:
    """Struck envelope: a fast attack, then a roughly exponential decay."""
    return ["fade", "l", attack, dur, dur - attack]


def swell(dur: float, attack: float, release: float, shape: str = "h") -> list:
    return ["fade", shape, attack, dur, release]


def tone(st: Studio, dur, freq, shape="sine", to=None, sweep="/", env=None, fx=()) -> Path:
    f = num(freq) if to is None else f"{num(freq)}{sweep}{num(to)}"
    return st.synth(dur, shape, f, fx=[*fx, *(perc(dur) if env is None else env)])


def noise(st: Studio, dur, color="pinknoise", fx=(), env=None) -> Path:
    return st.synth(dur, color, fx=[*fx, *(perc(dur) if env is None else env)])


def sweep_noise(st: Studio, dur, f0, f1, width="1.2q", color="pinknoise", env=None,
                segments=14) -> Path:
    """Noise through a band-pass whose centre glides from f0 to f1: windowed
    segments, each filtered at its own centre, overlap-added."""
    base = st.synth(dur + 0.1, color)
    hop = dur / segments
    layers = []
    for i in range(segments + 1):
        start = max(0.0, (i - 1) * hop)
        win = min(2 * hop, dur - start) if i else hop
        if win <= 0.004:
            continue
        fc = f0 * (f1 / f0) ** (i / segments)
        seg = st.fx(base, "trim", start, win, "bandpass", fc, width,
                    "fade", "h", win / 2 if i else 0.001, win, win / 2)
        layers.append((seg, start, 0))
    out = st.mix(*layers)
    return st.fx(out, *(env or swell(dur, dur * 0.3, dur * 0.5)))


def creak(st: Studio, dur, rate0, rate1, reso, env=None) -> Path:
    """Wood or metal creak: a train of short pulses ringing two resonances."""
    pulses = st.synth(dur, "square", f"{num(rate0)}+{num(rate1)}", 0, 0, 4)
    low = st.fx(pulses, "bandpass", reso, "7q")
    high = st.fx(pulses, "bandpass", reso * 2.3, "6q")
    out = st.mix((low, 0, 0), (high, 0, -6))
    return st.fx(out, *(env or swell(dur, dur * 0.15, dur * 0.3)))


BELL = ((1.0, 0, 1.0), (2.0, -10, 0.6), (2.76, -13, 0.4), (5.4, -19, 0.25))
GLASS = ((1.0, 0, 1.0), (1.59, -6, 0.7), (2.31, -9, 0.5), (3.2, -14, 0.35))
METAL = ((1.0, 0, 1.0), (2.71, -4, 0.6), (4.45, -8, 0.45), (6.1, -12, 0.3))


def ring(st: Studio, dur, freq, shape="sine", fx=()) -> Path:
    """A struck, ringing tone: decays roughly exponentially, to about -40 dB
    at `dur` (a longer log fade, cut short)."""
    long = dur * 2.2
    return st.synth(long, shape, freq, fx=[*fx, "fade", "l", 0.002, long, long,
                                         "trim", 0, dur, "fade", "h", 0, dur, dur * 0.3])


def bell(st: Studio, freq, dur, partials=BELL) -> Path:
    """Struck bar or bell: inharmonic partials, higher ones dying sooner."""
    layers = []
    for ratio, db, life in partials:
        if freq * ratio > 16000:
            continue
        layers.append((ring(st, max(0.05, dur * life), freq * ratio), 0, db))
    return st.mix(*layers)


def mallet(st: Studio, freq, dur) -> Path:
    """Soft marimba-like note."""
    body = ring(st, dur, freq)
    knock = tone(st, 0.08, freq * 4, env=perc(0.08))
    return st.mix((body, 0, 0), (knock, 0, -16))


def pluck(st: Studio, freq, dur) -> Path:
    return st.synth(dur, "pluck", freq, fx=["lowpass", 5000, *swell(dur, 0.002, dur * 0.4, "q")])


def brass(st: Studio, freq, dur) -> Path:
    a = st.synth(dur, "sawtooth", freq, fx=["lowpass", 2200, "lowpass", 3500])
    b = st.synth(dur, "square", freq * 1.004, fx=["lowpass", 1800])
    out = st.mix((a, 0, 0), (b, 0, -8))
    return st.fx(out, "tremolo", 5.5, 12, *swell(dur, 0.03, min(0.12, dur * 0.5), "q"))


def thud(st: Studio, dur=0.25, f0=110, f1=55, grit=-6, cutoff=500) -> Path:
    body = tone(st, dur, f0, to=f1)
    dust = noise(st, dur * 0.8, "brownnoise", fx=["lowpass", cutoff])
    return st.mix((body, 0, 0), (dust, 0, grit))


def knock(st: Studio, freq=420, dur=0.12) -> Path:
    """Knock on wood."""
    body = tone(st, dur, freq, "triangle", env=perc(dur))
    click = noise(st, 0.02, "whitenoise", fx=["bandpass", freq * 3, "1q"])
    low = tone(st, dur, freq / 2.3)
    return st.mix((body, 0, 0), (click, 0, -8), (low, 0, -6))


def click(st: Studio, freq=3000, dur=0.02) -> Path:
    snap = noise(st, dur, "whitenoise", fx=["highpass", freq * 0.7, "lowpass", freq * 2.5])
    ping = tone(st, dur * 1.5, freq)
    return st.mix((snap, 0, 0), (ping, 0, -6))


def bloop(st: Studio, f0, f1, dur, shape="sine") -> Path:
    return tone(st, dur, f0, shape, to=f1, env=swell(dur, 0.01, dur * 0.6, "q"))


def sequence(st: Studio, notes, step, inst, start=0.0, db=0.0, length=None) -> list:
    """Layers for a melody: notes are (midi or None, steps) in order."""
    layers, t = [], start
    cache: dict = {}
    for note, steps in notes:
        if note is not None:
            dur = length if length else steps * step * 1.6 + 0.15
            key = (note, round(dur, 3))
            if key not in cache:
                cache[key] = inst(st, hz(note), dur)
            layers.append((cache[key], t, db))
        t += steps * step
    return layers


def scatter(st: Studio, count, span, make, rng=None, density=None) -> list:
    """Layers of `count` events at random times in [0, span)."""
    rng = rng or st.rng
    layers = []
    for _ in range(count):
        u = rng.random()
        t = span * (density(u) if density else u)
        layers.append((make(rng), t, rng.uniform(-8, 0)))
    return layers


# --------------------------------------------------------------------------
# Character voices
# --------------------------------------------------------------------------

@dataclass(frozen=True)
class Character:
    voice: str          # espeak-ng voice and variant
    pitch: int          # espeak-ng base pitch, 0..99
    wpm: int            # espeak-ng speed
    speed: float        # SoX speed factor: shifts pitch and tempo together
    cents: int          # further SoX pitch shift
    laugh: str          # vowel of the giggle
    colour: list = field(default_factory=list)  # SoX effects giving the timbre
    snorty: bool = False


CHARACTERS = {
    # warm, medium voice
    "fumbo": Character("en+m3", 62, 135, 1.0, 500, "V",
                       ["bass", 4, "treble", -3, "lowpass", 5500]),
    # high and quick
    "lapin": Character("en+f2", 68, 170, 1.15, 500, "i",
                       ["highpass", 200, "equalizer", 2800, "1.5q", 2]),
    # very high and chirpy: fast, with a flutter
    "ecureuil": Character("en+f4", 78, 185, 1.35, 650, "i",
                          ["highpass", 350, "tremolo", 13, 25]),
    # a bit lower and sly: slower, nasal
    "renard": Character("en+m1", 40, 125, 0.96, 150, "E",
                        ["highpass", 150, "equalizer", 1300, "1q", 6, "equalizer", 300, "1q", -4]),
    # low, with snorts
    "cochon": Character("en+m7", 22, 130, 0.9, -250, "O",
                        ["lowpass", 2600, "bass", 5], snorty=True),
}

# Per mood: the syllables (espeak-ng phoneme input; {v} is the giggle vowel),
# a pitch contour as (start, cents, length) in fractions of the utterance,
# a tempo factor, and extra SoX effects.
MOODS = {
    "Normal": ("[[m'm:hm:]]", [(0.0, 250, 0.35), (0.05, -350, 0.5)], 1.0, []),
    "Etonne": ("[['o::]]", [(0.0, 600, 0.3)], 1.0, []),
    "Content": ("[[j,a j'eI::]]", [(0.0, -200, 0.15), (0.1, 500, 0.25)], 1.0, []),
    "Mecontent": ("[[hm'm: m'm:m]]", [(0.0, -250, 0.4), (0.1, -300, 0.4)], 0.95,
                  ["pitch", -200, "tremolo", 26, 60, "overdrive", 6, 40, "lowpass", 3000]),
    "Triste": ("[[h'a:::@U::]]", [(0.05, -700, 0.9)], 0.6, ["lowpass", 3500]),
    "Rire": ("[[h'{v} h{v} h'{v} h{v} h{v}]]",
             [(0.0, 300, 0.15), (0.0, -100, 0.2), (0.0, 200, 0.15), (0.0, -400, 0.5)], 1.15, []),
}


def snort(st: Studio) -> Path:
    rasp = noise(st, 0.2, "brownnoise", fx=["bandpass", 420, "1.5q", "tremolo", 38, 90],
                 env=swell(0.2, 0.05, 0.1, "q"))
    return rasp


def voice(character: str, mood: str) -> Callable[[Studio], Path]:
    ch = CHARACTERS[character]
    text, contour, tempo, mood_fx = MOODS[mood]

    def make(st: Studio) -> Path:
        raw = st.espeak(text.format(v=ch.laugh), ch.voice, ch.pitch, ch.wpm)
        shaped = st.fx(raw, "speed", ch.speed, "rate", "-v", RATE, "pitch", ch.cents,
                       *(["tempo", "-s", tempo] if tempo != 1.0 else []))
        span = st.length(shaped)
        bends, t = [], 0.0
        for start, cents, length in contour:
            bends.append(f"{num(start * span)},{cents},{num(length * span)}")
            t += (start + length) * span
        if t > span * 1.001:
            raise ToolError(f"pitch contour of {mood} longer than the voice")
        # The high-pass removes the offset that overdrive's colour leaves.
        out = st.fx(shaped, "bend", "-f", 50, *bends, "gain", -6, *ch.colour, *mood_fx,
                    "highpass", 60, "fade", "q", 0.015, span, 0.04)
        layers = [(out, 0, 0)]
        if mood == "Triste":
            breath = noise(st, span * 0.9, "pinknoise", fx=["bandpass", 1500, "0.7q"],
                           env=swell(span * 0.9, span * 0.3, span * 0.5))
            layers.append((breath, 0, -14))
        if ch.snorty:
            when = {"Mecontent": span + 0.02, "Triste": span + 0.05}.get(mood, 0)
            if when == 0:
                layers = [(p, s + 0.22, d) for p, s, d in layers]
            layers.append((snort(st), when, -3))
        return st.mix(*layers)

    return make


# --------------------------------------------------------------------------
# Menu sounds and jingles
# --------------------------------------------------------------------------

SEMITONES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def n(name: str) -> int:
    """'C5', 'F#4', 'Bb3' to a MIDI note number."""
    m = re.fullmatch(r"([A-G])([#b]?)(-?\d)", name)
    if not m:
        raise ValueError(name)
    return 12 * (int(m.group(3)) + 1) + SEMITONES[m.group(1)] + {"#": 1, "b": -1, "": 0}[m.group(2)]


def melody(text: str) -> list:
    """'C5:1 E5:1 -:2' to [(note, steps), ...]; '-' is a rest."""
    out = []
    for tok in text.split():
        name, steps = tok.split(":")
        out.append((None if name == "-" else n(name), float(steps)))
    return out


def intro(st: Studio) -> Path:
    step = 0.17
    tune = melody("C5:1 E5:1 G5:1 E5:1 C6:2 G5:2 A5:1 G5:1 F5:1 E5:1 D5:2 G4:2 "
                  "F5:1 A5:1 G5:1 E5:1 D5:1 E5:1 F5:1 D5:1 C5:2 E5:2 C6:4")
    bass = melody("C3:4 G2:4 F2:4 G2:4 F2:4 G2:4 C3:4 C3:4")
    layers = sequence(st, tune, step, mallet)
    layers += sequence(st, bass, step, pluck, db=-9)
    shake = noise(st, 0.05, "whitenoise", fx=["highpass", 6000])
    layers += [(shake, i * step * 2, -16) for i in range(14)]
    end = 24 * step
    for i, f in enumerate((n("C6"), n("E6"), n("G6"), n("C7"))):
        layers.append((bell(st, hz(f), 1.2), end + i * 0.06, -8))
    return st.fx(st.mix(*layers), "gain", -6, "reverb", 25, 50, 60, "trim", 0, 4.9, "fade", "t", 0, 4.9, 0.6)


def perso_credit(st: Studio) -> Path:
    step = 0.2
    tune = melody("G5:1 E5:1 C5:1 E5:1 G5:1 C6:1 B5:1 G5:1 E5:1 D5:1 C5:3")
    layers = sequence(st, tune, step, lambda s, f, d: bell(s, f, 0.9))
    layers += sequence(st, melody("C4:3 G3:3 F3:3 C4:3"), step, pluck, db=-10)
    return st.fx(st.mix(*layers), "gain", -6, "reverb", 30, 50, 70, "trim", 0, 3.2, "fade", "t", 0, 3.2, 0.8)


def onglets(st: Studio) -> Path:
    tick = click(st, 2600, 0.02)
    body = tone(st, 0.07, 1500, to=1000, env=swell(0.07, 0.002, 0.05, "q"))
    return st.mix((tick, 0, 0), (body, 0.003, -4))


def quit_sound(st: Studio) -> Path:
    a = bloop(st, 760, 520, 0.14)
    b = bloop(st, 560, 330, 0.22)
    return st.mix((a, 0, 0), (b, 0.15, 0))


def debut_chapitre(st: Studio) -> Path:
    up = [n(x) for x in "C4 D4 E4 G4 A4 C5 D5 E5 G5 A5 C6".split()]
    layers = [(pluck(st, hz(m), 1.2), i * 0.055, -4) for i, m in enumerate(up)]
    t = len(up) * 0.055 + 0.05
    for m in (n("C5"), n("E5"), n("G5"), n("C6")):
        layers.append((bell(st, hz(m), 2.0), t, -6))
    layers.append((mallet(st, hz(n("C4")), 1.5), t, -4))
    return st.fx(st.mix(*layers), "gain", -6, "reverb", 35, 50, 70, "trim", 0, 2.8, "fade", "t", 0, 2.8, 0.7)


def fin_chapitre(st: Studio) -> Path:
    step = 0.15
    fanfare = melody("G4:1 C5:1 E5:1 G5:2 E5:1 G5:3 -:1 A5:1 B5:1 C6:5")
    layers = sequence(st, fanfare, step, brass)
    layers += sequence(st, melody("C3:3 G2:3 C3:4 G2:2 C3:5"), step, pluck, db=-3)
    layers += sequence(st, melody("E4:3 -:3 G4:4 F4:2 E4:5"), step, brass, db=-9)
    t = 11 * step
    for i, m in enumerate("C6 E6 G6 C7 E7 G7 C8".split()):
        layers.append((bell(st, hz(n(m)), 1.0), t + 0.05 + i * 0.07, -10))
    boom = thud(st, 0.6, 90, 60, grit=-12)
    layers.append((boom, t, -4))
    return st.fx(st.mix(*layers), "gain", -6, "reverb", 35, 50, 70, "trim", 0, 3.9, "fade", "t", 0, 3.9, 0.9)


def debut_bonus(st: Studio) -> Path:
    slide = tone(st, 0.35, 350, to=1300, env=swell(0.35, 0.05, 0.05, "q"),
                 fx=["tremolo", 9, 20])
    bounce = melody("C5:1 G5:1 E5:1 C6:1 G5:1 C6:2")
    sq = lambda s, f, d: tone(s, d, f, "square", fx=["lowpass", 2500])
    layers = [(slide, 0, -2)] + sequence(st, bounce, 0.12, sq, start=0.4, db=-6, length=0.2)
    layers += sequence(st, bounce, 0.12, mallet, start=0.4, db=-2, length=0.4)
    layers.append((bell(st, hz(n("C7")), 1.2), 0.4 + 6 * 0.12, -6))
    layers.append((bell(st, hz(n("G6")), 1.2), 0.4 + 6 * 0.12 + 0.05, -8))
    return st.fx(st.mix(*layers), "gain", -6, "reverb", 25, 50, 60, "trim", 0, 2.4, "fade", "t", 0, 2.4, 0.6)


def star_win(st: Studio) -> Path:
    run_up = "C6 E6 G6 C7".split()
    layers = [(bell(st, hz(n(m)), 1.3), i * 0.07, -2) for i, m in enumerate(run_up)]
    t = 4 * 0.07
    layers.append((bell(st, hz(n("E7")), 1.4, GLASS), t, -6))
    for i, m in enumerate("G7 E7 C8 G7 E8".split()):
        layers.append((tone(st, 0.25, hz(n(m)), fx=["tremolo", 18, 60]), t + 0.12 + i * 0.13, -14))
    shimmer = noise(st, 1.0, "whitenoise", fx=["highpass", 7000, "tremolo", 23, 70],
                    env=swell(1.0, 0.05, 0.8))
    layers.append((shimmer, t, -22))
    layers.append((bell(st, hz(n("C7")), 1.6), t + 0.12, -10))
    return st.fx(st.mix(*layers), "gain", -6, "reverb", 40, 50, 80, "trim", 0, 1.55, "fade", "t", 0, 1.55, 0.5)


# --------------------------------------------------------------------------
# Story 1: the magic show
# --------------------------------------------------------------------------

def applause(st: Studio) -> Path:
    rng = st.rng
    dur = 2.6
    layers = []
    for person in range(9):
        fc = rng.uniform(900, 2400)
        clap = noise(st, 0.035, "whitenoise", fx=["bandpass", fc, "1.1q"])
        t = rng.uniform(0.0, 0.25)
        period = rng.uniform(0.18, 0.26)
        while t < dur - 0.1:
            fade = 1.0 if t < 1.6 else (dur - t) / (dur - 1.6)
            layers.append((clap, t, rng.uniform(-5, 0) + 20 * math.log10(max(fade, 0.05))))
            t += period * rng.uniform(0.85, 1.15)
    bed = noise(st, dur, "pinknoise", fx=["bandpass", 1600, "0.8q"], env=swell(dur, 0.2, 1.0))
    layers.append((bed, 0, -20))
    return st.mix(*layers)


def boite(st: Studio) -> Path:
    return st.mix((knock(st, 380, 0.14), 0, 0), (knock(st, 300, 0.2), 0.16, -1),
                  (thud(st, 0.2, 140, 80, cutoff=800), 0.16, -8))


def boite_tombe(st: Studio) -> Path:
    layers = [(thud(st, 0.35, 120, 60, grit=-4), 0, 0), (knock(st, 260, 0.18), 0, -6),
              (thud(st, 0.3, 110, 55, grit=-4), 0.2, -2), (knock(st, 240, 0.16), 0.2, -7)]
    for t, f, db in ((0.45, 520, -8), (0.56, 470, -11), (0.63, 500, -14), (0.68, 480, -18)):
        layers.append((knock(st, f, 0.08), t, db))
    return st.mix(*layers)


def bouteille(st: Studio) -> Path:
    pop = st.mix((tone(st, 0.05, 1400, to=350), 0, 0),
                 (noise(st, 0.03, "whitenoise", fx=["bandpass", 900, "1q"]), 0, -4))
    clink = bell(st, 2350, 0.9, GLASS)
    clink2 = bell(st, 2620, 0.6, GLASS)
    return st.mix((pop, 0, 0), (clink, 0.14, -4), (clink2, 0.36, -10))


def sparkle_run(st: Studio, notes: str, gap: float, start: float, db: float) -> list:
    return [(bell(st, hz(n(m)), 0.7, GLASS), start + i * gap, db)
            for i, m in enumerate(notes.split())]


def chapeau(st: Studio) -> Path:
    swish = sweep_noise(st, 0.45, 600, 3500)
    layers = [(swish, 0, 0)] + sparkle_run(st, "C6 D6 E6 G6 A6 C7", 0.06, 0.22, -6)
    return st.fx(st.mix(*layers), "gain", -6, "reverb", 30, 50, 60, "trim", 0, 1.2, "fade", "t", 0, 1.2, 0.4)


def epee(st: Studio) -> Path:
    swish = sweep_noise(st, 0.2, 1500, 6000, color="whitenoise", env=swell(0.2, 0.12, 0.08))
    ring = bell(st, 2350, 1.0, METAL)
    scrape = noise(st, 0.35, "whitenoise", fx=["highpass", 5000], env=perc(0.35, 0.01))
    out = st.mix((swish, 0, -2), (ring, 0.15, 0), (scrape, 0.15, -10))
    return st.fx(out, "tremolo", 7, 15, "trim", 0, 1.0)


def rideaux(st: Studio) -> Path:
    swish = sweep_noise(st, 0.65, 700, 2500, width="0.8q")
    flutter = noise(st, 0.65, "pinknoise", fx=["highpass", 2500, "tremolo", 15, 60],
                    env=swell(0.65, 0.2, 0.35))
    return st.mix((swish, 0, 0), (flutter, 0, -10))


def rideaux_immobile(st: Studio) -> Path:
    a = sweep_noise(st, 0.5, 500, 1200, width="0.8q")
    b = sweep_noise(st, 0.5, 1100, 500, width="0.8q")
    return st.mix((a, 0, 0), (b, 0.42, -2))


def corde(st: Studio) -> Path:
    a = creak(st, 0.45, 22, 48, 650)
    b = creak(st, 0.4, 40, 26, 720)
    return st.mix((a, 0, 0), (b, 0.48, -2))


def saw_stroke(st: Studio, dur: float, fc: float) -> Path:
    teeth = st.synth(dur, "whitenoise", "synth", dur, "sine", "amod", 110,
                     fx=["bandpass", fc, "0.9q", "highpass", 1200])
    return st.fx(teeth, *swell(dur, dur * 0.35, dur * 0.4))


def scie(st: Studio) -> Path:
    return st.mix((saw_stroke(st, 0.55, 3600), 0, 0), (saw_stroke(st, 0.55, 3000), 0.6, -2))


def scier(st: Studio) -> Path:
    return st.mix((saw_stroke(st, 0.32, 3800), 0, 0), (saw_stroke(st, 0.32, 3100), 0.33, -1),
                  (saw_stroke(st, 0.32, 3800), 0.66, 0))


def serpent(st: Studio) -> Path:
    hiss = noise(st, 1.3, "whitenoise", fx=["highpass", 3500, "highpass", 3000, "lowpass", 9000,
                                             "tremolo", 4, 25],
                 env=swell(1.3, 0.35, 0.6, "q"))
    rattle = noise(st, 0.5, "whitenoise", fx=["bandpass", 5000, "1q", "tremolo", 30, 90],
                   env=swell(0.5, 0.1, 0.3))
    return st.mix((hiss, 0, 0), (rattle, 0.1, -12))


def tire_chapeau(st: Studio) -> Path:
    up = sweep_noise(st, 0.4, 400, 3000)
    pop = st.mix((tone(st, 0.06, 500, to=1500), 0, 0),
                 (noise(st, 0.03, "whitenoise", fx=["bandpass", 1500, "1q"]), 0, -6))
    layers = [(up, 0, -2), (pop, 0.38, 0)] + sparkle_run(st, "G6 C7 E7", 0.07, 0.45, -8)
    return st.fx(st.mix(*layers), "trim", 0, 1.1, "fade", "t", 0, 1.1, 0.3)


def vol_tourterelle(st: Studio) -> Path:
    layers = []
    t, gap = 0.0, 0.14
    for i in range(9):
        flap = noise(st, 0.09, "pinknoise", fx=["lowpass", 1600, "highpass", 200],
                     env=swell(0.09, 0.02, 0.06))
        layers.append((flap, t, -2 - i))
        t += gap
        gap = max(0.09, gap * 0.9)
    coo = lambda d, f0, f1: tone(st, d, f0, to=f1, sweep=":", env=swell(d, d * 0.3, d * 0.5),
                                 fx=["lowpass", 1200, "tremolo", 5, 10])
    t = 1.15
    for d, f0, f1 in ((0.25, 470, 500), (0.5, 540, 470), (0.32, 480, 440)):
        layers.append((coo(d, f0, f1), t, -3))
        t += d + 0.06
    return st.mix(*layers)


# --------------------------------------------------------------------------
# Story 2: tidying the house
# --------------------------------------------------------------------------

def aspirateur(st: Studio) -> Path:
    dur = 2.2
    air = noise(st, dur, "pinknoise", fx=["bandpass", 1300, "0.6q"], env=swell(dur, 0.45, 0.45, "q"))
    motor = st.cat(st.synth(0.5, "sawtooth", "90/230"), st.synth(1.3, "sawtooth", 230),
                   st.synth(0.4, "sawtooth", "230/120"))
    motor = st.fx(motor, "lowpass", 1800, *swell(dur, 0.1, 0.3))
    whine = st.cat(st.synth(0.5, "sine", "1100/2800"), st.synth(1.3, "sine", 2800),
                   st.synth(0.4, "sine", "2800/1500"))
    whine = st.fx(whine, *swell(dur, 0.3, 0.4))
    return st.mix((air, 0, 0), (motor, 0, -6), (whine, 0, -18))


def carton(st: Studio) -> Path:
    """A toy dropped into a cardboard box: hollow thump, then it settles."""
    body = thud(st, 0.3, 130, 80, grit=-2, cutoff=700)
    hollow = st.fx(noise(st, 0.25, "brownnoise", fx=["bandpass", 320, "3q"]), "gain", 6)
    paper = noise(st, 0.06, "whitenoise", fx=["bandpass", 1800, "1q"])
    settle = st.mix((knock(st, 260, 0.08), 0, 0), (paper, 0, -6))
    return st.mix((body, 0, 0), (hollow, 0, -6), (paper, 0, -8), (settle, 0.14, -10))


def courir(st: Studio) -> Path:
    rng = st.rng
    layers = []
    for i in range(11):
        step = thud(st, 0.08, 170 if i % 2 else 150, 90, grit=-3, cutoff=900)
        layers.append((step, i * 0.14 + rng.uniform(-0.01, 0.01), -(i % 2) * 2))
    return st.fx(st.mix(*layers), "fade", "t", 0, 1.6, 0.3)


def pause_produit_chiffon(st: Studio) -> Path:
    tock = st.mix((tone(st, 0.07, 720), 0, 0),
                  (noise(st, 0.03, "whitenoise", fx=["bandpass", 1600, "1q"]), 0, -6))
    cloth = noise(st, 0.22, "pinknoise", fx=["lowpass", 2500, "highpass", 300],
                  env=swell(0.22, 0.03, 0.15))
    return st.mix((tock, 0, 0), (cloth, 0.08, -6))


def pauser(st: Studio) -> Path:
    return st.mix((bloop(st, 330, 820, 0.13), 0, 0), (click(st, 2000, 0.015), 0, -10))


def placard(st: Studio) -> Path:
    layers = [(knock(st, 330, 0.14), 0, 0), (knock(st, 320, 0.14), 0.17, 0)]
    for i in range(6):
        layers.append((bell(st, st.rng.uniform(1800, 3200), 0.2, GLASS), 0.38 + i * 0.05, -14))
    return st.mix(*layers)


def latch(st: Studio) -> Path:
    return st.mix((click(st, 2500, 0.012), 0, 0), (click(st, 1700, 0.015), 0.05, -3))


def porte_ferme(st: Studio) -> Path:
    squeak = creak(st, 0.28, 40, 60, 950)
    slam = thud(st, 0.4, 90, 50, grit=-3, cutoff=350)
    return st.mix((squeak, 0, -8), (slam, 0.27, 0), (knock(st, 190, 0.15), 0.27, -4),
                  (latch(st), 0.31, -8))


def porte_ouvre(st: Studio) -> Path:
    squeak = creak(st, 0.9, 20, 46, 620, env=swell(0.9, 0.2, 0.35))
    return st.mix((latch(st), 0, 0), (squeak, 0.12, -2))


def porte_placard(st: Studio) -> Path:
    squeak = creak(st, 0.35, 45, 70, 1300)
    return st.mix((squeak, 0, -2), (knock(st, 460, 0.1), 0.34, 0))


def prend_produit_chiffon(st: Studio) -> Path:
    swish = sweep_noise(st, 0.18, 1200, 3500, env=swell(0.18, 0.06, 0.1))
    return st.mix((swish, 0, 0), (click(st, 1500, 0.02), 0.16, -4))


def seau(st: Studio) -> Path:
    clank = bell(st, 420, 0.9, METAL)
    handle = click(st, 3300, 0.02)
    slosh = noise(st, 0.7, "brownnoise", fx=["lowpass", 900, "tremolo", 6, 70],
                  env=swell(0.7, 0.15, 0.4))
    return st.mix((clank, 0, 0), (handle, 0.05, -8), (slosh, 0.1, -2))


def spray(st: Studio) -> Path:
    puff = lambda: noise(st, 0.22, "whitenoise", fx=["highpass", 2800, "lowpass", 11000],
                         env=swell(0.22, 0.01, 0.1, "t"))
    return st.mix((click(st, 1200, 0.012), 0, -8), (puff(), 0.01, 0),
                  (click(st, 1200, 0.012), 0.33, -8), (puff(), 0.34, 0))


def vitre(st: Studio) -> Path:
    squeak = lambda d, f0, f1: tone(st, d, f0, to=f1, env=swell(d, 0.02, 0.05, "q"),
                                    fx=["tremolo", 42, 70, "highpass", 900])
    return st.mix((squeak(0.16, 1900, 2500), 0, 0), (squeak(0.2, 2500, 1800), 0.24, -1),
                  (squeak(0.12, 2000, 2400), 0.5, -4))


# --------------------------------------------------------------------------
# Story 3: the playground
# --------------------------------------------------------------------------

def chain_squeak(st: Studio, f0, f1, dur) -> Path:
    return tone(st, dur, f0, to=f1, env=swell(dur, 0.03, dur * 0.5, "q"),
                fx=["tremolo", 55, 50, "bandpass", (f0 + f1) / 2, "2q"])


def balancoire(st: Studio) -> Path:
    w1 = sweep_noise(st, 0.6, 300, 1000)
    w2 = sweep_noise(st, 0.6, 1000, 300)
    return st.mix((w1, 0, 0), (w2, 0.62, 0), (chain_squeak(st, 1150, 1450, 0.17), 0.45, -6),
                  (chain_squeak(st, 1400, 1050, 0.2), 1.05, -6))


def slide(st: Studio, f0, f1, dur) -> Path:
    whistle = tone(st, dur, f0, to=f1, env=swell(dur, 0.05, dur * 0.3, "q"),
                   fx=["tremolo", 7, 20])
    rub = noise(st, dur, "pinknoise", fx=["bandpass", 2200, "0.7q"], env=swell(dur, 0.1, 0.3))
    return st.mix((whistle, 0, 0), (rub, 0, -14))


def glisser(st: Studio) -> Path:
    return slide(st, 1600, 500, 0.95)


def glisser_fumbo(st: Studio) -> Path:
    return st.mix((slide(st, 1100, 260, 1.3), 0, 0), (thud(st, 0.3, 120, 60), 1.2, -3))


def grincement(st: Studio) -> Path:
    return creak(st, 0.6, 28, 55, 1000)


def boing(st: Studio, f0, f1, dur, rate=8.0, depth=450) -> Path:
    """Spring: the pitch wobbles around a glide from f0 to f1, dying away."""
    drop = 1200 * math.log2(f1 / f0)
    half = 1 / (2 * rate)
    bends, t, sign, prev = [], 0.0, 1, 0.0
    while t + half <= dur:
        t += half
        target = drop * t / dur + sign * depth * (1 - t / dur)
        bends.append(f"0,{target - prev:.0f},{num(half)}")
        prev, sign = target, -sign
    return st.synth(dur, "sine", f0, fx=["bend", "-f", 80, *bends, "lowpass", 3000,
                                         *swell(dur, 0.005, dur * 0.7, "q")])


def jeux(st: Studio) -> Path:
    run_up = melody("C5:1 E5:1 G5:1 C6:1 G5:1 E5:1")
    layers = sequence(st, run_up, 0.08, mallet, length=0.3)
    layers.append((boing(st, 330, 200, 0.5), 0.5, -4))
    return st.mix(*layers)


def saut(st: Studio) -> Path:
    up = tone(st, 0.28, 220, to=950, env=swell(0.28, 0.01, 0.1, "q"), fx=["tremolo", 16, 30])
    return st.mix((up, 0, 0), (thud(st, 0.28, 130, 60), 0.55, -2))


def roundabout(st: Studio, rate: float, squeak_f: float, whoosh_f: float, dur=1.6) -> Path:
    rumble = noise(st, dur, "brownnoise", fx=["lowpass", 260], env=swell(dur, 0.1, 0.3))
    whoosh = noise(st, dur, "pinknoise", fx=["bandpass", whoosh_f, "1q", "tremolo", rate, 85],
                   env=swell(dur, 0.1, 0.3))
    layers = [(rumble, 0, -6), (whoosh, 0, 0)]
    t = 0.12
    while t < dur - 0.12:
        layers.append((chain_squeak(st, squeak_f, squeak_f * 1.12, 0.09), t, -10))
        t += 1.0 / rate
    return st.mix(*layers)


def tourniquet01(st: Studio) -> Path:
    return roundabout(st, 1.6, 1500, 800)


def tourniquet02(st: Studio) -> Path:
    return roundabout(st, 2.8, 1700, 1050)


def tourniquet03(st: Studio) -> Path:
    return roundabout(st, 4.6, 1950, 1400)


def tourniquet_stop(st: Studio) -> Path:
    layers, t, gap, db = [], 0.0, 0.22, 0
    while t < 1.2:
        layers.append((sweep_noise(st, 0.2, 700, 1400, segments=6), t, db))
        t += gap
        gap *= 1.3
        db -= 2
    brake = chain_squeak(st, 2100, 1850, 0.35)
    layers += [(brake, 0.85, -6), (knock(st, 180, 0.2), 1.3, -2), (thud(st, 0.2, 90, 60), 1.3, -6)]
    return st.mix(*layers)


# --------------------------------------------------------------------------
# Story 4: the night sky
# --------------------------------------------------------------------------

def etoile(note: str) -> Callable[[Studio], Path]:
    def make(st: Studio) -> Path:
        f = hz(n(note))
        twinkle = tone(st, 0.6, f * 3, fx=["tremolo", 14, 80], env=swell(0.6, 0.05, 0.45))
        out = st.mix((bell(st, f, 1.2), 0, 0), (twinkle, 0.04, -16))
        return st.fx(out, "gain", -6, "reverb", 30, 50, 60, "trim", 0, 0.9, "fade", "t", 0, 0.9, 0.3)
    return make


def etoile_filante(st: Studio) -> Path:
    whistle = tone(st, 1.0, 3000, to=900, env=swell(1.0, 0.08, 0.5, "q"), fx=["tremolo", 9, 25])
    tail = sweep_noise(st, 1.1, 6000, 1500, color="whitenoise")
    rng = st.rng
    layers = [(whistle, 0, -2), (tail, 0, -10)]
    for i in range(9):
        layers.append((bell(st, rng.uniform(2500, 6000), 0.5, GLASS), 0.1 + i * 0.12, -10 - i))
    return st.fx(st.mix(*layers), "gain", -6, "reverb", 30, 50, 60, "trim", 0, 1.6, "fade", "t", 0, 1.6, 0.4)


def lampe(st: Studio) -> Path:
    return st.mix((click(st, 3200, 0.012), 0, 0), (click(st, 1700, 0.018), 0.045, -2),
                  (thud(st, 0.06, 300, 200, cutoff=2000), 0.045, -10))


def nuage(st: Studio) -> Path:
    puff = noise(st, 0.42, "pinknoise", fx=["lowpass", 1100], env=swell(0.42, 0.025, 0.38, "l"))
    soft = tone(st, 0.3, 140, to=70, env=swell(0.3, 0.02, 0.25, "q"))
    return st.mix((puff, 0, 0), (soft, 0, -8))


def ours(st: Studio) -> Path:
    dur = 1.15
    growl = st.synth(dur, "sawtooth", "100/78", "synth", dur, "square", "amod", 27,
                     fx=["lowpass", 900, "bandpass", 450, "0.8q", "bend", "-f", 50,
                         "0,150,0.25", "0.4,-250,0.4", *swell(dur, 0.12, 0.45, "q")])
    breath = noise(st, dur, "brownnoise", fx=["lowpass", 700, "tremolo", 27, 60],
                   env=swell(dur, 0.15, 0.5))
    return st.mix((growl, 0, 0), (breath, 0, -10))


def tombe(st: Studio) -> Path:
    fall = tone(st, 0.38, 1200, to=300, env=swell(0.38, 0.02, 0.1, "q"))
    return st.mix((fall, 0, -4), (thud(st, 0.3, 130, 60), 0.38, 0),
                  (thud(st, 0.18, 150, 80), 0.62, -8))


# --------------------------------------------------------------------------
# Story 5: building the rocket
# --------------------------------------------------------------------------

def clous_tas(st: Studio) -> Path:
    layers = scatter(st, 18, 0.6, lambda r: bell(st, r.uniform(2800, 6500), r.uniform(0.12, 0.3), METAL),
                     density=lambda u: u * u)
    layers.append((noise(st, 0.4, "whitenoise", fx=["bandpass", 4000, "1q", "tremolo", 30, 80]), 0, -12))
    return st.mix(*layers)


def crackles(st: Studio, count, span, lo, hi) -> list:
    return scatter(st, count, span, lambda r: noise(st, r.uniform(0.008, 0.03), "whitenoise",
                                                   fx=["bandpass", r.uniform(lo, hi), "1.5q"]))


def plan(st: Studio) -> Path:
    swish = noise(st, 0.8, "pinknoise", fx=["highpass", 1500], env=swell(0.8, 0.2, 0.45))
    return st.mix((swish, 0, -6), *crackles(st, 35, 0.75, 1500, 6000))


def compteur(st: Studio) -> Path:
    beep = st.mix((tone(st, 0.18, 1000, env=swell(0.18, 0.005, 0.03, "t")), 0, 0),
                  (tone(st, 0.18, 1000, "square", env=swell(0.18, 0.005, 0.03, "t"),
                        fx=["lowpass", 4000]), 0, -18))
    return st.fx(beep, "pad", 0, 0.04)


def rocket(st: Studio, dur: float, f0: float, f1: float) -> Path:
    rumble = noise(st, dur, "brownnoise", fx=["lowpass", 380], env=swell(dur, dur * 0.4, dur * 0.3))
    roar = sweep_noise(st, dur, f0, f1, width="0.7q", env=swell(dur, dur * 0.6, dur * 0.3, "q"))
    crackle = noise(st, dur, "whitenoise", fx=["bandpass", 1500, "1q", "tremolo", 23, 80],
                    env=swell(dur, dur * 0.4, dur * 0.4))
    tonal = tone(st, dur, 80, to=240, env=swell(dur, dur * 0.4, dur * 0.4))
    return st.mix((rumble, 0, -5), (roar, 0, 0), (crackle, 0, -12), (tonal, 0, -10))


def decollage(st: Studio) -> Path:
    return rocket(st, 3.6, 250, 4000)


def fusee(st: Studio) -> Path:
    return rocket(st, 1.3, 500, 2800)


def moteur(st: Studio) -> Path:
    dur = 2.4
    rumble = noise(st, dur, "brownnoise", fx=["lowpass", 320, "tremolo", 9, 30],
                   env=swell(dur, 0.3, 0.5))
    hum = st.synth(dur, "sawtooth", 55, fx=["lowpass", 400, *swell(dur, 0.3, 0.5)])
    crackle = noise(st, dur, "whitenoise", fx=["bandpass", 800, "1q", "tremolo", 17, 70],
                    env=swell(dur, 0.3, 0.5))
    return st.mix((rumble, 0, 0), (hum, 0, -8), (crackle, 0, -10))


def deplacer_perso(st: Studio) -> Path:
    return st.mix((bloop(st, 400, 1000, 0.2), 0, 0), (bloop(st, 800, 2000, 0.2, "triangle"), 0, -14))


def habit01(st: Studio) -> Path:
    cloth = noise(st, 0.35, "pinknoise", fx=["bandpass", 1800, "0.8q", "tremolo", 21, 35],
                  env=swell(0.35, 0.12, 0.15))
    return st.mix((cloth, 0, 0), (click(st, 1400, 0.02), 0.33, -6))


def habit02(st: Studio) -> Path:
    teeth = st.synth(0.5, "whitenoise", "synth", 0.5, "square", "amod", "45/95",
                     fx=["bandpass", 3000, "1q", *swell(0.5, 0.04, 0.08)])
    return teeth


def hublot(st: Studio) -> Path:
    clunk = bell(st, 180, 0.5, METAL)
    hiss = noise(st, 0.3, "whitenoise", fx=["highpass", 3000], env=swell(0.3, 0.02, 0.25, "t"))
    return st.mix((clunk, 0, 0), (thud(st, 0.2, 120, 70), 0, -4), (hiss, 0.22, -10))


def marteau(st: Studio) -> Path:
    hit = lambda f: st.mix((bell(st, f, 0.25, METAL), 0, 0), (thud(st, 0.12, 170, 90, cutoff=1200), 0, 0))
    return st.mix((hit(2500), 0, 0), (hit(2560), 0.33, -1), (hit(2650), 0.66, 0))


def papier(st: Studio) -> Path:
    swish = noise(st, 0.7, "pinknoise", fx=["highpass", 2000], env=swell(0.7, 0.1, 0.4))
    return st.mix((swish, 0, -8), *crackles(st, 45, 0.65, 2000, 8000))


def peindre(st: Studio) -> Path:
    stroke = sweep_noise(st, 0.42, 800, 2200, width="0.8q")
    bristle = st.fx(stroke, "tremolo", 26, 40)
    squelch = tone(st, 0.08, 260, to=170)
    return st.mix((bristle, 0, 0), (squelch, 0.02, -6))


def puzzle_pause(st: Studio) -> Path:
    lift = sweep_noise(st, 0.12, 1000, 3000, env=swell(0.12, 0.03, 0.07), segments=6)
    return st.mix((lift, 0, -3), (bloop(st, 500, 900, 0.1), 0.05, 0))


def puzzle_prend(st: Studio) -> Path:
    return st.mix((knock(st, 900, 0.05), 0, 0), (knock(st, 1100, 0.05), 0.045, -1),
                  (bell(st, hz(n("G6")), 0.4, GLASS), 0.09, -8))


def bubbles(st: Studio, count: int) -> list:
    layers, t, rng = [], 0.0, st.rng
    for i in range(count):
        f = rng.uniform(230, 360)
        layers.append((tone(st, 0.05, f, to=f * 2.6, env=swell(0.05, 0.003, 0.04, "q")), t, -i))
        t += rng.uniform(0.06, 0.13)
    return layers


def tremper(st: Studio) -> Path:
    slosh = noise(st, 0.5, "brownnoise", fx=["lowpass", 700], env=swell(0.5, 0.05, 0.35))
    return st.mix((slosh, 0, -4), *[(p, t + 0.05, d) for p, t, d in bubbles(st, 5)])


# --------------------------------------------------------------------------
# Bonus games
# --------------------------------------------------------------------------

def button(note: str) -> Callable[[Studio], Path]:
    def make(st: Studio) -> Path:
        f = hz(n(note))
        body = tone(st, 0.12, f, "square", fx=["lowpass", 3000])
        return st.mix((body, 0, -6), (ring(st, 0.35, f), 0, 0))
    return make


def reset_bonus(st: Studio) -> Path:
    swoop = tone(st, 0.3, 900, to=300, env=swell(0.3, 0.01, 0.1, "q"))
    return st.mix((swoop, 0, 0), (mallet(st, hz(n("G5")), 0.2), 0.32, -2),
                  (mallet(st, hz(n("C5")), 0.35), 0.45, -2))


def perso_drop(st: Studio) -> Path:
    return st.mix((thud(st, 0.2, 210, 90, cutoff=700), 0, 0),
                  (noise(st, 0.1, "pinknoise", fx=["lowpass", 1500]), 0, -10))


def perso_drag(st: Studio) -> Path:
    return bloop(st, 300, 720, 0.16)


def erreur(st: Studio) -> Path:
    soft = lambda f, d: tone(st, d, f, "triangle", env=swell(d, 0.01, d * 0.5, "q"), fx=["lowpass", 2000])
    return st.mix((soft(hz(n("E4")), 0.18), 0, 0), (soft(hz(n("C4")), 0.3), 0.2, 0))


def parapluie(st: Studio) -> Path:
    rush = sweep_noise(st, 0.25, 300, 2000, env=swell(0.25, 0.15, 0.08))
    whomp = st.mix((tone(st, 0.22, 160, to=85), 0, 0),
                   (noise(st, 0.15, "pinknoise", fx=["lowpass", 1200, "tremolo", 30, 50]), 0, -6))
    return st.mix((rush, 0, -2), (whomp, 0.23, 0))


def guitarre(st: Studio) -> Path:
    chord = "G2 B2 D3 G3 B3 G4".split()
    return st.mix(*[(pluck(st, hz(n(m)), 2.0), i * 0.025, -2) for i, m in enumerate(chord)])


def oiseau(st: Studio) -> Path:
    layers, t = [], 0.0
    for f0, f1, d, gap in ((2600, 4200, 0.06, 0.1), (4200, 3000, 0.08, 0.15), (2800, 4400, 0.06, 0.09),
                           (4300, 3100, 0.07, 0.3), (3000, 4600, 0.05, 0.08), (4600, 3300, 0.09, 0.1)):
        layers.append((tone(st, d, f0, to=f1, env=swell(d, 0.01, d * 0.5, "q")), t, 0))
        t += d + gap
    return st.mix(*layers)


def muffin(st: Studio) -> Path:
    return st.fx(st.mix((bell(st, hz(n("E6")), 1.0, GLASS), 0, 0), (bell(st, hz(n("E7")), 0.6), 0, -12)),
                 "trim", 0, 1.0, "fade", "t", 0, 1.0, 0.3)


def manger(st: Studio) -> Path:
    layers = []
    for i in range(6):
        t = i * 0.22
        layers.append((noise(st, 0.09, "whitenoise", fx=["bandpass", 1400, "1.5q"]), t, -4))
        layers += [(p, t + dt / 4, db - 6) for p, dt, db in crackles(st, 4, 0.3, 2000, 5000)]
        layers.append((tone(st, 0.1, 190, to=150, env=swell(0.1, 0.02, 0.06, "q")), t + 0.1, -8))
    return st.mix(*layers)


def doudou(st: Studio) -> Path:
    squeak = lambda f0, f1, d: tone(st, d, f0, "square", to=f1, env=swell(d, 0.02, d * 0.4, "q"),
                                    fx=["lowpass", 3000, "tremolo", 35, 30])
    return st.mix((squeak(1400, 1750, 0.16), 0, 0), (squeak(1550, 1250, 0.2), 0.24, 0))


def lit(st: Studio) -> Path:
    return st.mix((thud(st, 0.25, 160, 80, cutoff=600), 0, 0), (boing(st, 220, 160, 0.6), 0.02, -6),
                  (chain_squeak(st, 2200, 2400, 0.08), 0.08, -10), (chain_squeak(st, 2300, 2100, 0.08), 0.3, -13))


def ronfler(st: Studio) -> Path:
    inhale = st.synth(1.1, "brownnoise", "synth", 1.1, "square", "amod", 28,
                      fx=["bandpass", 260, "1q", *swell(1.1, 0.5, 0.3)])
    exhale = noise(st, 1.0, "pinknoise", fx=["highpass", 700, "lowpass", 4000], env=swell(1.0, 0.15, 0.7))
    whistle = tone(st, 0.9, 950, to=720, env=swell(0.9, 0.2, 0.5))
    return st.mix((inhale, 0, 0), (exhale, 1.3, -6), (whistle, 1.35, -18))


def variant(make: Callable[[Studio], Path], seed_offset: int) -> Callable[[Studio], Path]:
    def again(st: Studio) -> Path:
        st.rng.seed(st.rng.random() + seed_offset)
        return make(st)
    return again


# --------------------------------------------------------------------------
# The catalogue: folder, key, file name, recipe (in the book's order)
# --------------------------------------------------------------------------

MOOD_ORDER = ("Normal", "Etonne", "Content", "Mecontent", "Triste", "Rire")


def catalogue() -> list[tuple[str, str, str, Callable[[Studio], Path]]]:
    entries = []

    def add(folder, key, recipe, file=None):
        entries.append((folder, key, (file or key) + ".mp3", recipe))

    main = "AS/soundAS/MAIN/"
    for key, recipe in (("intro", intro), ("persoCredit", perso_credit), ("onglets", onglets),
                        ("quit", quit_sound), ("debutChapitre", debut_chapitre),
                        ("finChapitre", fin_chapitre), ("debutBonus", debut_bonus),
                        ("starWin", star_win)):
        add(main, key, recipe)

    for character in CHARACTERS:
        for mood in MOOD_ORDER:
            add("AS/soundAS/PERSO/", character + mood, voice(character, mood))

    h = "AS/soundAS/HIST/HIST-4-0"
    for key, recipe in (("applaudissements", applause), ("boite", boite), ("boiteTombe", boite_tombe),
                        ("bouteille", bouteille), ("chapeau", chapeau), ("epee", epee),
                        ("rideaux", rideaux), ("scie", scie), ("scier", scier), ("serpent", serpent),
                        ("tireChapeau", tire_chapeau), ("volTourterelle", vol_tourterelle),
                        ("rideauxImmobile", rideaux_immobile), ("corde", corde)):
        add(h + "1/", key, recipe)
    for key, recipe in (("aspirateur", aspirateur), ("carton", carton), ("courir", courir),
                        ("pauseProduitChiffon", pause_produit_chiffon), ("pauser", pauser),
                        ("placard", placard), ("porteFerme", porte_ferme), ("porteOuvre", porte_ouvre),
                        ("portePlacard", porte_placard)):
        add(h + "2/", key, recipe)
    add(h + "2/", "prendProduitChiffond", prend_produit_chiffon, file="prendProduitChiffon")
    for key, recipe in (("seau", seau), ("spray", spray), ("vitre", vitre)):
        add(h + "2/", key, recipe)
    for key, recipe in (("balancoire", balancoire), ("glisser", glisser), ("glisserFumbo", glisser_fumbo),
                        ("grincement", grincement), ("jeux", jeux), ("saut", saut),
                        ("tourniquet01", tourniquet01), ("tourniquet02", tourniquet02),
                        ("tourniquet03", tourniquet03), ("tourniquetStop", tourniquet_stop)):
        add(h + "3/", key, recipe)
    for key, recipe in (("etoile01", etoile("C6")), ("etoile02", etoile("E6")), ("etoile03", etoile("G6")),
                        ("etoile04", etoile("C7")), ("etoileFilante", etoile_filante), ("lampe", lampe),
                        ("nuage", nuage), ("ours", ours), ("tombe", tombe)):
        add(h + "4/", key, recipe)
    for key, recipe in (("clousTas", clous_tas), ("plan", plan), ("compteur", compteur),
                        ("decollage", decollage), ("deplacerPerso", deplacer_perso), ("fusee", fusee),
                        ("habit01", habit01), ("habit02", habit02), ("hublot", hublot),
                        ("marteau", marteau), ("moteur", moteur), ("papier", papier),
                        ("peindre", peindre), ("puzzlePause", puzzle_pause),
                        ("puzzlePrend", puzzle_prend), ("tremper", tremper)):
        add(h + "5/", key, recipe)

    b = "AS/soundAS/BONUS/BONUS0"
    for key, recipe in (("bouton01Bonus", button("C5")), ("bouton02Bonus", button("E5")),
                        ("bouton03Bonus", button("G5")), ("resetBonus", reset_bonus)):
        add(b + "1/", key, recipe)
    add(b + "3/", "tremperBonus", variant(tremper, 3), file="tremper")
    for key, recipe in (("persoDrop", perso_drop), ("persoDrag", perso_drag), ("erreur", erreur),
                        ("parapluie", parapluie), ("guitarre", guitarre), ("oiseau", oiseau),
                        ("muffin", muffin), ("manger", manger), ("doudou", doudou), ("lit", lit),
                        ("ronfler", ronfler)):
        add(b + "4/", key, recipe)
    return entries


# --------------------------------------------------------------------------
# Rendering and checks
# --------------------------------------------------------------------------

def render(key: str, recipe, dest: Path, scratch: Path) -> None:
    work = Path(tempfile.mkdtemp(prefix=key + ".", dir=scratch))
    try:
        st = Studio(work, zlib.crc32(key.encode()))
        raw = recipe(st)
        # Normalise, drop the inaudible head and tail, soften the edges.
        level = st.fx(raw, "highpass", 25, "gain", "-n", PEAK_DB,
                      "silence", 1, 0.002, "-60d", "reverse",
                      "silence", 1, 0.002, "-60d", "reverse")
        length = st.length(level)
        final = work / "final.wav"
        run(["sox", "-R", level, "-r", RATE, "-c", 1, "-b", 16, final,
             "fade", "q", 0.002, length, min(0.02, length / 4), "gain", "-n", PEAK_DB])
        dest.parent.mkdir(parents=True, exist_ok=True)
        tmp = dest.with_name(dest.name + ".part")
        run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", BITRATE_KBPS,
             "--resample", 44.1, "-q", 2, final, tmp])
        tmp.replace(dest)
    finally:
        shutil.rmtree(work, ignore_errors=True)


@dataclass
class Report:
    path: Path
    rate: int
    channels: int
    seconds: float
    peak: float
    rms: float


def measure(path: Path) -> Report:
    info = run(["soxi", path])
    rate = int(re.search(r"Sample Rate\s*:\s*(\d+)", info).group(1))
    channels = int(re.search(r"Channels\s*:\s*(\d+)", info).group(1))
    stat = run(["sox", path, "-n", "stat"])
    value = lambda label: float(re.search(label + r":\s*(-?[\d.]+)", stat).group(1))
    peak = max(value("Maximum amplitude"), -value("Minimum amplitude"))
    return Report(path, rate, channels, value("Length \\(seconds\\)"), peak, value("RMS\\s+amplitude"))


def check(report: Report) -> list[str]:
    problems = []
    if report.rate != RATE:
        problems.append(f"rate {report.rate}")
    if report.channels != 1:
        problems.append(f"{report.channels} channels")
    if not 0.04 <= report.seconds <= 5.0:
        problems.append(f"length {report.seconds:.2f} s")
    if report.peak >= 0.99:
        problems.append(f"clipped (peak {report.peak:.3f})")
    if report.peak < 0.5 or report.rms < 0.01:
        problems.append(f"too quiet (peak {report.peak:.3f}, rms {report.rms:.4f})")
    return problems


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("keys", nargs="*", help="only these sound keys (default: all)")
    parser.add_argument("--out", type=Path, default=DEFAULT_OUT,
                        help="packaged files folder (default: %(default)s)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()

    require_tools()
    entries = catalogue()
    known = {key for _, key, _, _ in entries}
    unknown = [k for k in args.keys if k not in known]
    if unknown:
        sys.exit("make_sounds: unknown key(s): " + ", ".join(unknown))
    chosen = [e for e in entries if not args.keys or e[1] in args.keys]

    failures, failed_keys = [], set()
    with tempfile.TemporaryDirectory(prefix="make_sounds.") as scratch:
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            jobs = {pool.submit(render, key, recipe, args.out / (folder + file), Path(scratch)): key
                    for folder, key, file, recipe in chosen}
            for job in concurrent.futures.as_completed(jobs):
                try:
                    job.result()
                except ToolError as err:
                    failures.append(f"{jobs[job]}: {err}")
                    failed_keys.add(jobs[job])

    for folder, key, file, _ in chosen:
        if key in failed_keys:
            continue
        path = args.out / (folder + file)
        if not path.exists():
            failures.append(f"{key}: {path} was not made")
            continue
        report = measure(path)
        problems = check(report)
        status = "; ".join(problems) if problems else "ok"
        print(f"{folder + file:55s} {report.seconds:5.2f} s  peak {report.peak:.3f}  "
              f"rms {report.rms:.3f}  {status}")
        if problems:
            failures.append(f"{key}: {status}")

    if failures:
        print("\nFAILED:\n  " + "\n  ".join(failures), file=sys.stderr)
        return 1
    print(f"\n{len(chosen)} sound files made and checked under {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
