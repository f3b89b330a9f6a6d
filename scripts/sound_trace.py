"""Reading the headless host's sound-command trace, one line per command:
`frame action file volume x y z` (docs/headless.md). Shared by the scripts
that look at games the ear-only player played."""


def commands(path):
    """(frame, action, file, volume, x, z) for each well-formed line, in trace order."""
    for line in open(path, errors="replace"):
        p = line.split()
        if len(p) < 7:
            continue
        try:
            yield int(p[0]), p[1], p[2], float(p[3]), float(p[4]), float(p[6])
        except ValueError:
            continue


def is_growl(name):
    """A monster's voice (its death cries are other recordings)."""
    return name.startswith("data/monster_0_") and "death" not in name


def is_voice_update(action, name):
    """A growl started or moved to its monster's place."""
    return action in ("position", "play_at") and is_growl(name)
