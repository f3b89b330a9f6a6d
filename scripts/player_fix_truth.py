#!/usr/bin/env python3
"""Compares each fix of a verbose player journal with where the live monsters
really were, from the game's sound-command trace (the player never reads
the trace; this is for the one who tunes it):

    PLAYER_VERBOSE=1 scripts/player_win_rate.sh 7004 7004 1
    scripts/player_fix_truth.py build/linux/win_rate/seed_7004.journal build/linux/win_rate/seed_7004.trace

Journal times are trace frames / 60. The player's reckoning starts at the
first listener position facing yaw 90 (yaw 0 faces +z, increasing to the
left), which is the world's frame moved to that position. For each fix it
prints the fitted angle and distance beside the true ones of every monster
whose voice plays then, nearest first, and the error against the nearest
true angle; a summary gives how many fixes were within 10 and 20 degrees."""
import math
import re
import sys

from sound_trace import commands, is_voice_update


def wrap(d):
    d = math.fmod(d, 360.0)
    if d > 180:
        d -= 360
    if d <= -180:
        d += 360
    return d


def read_trace(path):
    start = None
    listener = {}
    voices = {}  # frame -> list of (name, x, z)
    for frame, action, name, volume, x, z in commands(path):
        if action == "listener":
            if start is None:
                start = (x, z)
            listener[frame] = (x, z)
        elif is_voice_update(action, name):
            voices.setdefault(frame, []).append((name, x, z))
    return start, listener, voices


def main(journal_path, trace_path):
    start, listener, voices = read_trace(trace_path)
    if start is None:
        print("no listener in the trace")
        return 1
    yaw = 90.0
    fixes = []
    for line in open(journal_path):
        m = re.match(r"\s*([\d.]+) turn (-?[\d.]+) \(yaw (-?[\d.]+)\)", line)
        if m:
            yaw = float(m.group(3)) + float(m.group(2))
            continue
        m = re.match(r"\s*([\d.]+) growl (\d+) at (-?[\d.]+) deg, ([\d.]+) units.*cost ([\d.]+), (\d+) windows, (\d+) looks",
                     line)
        if not m:
            continue
        t = float(m.group(1))
        frame = int(round(t * 60))
        near = [f for f in range(frame - 3, frame + 1) if f in listener and f in voices]
        if not near:
            continue
        frame = near[-1]
        px, pz = listener[frame]
        truth = []
        seen = set()
        for name, x, z in voices[frame]:
            if (round(x, 2), round(z, 2)) in seen:
                continue
            seen.add((round(x, 2), round(z, 2)))
            dx, dz = x - px, z - pz
            angle = wrap(math.degrees(math.atan2(dx, dz)) - yaw)
            truth.append((math.hypot(dx, dz), angle, name))
        truth.sort()
        fitted = float(m.group(3))
        error = min(abs(wrap(fitted - a)) for _, a, _ in truth)
        fixes.append(error)
        shown = "; ".join(f"{a:7.1f} deg {d:4.1f} u {n[-5:-4]}" for d, a, n in truth)
        print(f"{t:8.2f} growl {m.group(2):>3} fit {fitted:7.1f} deg {float(m.group(4)):4.1f} u "
              f"cost {float(m.group(5)):7.1f} {m.group(6):>3} win {m.group(7)} looks | true {shown} | off {error:5.1f}")
    if fixes:
        within = lambda limit: sum(1 for e in fixes if e <= limit)
        print(f"{len(fixes)} fixes: {within(10)} within 10 deg, {within(20)} within 20 deg of a monster")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
