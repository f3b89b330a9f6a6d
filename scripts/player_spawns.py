#!/usr/bin/env python3
"""Where the game placed its monsters, from the sound-command traces of games
played by the ear-only player (scripts/player_win_rate.sh keeps them):

    scripts/player_spawns.py build/linux/win_rate/seed_*.trace

A monster is known in a trace by its growls (play_at of a monster recording)
and followed by the position updates of its voice; the player by the
listener's position. For every monster that came in the last stretch (after
quest voice 6) it prints how far from the player it was placed, how long it
would take to reach a player who stood still (chase speed 0.5 units per
second), and whether another monster was alive then. The summary says how
often the rules placed a monster so that a player had little time, and how
often two monsters played the same growl recording at once (the sound is
positioned as a whole, so one of them is then heard at the other's place)."""
import math
import sys

from sound_trace import commands, is_growl, is_voice_update

CHASE_SPEED = 0.5
SHORT_NOTICE = 12.0  # seconds to reach a player standing still


def monsters_of(path):
    """The monsters of one game: (frame of birth, spawn distance, in state 6,
    others alive then, frame of death or None, caught the player)."""
    player = (0.0, 0.0)
    live = []  # dicts: pos, born, dist, late, others
    done = []
    late = False
    died_at = None
    for frame, action, name, volume, x, z in commands(path):
        if action == "listener":
            player = (x, z)
        elif action == "play" and name == "data/nevrin_quest_6.ogg":
            late = True
        elif action == "play" and name == "data/screen_death.wav" and died_at is None:
            died_at = frame
        elif is_growl(name):
            near = [m for m in live if math.hypot(m["pos"][0] - x, m["pos"][1] - z) < 0.05]
            if near:
                near[0]["pos"] = (x, z)
            elif action == "play_at":
                live.append({"pos": (x, z), "born": frame, "late": late, "others": len(live),
                             "dist": math.hypot(x - player[0], z - player[1])})
        elif action == "play_at" and "death" in name and volume == 5.0:
            for m in live:
                if math.hypot(m["pos"][0] - x, m["pos"][1] - z) < 0.05:
                    live.remove(m)
                    m["killed"] = frame
                    done.append(m)
                    break
    for m in live:
        m["caught"] = died_at is not None and math.hypot(m["pos"][0] - player[0], m["pos"][1] - player[1]) < 0.05
        done.append(m)
    return done


def shared_voice_seconds(path):
    """Seconds of the ambush (quest voice 3 to quest voice 4, or the end) and
    of the last stretch (from quest voice 6) in which two live monsters
    played the same growl recording at once. The engine positions a sound,
    not a play: both plays are then heard where the last position update put
    them, and the other monster is silent wherever it really is."""
    stretch = None
    frames = {"ambush": set(), "late": set()}
    positions = {}  # (frame, name) -> positions set that frame
    for frame, action, name, volume, x, z in commands(path):
        if action == "play" and name == "data/nevrin_quest_3.ogg":
            stretch = "ambush"
        elif action == "play" and name == "data/nevrin_quest_4.ogg":
            stretch = None
        elif action == "play" and name == "data/nevrin_quest_6.ogg":
            stretch = "late"
        elif stretch and is_voice_update(action, name):
            seen = positions.setdefault((frame, name), [])
            if any(math.hypot(x - a, z - b) > 0.05 for a, b in seen):
                frames[stretch].add(frame)
            seen.append((x, z))
    return {k: len(v) / 60.0 for k, v in frames.items()}


def silent_before_catch(path, seconds=10.0):
    """For a game the player lost to a monster, the seconds of the last
    `seconds` before the catch in which the catching monster was not heard
    where it was: another monster played the same recording and its
    position update came later in the frame. None when nobody caught him."""
    updates = {}  # frame -> [(name, x, z)] in trace order
    listener = {}
    died_at = None
    for frame, action, name, volume, x, z in commands(path):
        if action == "play" and name == "data/screen_death.wav" and died_at is None:
            died_at = frame
        elif action == "listener":
            listener[frame] = (x, z)
        elif is_voice_update(action, name):
            updates.setdefault(frame, []).append((name, x, z))
    if died_at is None:
        return None
    frames = sorted(f for f in updates if f <= died_at)
    if not frames:
        return None
    last = frames[-1]
    px, pz = listener.get(last, (0.0, 0.0))
    # The catcher: the voice nearest the player in the last frame; followed
    # back frame by frame by its position (it moves 0.0083 a frame).
    name, x, z = min(updates[last], key=lambda u: math.hypot(u[1] - px, u[2] - pz))
    silent = 0
    for f in reversed(frames):
        if f < last - seconds * 60:
            break
        here = [(i, u) for i, u in enumerate(updates[f]) if math.hypot(u[1] - x, u[2] - z) < 0.05]
        if not here:
            continue
        i, (name, x, z) = here[0]
        if any(u[0] == name and math.hypot(u[1] - x, u[2] - z) > 0.05 for u in updates[f][i + 1:]):
            silent += 1
    return silent / 60.0


def main(paths):
    late = []
    for path in paths:
        for m in monsters_of(path):
            if m["late"]:
                m["path"] = path
                late.append(m)
    if not late:
        print("no monsters of the last stretch in these traces")
        return 0
    distances = sorted(m["dist"] for m in late)
    short = [m for m in late if m["dist"] / CHASE_SPEED < SHORT_NOTICE]
    crowded = [m for m in late if m["others"] > 0]
    caught = [m for m in late if m.get("caught")]
    print(f"{len(late)} monsters spawned in the last stretch of {len(paths)} games")
    print(f"spawn distance: least {distances[0]:.2f}, median {distances[len(distances) // 2]:.2f}, "
          f"most {distances[-1]:.2f} units")
    print(f"placed under {SHORT_NOTICE * CHASE_SPEED:.0f} units ({SHORT_NOTICE:.0f} s for a player standing still): "
          f"{len(short)} ({100.0 * len(short) / len(late):.1f}%)")
    print(f"placed while another monster lived: {len(crowded)} ({100.0 * len(crowded) / len(late):.1f}%)")
    for m in caught:
        print(f"caught the player: {m['path']}: spawned {m['dist']:.2f} units off at {m['born'] / 60:.1f} s"
              f"{', with another monster alive' if m['others'] else ''}")
    hidden = [(path, v) for path, v in ((path, silent_before_catch(path)) for path in paths) if v is not None]
    if hidden:
        masked = [v for _, v in hidden if v >= 2.0]
        print(f"caught by a monster heard elsewhere (another played its recording) for 2 s or more of its last 10: "
              f"{len(masked)} of {len(hidden)} lost games")
    shared = {path: shared_voice_seconds(path) for path in paths}
    for stretch, title in (("ambush", "the ambush"), ("late", "the last stretch")):
        games = [(path, v[stretch]) for path, v in shared.items() if v[stretch] > 0]
        if games:
            seconds = sorted(v for _, v in games)
            print(f"two monsters on one recording in {title}: {len(games)} of {len(paths)} games, "
                  f"{seconds[0]:.1f} to {seconds[-1]:.1f} s (median {seconds[len(seconds) // 2]:.1f} s) "
                  f"with both heard at one monster's place")
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1:]))
