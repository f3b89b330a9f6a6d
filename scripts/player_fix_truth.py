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
true angle; a summary gives how many fixes were within 10 and 20 degrees.

With --cues JOURNAL... (traces beside them, .trace for .journal) it takes the
single-look fixes that no place explains (cost over 60) and says how often
each cue alone points within 10 degrees of a monster: the delay
between the ears (taken as ahead) and the ratio of the ears' levels (the
ears' model inverted ahead, within 70 degrees)."""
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


FIX = re.compile(r"\s*([\d.]+) growl (\d+) at (-?[\d.]+) deg, ([\d.]+) units \(lead (-?[\d.]+), "
                 r"levels (-?[\d.]+) (-?[\d.]+).*cost ([\d.]+), (\d+) windows, (\d+) looks")


def read_fixes(journal_path, trace_path):
    """Each fix of the journal with the monsters heard then, nearest first, as
    (distance, angle relative to the head, recording file)."""
    start, listener, voices = read_trace(trace_path)
    if start is None:
        return None
    yaw = 90.0
    fixes = []
    for line in open(journal_path):
        m = re.match(r"\s*([\d.]+) turn (-?[\d.]+) \(yaw (-?[\d.]+)\)", line)
        if m:
            yaw = float(m.group(3)) + float(m.group(2))
            continue
        m = FIX.match(line)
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
        fixes.append({"time": t, "growl": m.group(2), "degrees": float(m.group(3)), "distance": float(m.group(4)),
                      "lead": float(m.group(5)), "levels": (float(m.group(6)), float(m.group(7))),
                      "cost": float(m.group(8)), "windows": int(m.group(9)), "looks": int(m.group(10)),
                      "truth": truth})
    return fixes


def main(journal_path, trace_path):
    fixes = read_fixes(journal_path, trace_path)
    if fixes is None:
        print("no listener in the trace")
        return 1
    errors = []
    for fix in fixes:
        error = min(abs(wrap(fix["degrees"] - a)) for _, a, _ in fix["truth"])
        errors.append(error)
        shown = "; ".join(f"{a:7.1f} deg {d:4.1f} u {n[-5:-4]}" for d, a, n in fix["truth"])
        print(f"{fix['time']:8.2f} growl {fix['growl']:>3} fit {fix['degrees']:7.1f} deg {fix['distance']:4.1f} u "
              f"cost {fix['cost']:7.1f} {fix['windows']:>3} win {fix['looks']} looks | true {shown} | off {error:5.1f}")
    if errors:
        within = lambda limit: sum(1 for e in errors if e <= limit)
        print(f"{len(errors)} fixes: {within(10)} within 10 deg, {within(20)} within 20 deg of a monster")
    return 0


def level_log_ratio(degrees, distance):
    """The ears' model of the player (tests/player/source_fix.cc): the log
    ratio of the left and right ear's levels for a source `degrees` to the
    left, `distance` away."""
    head, facing = 0.09, math.radians(60.0)
    t = math.radians(degrees)
    sx, sz = distance * math.sin(t), distance * math.cos(t)
    level = []
    for side in (1.0, -1.0):
        vx, vz = sx - side * head, sz
        d = math.hypot(vx, vz)
        c = (vx * side * math.sin(facing) + vz * math.cos(facing)) / d if d > 1e-9 else 0.0
        gain = 0.43 + c * 0.57 if c > 0 else 0.43 + c * 0.046755787
        level.append(gain / max(d, 0.1))
    return math.log(level[0] / level[1])


def cues(journal_paths):
    by_delay = by_levels = count = 0
    for journal_path in journal_paths:
        for fix in read_fixes(journal_path, journal_path[: -len(".journal")] + ".trace") or []:
            if fix["looks"] != 1 or fix["cost"] <= 60 or min(fix["levels"]) <= 0:
                continue
            heard = [angle for _, angle, _ in fix["truth"]]
            delay = math.degrees(math.asin(max(-1.0, min(1.0, fix["lead"] / 23.14))))
            ratio = math.log(fix["levels"][0] / fix["levels"][1])
            distance = max(0.5, min(fix["distance"], 20.0))
            levels = min((d / 4.0 for d in range(-280, 281)),
                         key=lambda d: abs(level_log_ratio(d, distance) - ratio))
            count += 1
            by_delay += min(abs(wrap(delay - a)) for a in heard) <= 10
            by_levels += min(abs(wrap(levels - a)) for a in heard) <= 10
    if count:
        print(f"{count} single-look fixes that no place explains: the delay alone within 10 deg of a "
              f"monster {100 * by_delay / count:.0f}%, the levels alone {100 * by_levels / count:.0f}%")
    return 0


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "--cues":
        sys.exit(cues(sys.argv[2:]))
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
